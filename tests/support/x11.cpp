/*
 * Asks the X server about windows by running xprop and xdotool as child processes and parsing
 * their text. Everything goes through run(), which blocks the caller and reports no failure except
 * as missing output.
 */
#include "tests/support/x11.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace x11 {

QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not start; the result is then empty.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput();
}

QByteArray property(quint64 window, const QString &name)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), name}).trimmed();
}

quint64 findWindowByTitle(const QString &title, qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
    do {
        QStringList arguments = {QStringLiteral("search"), QStringLiteral("--onlyvisible")};
        // Without --all, xdotool accepts a window that matches either the pid or the name.
        if (pid != 0)
            arguments << QStringLiteral("--all") << QStringLiteral("--pid") << QString::number(pid);
        arguments << QStringLiteral("--name") << pattern;
        const QByteArray out = run(QStringLiteral("xdotool"), arguments);
        const QList<QByteArray> ids = out.split('\n');
        // Splitting empty output still yields one empty element, so the second test is what
        // detects no match.
        if (!ids.isEmpty() && !ids.first().trimmed().isEmpty())
            return ids.first().trimmed().toULongLong();
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return 0;
}

QList<quint64> stackingOrder()
{
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400007, 0x600003"
    const QByteArray out = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<quint64> windows;
    const qsizetype hash = out.indexOf('#');
    if (hash < 0)
        return windows;
    // Base 16 accepts the 0x prefix: 0x400007 becomes 4194311.
    for (const QByteArray &id : out.mid(hash + 1).split(','))
        windows.append(id.trimmed().toULongLong(nullptr, 16));
    return windows;
}

bool isAbove(quint64 upper, quint64 lower)
{
    const QList<quint64> order = stackingOrder();
    // indexOf gives -1 for an unlisted window, which would rank a missing `lower` beneath
    // everything.
    return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
}

}  // namespace x11
