#include "catalogtool/commandline.h"

#include "catalog/reachable.h"
#include "catalog/streamaddress.h"
#include "catalogtool/listing.h"
#include "catalogtool/playlistexport.h"
#include "playlists/m3uplaylist.h"
#include "playlists/xspfplaylist.h"
#include "userlists/listexport.h"
#include "catalogtool/problemwords.h"
#include "favourites/habits.h"
#include "linkcheck/checkedlinks.h"
#include "linkcheck/linkcheck.h"
#include "platform/console.h"
#include "platform/regularfile.h"
#include "userlists/userlists.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <optional>

#include <unistd.h>

namespace catalogtool {
namespace {

using platform::argumentBytes;
using platform::argumentFromBytes;
using platform::argumentText;
using platform::Console;
using platform::printable;
using platform::shownArgument;

// What the commands work on: made once a run, by run().
struct Kept {
    catalog::Directory &directory;
    userlists::UserLists &lists;
    favourites::Habits &habits;
};

using linkcheck::CheckResult;
using linkcheck::CheckTarget;
using linkcheck::LinkCheck;

const char kUsage[] =
    "Usage: kesmira-catalog COMMAND [OPTIONS]\n"
    "\n"
    "The launcher's catalog outside its window.\n"
    "\n"
    "Commands:\n"
    "  list [--favourites|--recent] [--lists] [--json] [--show-passwords]\n"
    "      every entry a user can reach, as an indented tree or as JSON\n"
    "  export --format m3u|xspf [--favourites] [--lists] [-o FILE] [--show-passwords]\n"
    "      every reachable target as a playlist for another player\n"
    "  check [--timeout SECONDS] [--jobs N] [--json] [--targets FILE] [--lists] [--save]\n"
    "      probe every distinct reachable target, dead ones first\n"
    "  import FILE|URL [--name NAME]\n"
    "      bring a playlist (M3U, XSPF, PLS, ASX) in as one of the user's lists\n"
    "  lists [--json]    the user's lists\n"
    "  remove NAME       remove one of them\n"
    "  refresh [--force] [NAME]\n"
    "      read the lists again from their files and addresses\n"
    "\n"
    "  --help            this text; after a command, that command's\n"
    "  --version         the version\n"
    "\n"
    "Passwords in addresses are shown as *** unless --show-passwords is given;\n"
    "check never shows them. 'kesmira-catalog COMMAND --help' tells more.\n"
    "Exit status: 0 all well, 1 a dead target, 2 bad usage or an error.\n"
    "See kesmira-catalog(1).\n";

const char kListUsage[] =
    "Usage: kesmira-catalog list [--favourites|--recent] [--lists] [--json] [--show-passwords]\n"
    "\n"
    "Prints every entry a user can reach as a tree indented under its category:\n"
    "the caption, the entry's name in brackets and what choosing it opens; the\n"
    "favourites and recent opens each on a line of its own, with its menu path.\n"
    "\n"
    "  --favourites      only the user's favourites, in the user's order\n"
    "  --recent          only the entries the user opened last, newest first\n"
    "  --lists           the user's own lists too, under 我的列表 (my lists)\n"
    "  --json            a JSON array of objects instead (UTF-8)\n"
    "  --show-passwords  passwords in addresses as they are, not as ***\n";

const char kExportUsage[] =
    "Usage: kesmira-catalog export --format m3u|xspf [--favourites] [--lists] [-o FILE] [--show-passwords]\n"
    "       kesmira-catalog export --format m3u|xspf --list NAME... [-o FILE] [--show-passwords]\n"
    "\n"
    "Writes every reachable target as a playlist for another player, or one of\n"
    "the user's lists as it is: its groups, its titles, what its streams want.\n"
    "\n"
    "  --format m3u|xspf    extended M3U or XSPF\n"
    "  --favourites         only the user's favourites, in the user's order\n"
    "  --lists              the user's own lists too\n"
    "  --list NAME          that list alone (given again: those lists, in turn)\n"
    "  -o, --output FILE    write to FILE instead of standard output: a regular\n"
    "                       file is replaced whole or not at all; a device or a\n"
    "                       FIFO is written to as it is\n"
    "  --show-passwords     passwords in addresses as they are, not as ***\n";

const char kCheckUsage[] =
    "Usage: kesmira-catalog check [--timeout SECONDS] [--jobs N] [--json] [--targets FILE] [--lists] [--save]\n"
    "\n"
    "Probes every distinct reachable target and reports dead ones first.\n"
    "\n"
    "  --timeout SECONDS  each probe's limit, more than 0 and at most 600 (5)\n"
    "  --jobs N           probes at once, 1 to 256 (8)\n"
    "  --json             the report as JSON (UTF-8)\n"
    "  --targets FILE     check the targets in FILE instead, one a line: a stream\n"
    "                     address, or the path of an .asx playlist; at most 16 MiB\n"
    "  --lists            the network streams of the user's own lists too\n"
    "  --save             keep the results for the launcher, which marks dead\n"
    "                     entries in its menus (in ~/.cache/kesmira/links.json)\n"
    "\n"
    "A target reached only at its port (mms, mmst, pnm) is \"unconfirmed\" (only\n"
    "the port was tried); one of a kind that cannot be asked (udp, rtp) is \"not\n"
    "checked\". Neither counts as dead.\n"
    "Exit status: 0 none dead, 1 a dead target, 2 bad usage or an error.\n";

const char kImportUsage[] =
    "Usage: kesmira-catalog import FILE|URL [--name NAME]\n"
    "\n"
    "Brings a playlist in as one of the user's lists, shown in the launcher under\n"
    "我的列表 (my lists). M3U and M3U8, XSPF, PLS and ASX are read; a list from an\n"
    "http or https address may name network streams only, one from a file also\n"
    "media and playlist files on this computer. Lines that cannot be used are told\n"
    "by number on standard error and the rest is imported.\n"
    "\n"
    "  --name NAME   the list's name; by default the file's or address's own,\n"
    "                with \" (2)\" added when that is taken\n";

const char kListsUsage[] =
    "Usage: kesmira-catalog lists [--json]\n"
    "\n"
    "Prints the user's lists: name, entries, when last read and where from.\n";

const char kRemoveUsage[] =
    "Usage: kesmira-catalog remove NAME\n"
    "\n"
    "Removes the list, and its entries from the favourites and recent opens.\n";

const char kRefreshUsage[] =
    "Usage: kesmira-catalog refresh [--force] [NAME]\n"
    "\n"
    "Reads every list (or the one named) again from its file or address. A list\n"
    "that cannot be read keeps its last copy; the exit status is then 2. So does\n"
    "one that comes with less than half its entries, unless --force is given.\n";

// One run of the program: its options, its output and how it ends.
class Invocation {
public:
    Invocation(const QStringList &arguments, const char *usage) : m_arguments(arguments), m_usage(usage) {}

    Console console{QStringLiteral("kesmira-catalog")};
    QCommandLineParser parser;

    // Parses the command's own options; false once the run is over (an
    // error told, or the command's help printed), with the status in `status`.
    bool parse(const QList<QCommandLineOption> &options, int *status, qsizetype positionals = 0)
    {
        const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions(options);
        parser.addOption(help);
        QStringList withoutCommand = m_arguments;
        withoutCommand.removeAt(1);
        if (!parser.parse(withoutCommand)) {
            *status = usageError(parseError());
            return false;
        }
        if (parser.isSet(help)) {
            console.outBytes(m_usage);
            *status = ExitOk;
            return false;
        }
        if (parser.positionalArguments().size() > positionals) {
            *status = usageError(QStringLiteral("unexpected argument '%1'")
                                     .arg(shownArgument(parser.positionalArguments().at(positionals))));
            return false;
        }
        return true;
    }

    // Bad usage: what is wrong, and where to read more.
    int usageError(const QString &message)
    {
        console.err(QStringLiteral("kesmira-catalog: %1\nTry 'kesmira-catalog %2--help'.\n")
                        .arg(message, m_usage == kUsage ? QString() : m_arguments.value(1) + QLatin1Char(' ')));
        return ExitUsage;
    }

    // A failure that no other usage would mend (a file that cannot be
    // read or written): told in one line.
    int failure(const QString &message)
    {
        console.err(QStringLiteral("kesmira-catalog: %1\n").arg(message));
        return ExitUsage;
    }

    // The status to exit with: a lost write to standard output is an error.
    int finish(int status) { return console.finish() ? status : ExitUsage; }

private:
    // Qt's own message names an unknown option without its dashes; the user
    // reads best what they typed.
    QString parseError() const
    {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return printable(parser.errorText());
        for (const QString &argument : m_arguments.mid(2)) {
            if (argument == QLatin1String("--"))
                break;
            QString name = argument;
            while (name.startsWith(QLatin1Char('-')))
                name.remove(0, 1);
            if (argument.startsWith(QLatin1Char('-')) && name.section(QLatin1Char('='), 0, 0) == unknown.constFirst())
                return QStringLiteral("Unknown option '%1'").arg(shownArgument(argument.section(QLatin1Char('='), 0, 0)));
        }
        return QStringLiteral("Unknown option '%1'").arg(shownArgument(unknown.constFirst()));
    }

    QStringList m_arguments;
    const char *m_usage;
};

const QCommandLineOption kShowPasswords(QStringLiteral("show-passwords"));
const QCommandLineOption kJson(QStringLiteral("json"));
const QCommandLineOption kFavourites(QStringLiteral("favourites"));
const QCommandLineOption kRecent(QStringLiteral("recent"));
const QCommandLineOption kLists(QStringLiteral("lists"));

// Waits for an operation of the user's lists, which tells its end through
// a callback.
template<typename Result>
Result waitFor(std::function<void(std::function<void(Result)>)> start)
{
    QEventLoop loop;
    std::optional<Result> result;
    start([&](Result done) {
        result = std::move(done);
        loop.quit();
    });
    if (!result)
        loop.exec();
    return std::move(*result);
}

// The reachable entries of the user's list, in its order; the same file the
// launcher keeps.
std::vector<catalog::ReachableEntry> pickedEntries(const std::vector<catalog::ReachableEntry> &entries,
                                                   const QStringList &names)
{
    std::vector<catalog::ReachableEntry> picked;
    for (const QString &name : names) {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&name](const catalog::ReachableEntry &e) { return e.entry->name == name; });
        if (found != entries.end())
            picked.push_back(*found);
    }
    return picked;
}

// Every entry a user can reach: the catalog's, with `withLists` those of the
// user's lists too, whose lists `keep` then holds.
std::vector<catalog::ReachableEntry> reachable(Kept &kept, bool withLists, std::shared_ptr<const userlists::Lists> *keep)
{
    return withLists ? kept.lists.reachableEntries(keep) : catalog::reachableEntries(kept.directory.catalog());
}

QStringList recentNames(Kept &kept)
{
    QStringList names;
    for (const favourites::RecentOpen &open : kept.habits.recent())
        names.append(open.name);
    return names;
}

int listCommand(Kept &kept, const QStringList &arguments)
{
    Invocation run(arguments, kListUsage);
    if (int status = ExitOk; !run.parse({kJson, kShowPasswords, kFavourites, kRecent, kLists}, &status))
        return run.finish(status);
    if (run.parser.isSet(kFavourites) && run.parser.isSet(kRecent))
        return run.finish(run.usageError(QStringLiteral("--favourites and --recent cannot be combined")));
    std::shared_ptr<const userlists::Lists> lists;
    auto entries = reachable(kept, run.parser.isSet(kLists), &lists);
    if (run.parser.isSet(kFavourites))
        entries = pickedEntries(entries, kept.habits.favourites());
    else if (run.parser.isSet(kRecent))
        entries = pickedEntries(entries, recentNames(kept));
    const bool showPasswords = run.parser.isSet(kShowPasswords);
    if (run.parser.isSet(kJson))
        run.console.outBytes(listAsJson(entries, showPasswords));
    else if (run.parser.isSet(kFavourites) || run.parser.isSet(kRecent))
        run.console.out(listAsPaths(entries, showPasswords));
    else
        run.console.out(listAsText(entries, showPasswords));
    return run.finish(ExitOk);
}

int exportCommand(Kept &kept, const QStringList &arguments)
{
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("FILE"));
    const QCommandLineOption oneList(QStringLiteral("list"), QString(), QStringLiteral("NAME"));
    Invocation run(arguments, kExportUsage);
    if (int status = ExitOk; !run.parse({format, output, kShowPasswords, kFavourites, kLists, oneList}, &status))
        return run.finish(status);
    if (!run.parser.isSet(format))
        return run.finish(run.usageError(QStringLiteral("export needs --format m3u or --format xspf")));
    const QString formatName = run.parser.value(format);
    if (formatName != QLatin1String("m3u") && formatName != QLatin1String("xspf"))
        return run.finish(run.usageError(QStringLiteral("unknown format '%1' (m3u or xspf)").arg(shownArgument(formatName))));

    std::vector<playlists::WrittenItem> items;
    QStringList guides;
    if (run.parser.isSet(oneList)) {
        if (run.parser.isSet(kLists) || run.parser.isSet(kFavourites))
            return run.finish(run.usageError(QStringLiteral("--list cannot be combined with --lists or --favourites")));
        const std::shared_ptr<const userlists::Lists> lists = kept.lists.lists();
        for (const QString &value : run.parser.values(oneList)) {
            const QString name = argumentText(value);
            const auto found = std::find_if(lists->begin(), lists->end(), [&name](const auto &list) { return list->name == name; });
            if (found == lists->end())
                return run.finish(run.failure(QStringLiteral("there is no list named \"%1\"").arg(printable(name))));
            const auto listed = userlists::exportedItems(**found, run.parser.isSet(kShowPasswords));
            items.insert(items.end(), listed.begin(), listed.end());
            for (const QString &guide : (*found)->guideAddresses) {
                if (!guides.contains(guide))
                    guides.append(guide);
            }
        }
    } else {
        std::shared_ptr<const userlists::Lists> lists;
        auto entries = reachable(kept, run.parser.isSet(kLists), &lists);
        if (run.parser.isSet(kFavourites))
            entries = pickedEntries(entries, kept.habits.favourites());
        items = playlistItems(entries, run.parser.isSet(kShowPasswords));
    }
    const QByteArray playlist = formatName == QLatin1String("m3u") ? playlists::writeM3u(items, guides) : playlists::writeXspf(items);
    if (!run.parser.isSet(output)) {
        run.console.outBytes(playlist);
        return run.finish(ExitOk);
    }
    const QString path = run.parser.value(output);
    if (const QString error = platform::writeFileWhole(argumentBytes(path), playlist); !error.isEmpty())
        return run.finish(run.failure(QStringLiteral("cannot write %1: %2").arg(shownArgument(path), error)));
    return run.finish(ExitOk);
}

QString seconds(double value)
{
    return QString::number(value, 'f', value < 10 ? 1 : 0);
}

// Dead targets first; within each group the order of the catalog.
std::vector<CheckResult> deadFirst(std::vector<CheckResult> results)
{
    std::stable_partition(results.begin(), results.end(), [](const CheckResult &r) { return r.result.dead(); });
    return results;
}

QString reportLine(const CheckResult &result)
{
    QString line = result.result.word().leftJustified(17) + printable(catalog::maskedPassword(result.target.address));
    if (!result.result.detail.isEmpty())
        line += QLatin1String("  (") + printable(result.result.detail) + QLatin1Char(')');
    if (!result.target.entries.isEmpty())
        line += QLatin1String("  [") + printable(result.target.entries.join(QLatin1String(", "))) + QLatin1Char(']');
    return line + QLatin1Char('\n');
}

QByteArray reportJson(const std::vector<CheckResult> &results, const LinkCheck &check)
{
    QJsonArray targets;
    for (const CheckResult &result : results) {
        targets.append(QJsonObject{
            {QStringLiteral("target"), catalog::maskedPassword(result.target.address)},
            {QStringLiteral("kind"), result.target.playlist() ? QStringLiteral("playlist") : QStringLiteral("stream")},
            {QStringLiteral("reachable"), result.result.reachable()},
            {QStringLiteral("status"), result.result.word()},
            {QStringLiteral("detail"), printable(result.result.detail)},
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

int checkCommand(Kept &kept, const QStringList &arguments)
{
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(), QStringLiteral("SECONDS"),
                                     QString::number(linkcheck::kDefaultTimeoutMs / 1000));
    const QCommandLineOption jobs(QStringLiteral("jobs"), QString(), QStringLiteral("N"), QString::number(linkcheck::kDefaultJobs));
    const QCommandLineOption targetsFile(QStringLiteral("targets"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption save(QStringLiteral("save"));
    Invocation run(arguments, kCheckUsage);
    if (int status = ExitOk; !run.parse({timeout, jobs, kJson, targetsFile, kLists, save}, &status))
        return run.finish(status);
    // What is kept is a check of what the menus hold, which the launcher
    // marks; a list of other targets would replace it with nothing to mark.
    if (run.parser.isSet(save) && run.parser.isSet(targetsFile))
        return run.finish(run.usageError(QStringLiteral("--save keeps a check of the catalog; it cannot go with --targets")));

    bool ok = false;
    const double timeoutSeconds = run.parser.value(timeout).toDouble(&ok);
    if (!ok || !std::isfinite(timeoutSeconds) || timeoutSeconds <= 0 || timeoutSeconds > 600)
        return run.finish(run.usageError(QStringLiteral("--timeout takes seconds, more than 0 and at most 600")));
    const int jobCount = run.parser.value(jobs).toInt(&ok);
    if (!ok || jobCount < 1 || jobCount > 256)
        return run.finish(run.usageError(QStringLiteral("--jobs takes a whole number from 1 to 256")));

    std::vector<CheckTarget> targets;
    if (run.parser.isSet(targetsFile)) {
        const QString path = run.parser.value(targetsFile);
        const platform::FileContent list = platform::readRegularFile(argumentBytes(path), linkcheck::kMaxTargetListBytes);
        if (!list.ok())
            return run.finish(run.failure(QStringLiteral("cannot read %1: %2").arg(shownArgument(path), list.error)));
        targets = linkcheck::targetsFromList(list.bytes);
    } else {
        std::shared_ptr<const userlists::Lists> lists;
        targets = linkcheck::catalogTargets(reachable(kept, run.parser.isSet(kLists), &lists));
    }

    LinkCheck check(std::move(targets), jobCount, int(std::lround(timeoutSeconds * 1000)));
    const bool json = run.parser.isSet(kJson);
    if (!json) {
        run.console.out(QStringLiteral("Checking %1 targets (%2 addresses), at most %3 at a time, %4 s each; "
                                       "the run ends within %5 s.\n")
                            .arg(check.targetCount())
                            .arg(check.probeCount())
                            .arg(jobCount)
                            .arg(seconds(timeoutSeconds))
                            .arg(seconds(check.limitMs() / 1000.0)));
    }
    // "[#######.............]  12/40" on the terminal's error stream,
    // redrawn in place.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal) {
        QObject::connect(&check, &LinkCheck::progress, &check, [&run](int done, int total) {
            constexpr int kWidth = 30;
            const int filled = total > 0 ? done * kWidth / total : kWidth;
            run.console.err(QStringLiteral("\r[%1%2] %3/%4")
                                .arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char('.')))
                                .arg(done)
                                .arg(total));
        });
    }
    const std::vector<CheckResult> checked = linkcheck::runLinkCheck(check);
    if (terminal)
        run.console.err(QStringLiteral("\r\033[K"));
    if (run.parser.isSet(save)) {
        if (const QString error = linkcheck::saveCheckedLinks(checked, QDateTime::currentDateTimeUtc()); !error.isEmpty())
            return run.finish(run.failure(QStringLiteral("cannot keep the results in %1: %2").arg(linkcheck::checkedLinksFile(), error)));
    }
    const std::vector<CheckResult> results = deadFirst(checked);

    const auto dead = std::count_if(results.begin(), results.end(), [](const CheckResult &r) { return r.result.dead(); });
    if (json) {
        run.console.outBytes(reportJson(results, check));
    } else {
        QString report;
        for (const CheckResult &result : results)
            report += reportLine(result);
        report += QStringLiteral("%1 of %2 targets dead; checked in %3 s.\n")
                      .arg(dead)
                      .arg(results.size())
                      .arg(seconds(check.elapsedMs() / 1000.0));
        run.console.out(report);
    }
    return run.finish(dead > 0 ? ExitDeadTarget : ExitOk);
}

// "Imported "tv": 2 entries, 1 line skipped.", each line skipped told on
// standard error first.
void tellImported(Invocation &run, const userlists::Report &report, bool refreshed, const QString &shownLocation)
{
    for (const userlists::ListProblem &skipped : report.skipped)
        run.console.err(QStringLiteral("kesmira-catalog: %1: %2\n").arg(shownLocation, printable(problemText(skipped))));
    const auto counted = [](qsizetype n, const char *one, const char *many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    run.console.out((refreshed ? QStringLiteral("Refreshed \"%1\": %2, %3 skipped.\n") : QStringLiteral("Imported \"%1\": %2, %3 skipped.\n"))
                        .arg(printable(report.name), counted(report.entries, "entry", "entries"),
                             counted(qsizetype(report.skipped.size()), "line", "lines")));
}

int importCommand(Kept &kept, const QStringList &arguments)
{
    const QCommandLineOption name(QStringLiteral("name"), QString(), QStringLiteral("NAME"));
    Invocation run(arguments, kImportUsage);
    if (int status = ExitOk; !run.parse({name}, &status, 1))
        return run.finish(status);
    if (run.parser.positionalArguments().isEmpty())
        return run.finish(run.usageError(QStringLiteral("import needs a playlist file or an http(s) address")));
    const QString location = argumentText(run.parser.positionalArguments().constFirst());
    // As the user reads it: a password in an address masked.
    const QString shownLocation = printable(catalog::maskedPassword(location));
    const QString listName = argumentText(run.parser.value(name));
    if (run.parser.isSet(name)) {
        if (const auto problem = userlists::nameProblem(listName))
            return run.finish(run.usageError(problemText(*problem)));
    }
    const userlists::Report report = waitFor<userlists::Report>([&](auto done) {
        kept.lists.importFrom(location, listName, done);
    });
    if (!report.ok()) {
        for (const userlists::ListProblem &skipped : report.skipped)
            run.console.err(QStringLiteral("kesmira-catalog: %1: %2\n").arg(shownLocation, printable(problemText(skipped))));
        return run.finish(run.failure(QStringLiteral("cannot import %1: %2")
                                          .arg(shownLocation, printable(problemText(*report.error, report.skipped)))));
    }
    // The same file or address again: its list was read anew.
    tellImported(run, report, report.refreshed, shownLocation);
    return run.finish(ExitOk);
}

int listsCommand(Kept &kept, const QStringList &arguments)
{
    Invocation run(arguments, kListsUsage);
    if (int status = ExitOk; !run.parse({kJson}, &status))
        return run.finish(status);
    const std::shared_ptr<const userlists::Lists> lists = kept.lists.lists();
    // Told already, on standard error; none shown is no answer of none.
    if (kept.lists.folderUnreadable())
        return run.finish(ExitUsage);
    if (run.parser.isSet(kJson)) {
        QJsonArray array;
        for (const std::shared_ptr<const userlists::UserList> &list : *lists) {
            array.append(QJsonObject{
                {QStringLiteral("name"), list->name},
                {QStringLiteral("entries"), qint64(list->entryCount())},
                {QStringLiteral("source"), list->fromAddress ? catalog::maskedPassword(list->source) : list->source},
                {QStringLiteral("fromAddress"), list->fromAddress},
                {QStringLiteral("updated"), list->updated.toString(Qt::ISODate)},
            });
        }
        run.console.outBytes(QJsonDocument(array).toJson(QJsonDocument::Indented));
        return run.finish(ExitOk);
    }
    QString text;
    for (const std::shared_ptr<const userlists::UserList> &list : *lists) {
        text += QStringLiteral("%1  %2 entries  %3  %4\n")
                    .arg(printable(list->name))
                    .arg(list->entryCount())
                    .arg(list->updated.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                         printable(list->fromAddress ? catalog::maskedPassword(list->source) : list->source));
    }
    run.console.out(text);
    return run.finish(ExitOk);
}

int removeCommand(Kept &kept, const QStringList &arguments)
{
    Invocation run(arguments, kRemoveUsage);
    if (int status = ExitOk; !run.parse({}, &status, 1))
        return run.finish(status);
    if (run.parser.positionalArguments().isEmpty())
        return run.finish(run.usageError(QStringLiteral("remove needs the name of a list")));
    const QString name = argumentText(run.parser.positionalArguments().constFirst());
    const std::optional<userlists::ListProblem> error = kept.lists.remove(name);
    kept.habits.flush();
    if (error)
        return run.finish(run.failure(QStringLiteral("cannot remove %1: %2").arg(printable(name), printable(problemText(*error)))));
    return run.finish(ExitOk);
}

int refreshCommand(Kept &kept, const QStringList &arguments)
{
    Invocation run(arguments, kRefreshUsage);
    const QCommandLineOption force(QStringLiteral("force"));
    if (int status = ExitOk; !run.parse({force}, &status, 1))
        return run.finish(status);
    const QString name = argumentText(run.parser.positionalArguments().value(0));
    const std::shared_ptr<const userlists::Lists> lists = kept.lists.lists();
    if (!name.isEmpty() && std::none_of(lists->begin(), lists->end(), [&name](const auto &list) { return list->name == name; }))
        return run.finish(run.failure(QStringLiteral("there is no list named \"%1\"").arg(printable(name))));
    const auto reports = waitFor<std::vector<userlists::Report>>(
        [&](auto done) { kept.lists.refresh(name, done, run.parser.isSet(force)); });
    int status = ExitOk;
    for (const userlists::Report &report : reports) {
        if (report.ok()) {
            tellImported(run, report, true, QStringLiteral("\"%1\"").arg(printable(report.name)));
        } else {
            run.console.err(QStringLiteral("kesmira-catalog: \"%1\" not refreshed, its last copy kept: %2\n")
                                .arg(printable(report.name), printable(problemText(*report.error, report.skipped))));
            status = ExitUsage;
        }
    }
    return run.finish(status);
}

int runCommand(Kept &kept, const QStringList &arguments)
{
    const QString command = arguments.value(1);
    if (command == QLatin1String("list"))
        return listCommand(kept, arguments);
    if (command == QLatin1String("export"))
        return exportCommand(kept, arguments);
    if (command == QLatin1String("check"))
        return checkCommand(kept, arguments);
    if (command == QLatin1String("import"))
        return importCommand(kept, arguments);
    if (command == QLatin1String("lists"))
        return listsCommand(kept, arguments);
    if (command == QLatin1String("remove"))
        return removeCommand(kept, arguments);
    if (command == QLatin1String("refresh"))
        return refreshCommand(kept, arguments);

    Invocation program(arguments, kUsage);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        program.console.outBytes(kUsage);
        return program.finish(ExitOk);
    }
    if (command == QLatin1String("--version")) {
        program.console.out(QStringLiteral("kesmira-catalog %1\n").arg(QCoreApplication::applicationVersion()));
        return program.finish(ExitOk);
    }
    if (command.isEmpty())
        return program.finish(program.usageError(QStringLiteral("no command given (list, export, check, import, lists, remove or refresh)")));
    return program.finish(program.usageError(
        QStringLiteral("unknown command '%1' (list, export, check, import, lists, remove or refresh)").arg(shownArgument(command))));
}

}  // namespace

int run(const QList<QByteArray> &argumentBytes)
{
    catalog::Directory directory;
    userlists::UserLists lists(directory);
    favourites::Habits habits(directory);
    Kept kept{directory, lists, habits};
    QObject::connect(&directory, &catalog::Directory::problem, [](const catalog::Problem &problem) {
        Console(QStringLiteral("kesmira-catalog")).err(QStringLiteral("kesmira-catalog: %1\n").arg(problemText(problem)));
    });
    QStringList arguments;
    for (const QByteArray &bytes : argumentBytes)
        arguments << argumentFromBytes(bytes);
    const int status = runCommand(kept, arguments);
    // What was told for later (a damaged file set aside as it was read) is
    // told before the tool ends, with no event loop to wait for.
    QCoreApplication::sendPostedEvents();
    return status;
}

}  // namespace catalogtool
