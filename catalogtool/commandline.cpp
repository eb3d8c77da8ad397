#include "catalogtool/commandline.h"

#include "catalog/reachable.h"
#include "catalog/streamaddress.h"
#include "catalogtool/linkcheck.h"
#include "catalogtool/listing.h"
#include "catalogtool/playlistexport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace catalogtool {
namespace {

const char kUsage[] =
    "Usage: kesmira-catalog COMMAND [OPTIONS]\n"
    "\n"
    "The launcher's catalog outside its window.\n"
    "\n"
    "Commands:\n"
    "  list [--json] [--show-passwords]\n"
    "      every entry a user can reach, as an indented tree or as JSON\n"
    "  export --format m3u|xspf [-o FILE] [--show-passwords]\n"
    "      every reachable target as a playlist for another player\n"
    "  check [--timeout SECONDS] [--jobs N] [--json] [--targets FILE]\n"
    "      probe every distinct reachable target, dead ones first\n"
    "\n"
    "Passwords in addresses are shown as *** unless --show-passwords is given;\n"
    "check never shows them. Exit status: 0 all well, 1 a dead target, 2 bad usage.\n"
    "See kesmira-catalog(1).\n";

void writeTo(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void writeOut(const QString &text)
{
    writeTo(stdout, text.toUtf8());
}

int usageError(const QString &message)
{
    writeTo(stderr, ("kesmira-catalog: " + message + "\nTry 'kesmira-catalog --help'.\n").toUtf8());
    return ExitUsage;
}

// Parses the command's own options; the command word itself is dropped.
// Returns an error message, or an empty string.
QString parseOptions(QCommandLineParser &parser, const QStringList &arguments, const QList<QCommandLineOption> &options)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options);
    QStringList withoutCommand = arguments;
    withoutCommand.removeAt(1);
    if (!parser.parse(withoutCommand))
        return parser.errorText();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
    return {};
}

const QCommandLineOption kShowPasswords(QStringLiteral("show-passwords"));
const QCommandLineOption kJson(QStringLiteral("json"));

int listCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    if (const QString error = parseOptions(parser, arguments, {kJson, kShowPasswords}); !error.isEmpty())
        return usageError(error);
    const auto entries = catalog::reachableEntries(catalog::Catalog::builtIn());
    const bool showPasswords = parser.isSet(kShowPasswords);
    if (parser.isSet(kJson))
        writeTo(stdout, listAsJson(entries, showPasswords));
    else
        writeOut(listAsText(entries, showPasswords));
    return ExitOk;
}

int exportCommand(const QStringList &arguments)
{
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("FILE"));
    QCommandLineParser parser;
    if (const QString error = parseOptions(parser, arguments, {format, output, kShowPasswords}); !error.isEmpty())
        return usageError(error);
    if (!parser.isSet(format))
        return usageError(QStringLiteral("export needs --format m3u or --format xspf"));
    const QString formatName = parser.value(format);
    if (formatName != QLatin1String("m3u") && formatName != QLatin1String("xspf"))
        return usageError(QStringLiteral("unknown format '%1' (m3u or xspf)").arg(formatName));

    const auto items = playlistItems(catalog::reachableEntries(catalog::Catalog::builtIn()), parser.isSet(kShowPasswords));
    const QByteArray playlist = formatName == QLatin1String("m3u") ? toM3u(items) : toXspf(items);
    if (!parser.isSet(output)) {
        writeTo(stdout, playlist);
        return ExitOk;
    }
    // Written beside and renamed into place: a failure leaves no partial file.
    QSaveFile file(parser.value(output));
    if (!file.open(QIODevice::WriteOnly) || file.write(playlist) != playlist.size() || !file.commit())
        return usageError(QStringLiteral("cannot write %1: %2").arg(parser.value(output), file.errorString()));
    return ExitOk;
}

QString seconds(double value)
{
    return QString::number(value, 'f', value < 10 ? 1 : 0);
}

// "[#######.............]  12/40" on the terminal's error stream, redrawn
// in place.
void drawProgress(int done, int total)
{
    constexpr int kWidth = 30;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kWidth - filled, QLatin1Char('.'));
    writeTo(stderr, QStringLiteral("\r[%1] %2/%3").arg(bar).arg(done).arg(total).toUtf8());
}

void clearProgress()
{
    writeTo(stderr, "\r\033[K");
}

// Dead targets first; within each group the order of the catalog.
std::vector<CheckResult> deadFirst(std::vector<CheckResult> results)
{
    std::stable_partition(results.begin(), results.end(), [](const CheckResult &r) { return !r.result.reachable(); });
    return results;
}

QString reportLine(const CheckResult &result)
{
    QString line = result.result.word().leftJustified(17) + catalog::maskedPassword(result.target.address);
    if (!result.result.detail.isEmpty())
        line += QLatin1String("  (") + result.result.detail + QLatin1Char(')');
    if (!result.target.entries.isEmpty())
        line += QLatin1String("  [") + result.target.entries.join(QLatin1String(", ")) + QLatin1Char(']');
    return line + QLatin1Char('\n');
}

QByteArray reportJson(const std::vector<CheckResult> &results, const LinkCheck &check)
{
    QJsonArray targets;
    for (const CheckResult &result : results) {
        targets.append(QJsonObject{
            {QStringLiteral("target"), catalog::maskedPassword(result.target.address)},
            {QStringLiteral("kind"), result.target.playlist ? QStringLiteral("playlist") : QStringLiteral("stream")},
            {QStringLiteral("reachable"), result.result.reachable()},
            {QStringLiteral("status"), result.result.word()},
            {QStringLiteral("detail"), result.result.detail},
            {QStringLiteral("entries"), QJsonArray::fromStringList(result.target.entries)},
        });
    }
    const QJsonObject report{
        {QStringLiteral("limitSeconds"), check.limitMs() / 1000.0},
        {QStringLiteral("elapsedSeconds"), check.elapsedMs() / 1000.0},
        {QStringLiteral("targets"), targets},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

int checkCommand(const QStringList &arguments)
{
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(), QStringLiteral("SECONDS"), QStringLiteral("5"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), QString(), QStringLiteral("N"), QStringLiteral("8"));
    const QCommandLineOption targetsFile(QStringLiteral("targets"), QString(), QStringLiteral("FILE"));
    QCommandLineParser parser;
    if (const QString error = parseOptions(parser, arguments, {timeout, jobs, kJson, targetsFile}); !error.isEmpty())
        return usageError(error);

    bool ok = false;
    const double timeoutSeconds = parser.value(timeout).toDouble(&ok);
    if (!ok || !std::isfinite(timeoutSeconds) || timeoutSeconds <= 0 || timeoutSeconds > 600)
        return usageError(QStringLiteral("--timeout takes seconds, more than 0 and at most 600"));
    const int jobCount = parser.value(jobs).toInt(&ok);
    if (!ok || jobCount < 1 || jobCount > 256)
        return usageError(QStringLiteral("--jobs takes a whole number from 1 to 256"));

    std::vector<CheckTarget> targets;
    if (parser.isSet(targetsFile)) {
        QFile file(parser.value(targetsFile));
        if (!file.open(QIODevice::ReadOnly))
            return usageError(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        targets = targetsFromText(QString::fromUtf8(file.readAll()));
    } else {
        targets = catalogTargets(catalog::reachableEntries(catalog::Catalog::builtIn()));
    }

    LinkCheck check(std::move(targets), jobCount, int(std::lround(timeoutSeconds * 1000)));
    const bool json = parser.isSet(kJson);
    if (!json) {
        writeOut(QStringLiteral("Checking %1 targets (%2 addresses), at most %3 at a time, %4 s each; "
                                "the run ends within %5 s.\n")
                     .arg(check.targetCount())
                     .arg(check.probeCount())
                     .arg(jobCount)
                     .arg(seconds(timeoutSeconds))
                     .arg(seconds(check.limitMs() / 1000.0)));
    }
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal)
        QObject::connect(&check, &LinkCheck::progress, &check, drawProgress);
    const std::vector<CheckResult> results = deadFirst(runLinkCheck(check));
    if (terminal)
        clearProgress();

    const auto dead = std::count_if(results.begin(), results.end(), [](const CheckResult &r) { return !r.result.reachable(); });
    if (json) {
        writeTo(stdout, reportJson(results, check));
    } else {
        QString report;
        for (const CheckResult &result : results)
            report += reportLine(result);
        report += QStringLiteral("%1 of %2 targets dead; checked in %3 s.\n")
                      .arg(dead)
                      .arg(results.size())
                      .arg(seconds(check.elapsedMs() / 1000.0));
        writeOut(report);
    }
    return dead > 0 ? ExitDeadTarget : ExitOk;
}

}  // namespace

int run(const QStringList &arguments)
{
    const QString command = arguments.value(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        writeTo(stdout, kUsage);
        return ExitOk;
    }
    if (command == QLatin1String("--version")) {
        writeOut(QStringLiteral("kesmira-catalog %1\n").arg(QCoreApplication::applicationVersion()));
        return ExitOk;
    }
    if (command.isEmpty())
        return usageError(QStringLiteral("no command given (list, export or check)"));
    if (command == QLatin1String("list"))
        return listCommand(arguments);
    if (command == QLatin1String("export"))
        return exportCommand(arguments);
    if (command == QLatin1String("check"))
        return checkCommand(arguments);
    return usageError(QStringLiteral("unknown command '%1' (list, export or check)").arg(command));
}

}  // namespace catalogtool
