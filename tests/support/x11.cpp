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
        if (pid != 0)
            arguments << QStringLiteral("--all") << QStringLiteral("--pid") << QString::number(pid);
        arguments << QStringLiteral("--name") << pattern;
        const QByteArray out = run(QStringLiteral("xdotool"), arguments);
        const QList<QByteArray> ids = out.split('\n');
        if (!ids.isEmpty() && !ids.first().trimmed().isEmpty())
            return ids.first().trimmed().toULongLong();
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return 0;
}

}  // namespace x11
