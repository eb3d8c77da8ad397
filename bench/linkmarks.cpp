// What the link check's marks cost a user who never waits for the check
// itself: a category menu popping up with marks as without, and reading and
// writing the results of a check of the catalog beside a user's list of
// 50,000 channels.

#include "catalog/catalog.h"
#include "catalog/directory.h"
#include "catalog/linkmarks.h"
#include "catalog/menucarrier.h"
#include "catalog/reachable.h"
#include "linkcheck/checkedlinks.h"
#include "linkcheck/linkmarks.h"

#include "bench/painting.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTemporaryDir>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kListEntries = 50000;

// The program's directory, made in main().
catalog::Directory *g_directory = nullptr;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }




// Every entry of the catalog dead, as a check without a network leaves it.
QHash<QString, catalog::LinkMark> everyEntryDead()
{
    QHash<QString, catalog::LinkMark> marks;
    for (const catalog::ReachableEntry &entry : catalog::reachableEntries(catalog::Catalog::builtIn()))
        marks.insert(entry.entry->name, catalog::LinkMark::Dead);
    return marks;
}

enum class Marks { None, Kept, Changed };

// The largest category menu popped up again until painted: without marks;
// with every entry marked, the marks unchanged since it last opened; and with
// the marks changed before each opening, so that every entry is relabelled
// (the first opening after a check).
void PopUp(benchmark::State &state, Marks marks)
{
    const QHash<QString, catalog::LinkMark> dead = everyEntryDead();
    g_directory->setLinkMarks(marks == Marks::None ? QHash<QString, catalog::LinkMark>() : dead, {});
    catalog::MenuCarrier::discardAll();
    QMenu *menu = catalog::MenuCarrier::instance(*g_directory, QStringLiteral("Form1"))->menu(QStringLiteral("huayumovie"));
    bench::popUpUntilPainted(menu);
    menu->hide();
    bench::settle(50);
    bool marked = true;
    for (auto _ : state) {
        if (marks == Marks::Changed) {
            marked = !marked;
            g_directory->setLinkMarks(marked ? dead : QHash<QString, catalog::LinkMark>(), {});
        }
        const Clock::time_point start = Clock::now();
        if (!bench::popUpUntilPainted(menu)) {
            state.SkipWithError("the menu did not paint within 5 s");
            break;
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        menu->hide();
        bench::settle(50);
    }
    state.counters["entries"] = double(menu->actions().size());
    g_directory->setLinkMarks({}, {});
}
BENCHMARK_CAPTURE(PopUp, unmarked, Marks::None)->Iterations(1)->Repetitions(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PopUp, marked, Marks::Kept)->Iterations(1)->Repetitions(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PopUp, marksChanged, Marks::Changed)->Iterations(1)->Repetitions(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The results of a check of the catalog and, with `list`, of a list of
// 50,000 channels on 50 servers, every target dead.
std::vector<linkcheck::CheckResult> checkResults(bool list)
{
    std::vector<linkcheck::CheckResult> results;
    for (const linkcheck::CheckTarget &target : linkcheck::catalogTargets(catalog::reachableEntries(catalog::Catalog::builtIn())))
        results.push_back({target, {linkcheck::Outcome::TimedOut, {}}});
    for (int i = 0; list && i < kListEntries; ++i) {
        const QString address = QStringLiteral("http://stream%1.example:8080/live/u/p/%2.ts").arg(i % 50).arg(i);
        const QString name = QStringLiteral("list:AbCdEf:%1").arg(i, 6, 36, QLatin1Char('0'));
        results.push_back({{address, {}, {name}}, {linkcheck::Outcome::TimedOut, {}}});
    }
    return results;
}

// Writing the kept results at the end of a check.
void SaveResults(benchmark::State &state, bool list)
{
    const std::vector<linkcheck::CheckResult> results = checkResults(list);
    for (auto _ : state) {
        const QString error = linkcheck::saveCheckedLinks(results, QDateTime::currentDateTimeUtc());
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
    }
    state.counters["file_MB"] = double(QFileInfo(linkcheck::checkedLinksFile()).size()) / (1 << 20);
}
BENCHMARK_CAPTURE(SaveResults, catalog, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveResults, list50k, true)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reading them when the file has changed (after start, or when the catalog
// tool kept a check): the file parsed and the marks made by entry name.
void ReadMarks(benchmark::State &state, bool list)
{
    const QString error = linkcheck::saveCheckedLinks(checkResults(list), QDateTime::currentDateTimeUtc());
    if (!error.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    qsizetype marked = 0;
    for (auto _ : state) {
        const std::optional<linkcheck::CheckedLinks> links = linkcheck::loadCheckedLinks();
        if (!links) {
            state.SkipWithError("the results were not read");
            break;
        }
        marked = linkcheck::marksOf(*links, catalog::Catalog::builtIn()).size();
    }
    state.counters["marks"] = double(marked);
}
BENCHMARK_CAPTURE(ReadMarks, catalog, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadMarks, list50k, true)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv)
{
    // The results go to a cache folder of the run's own.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QApplication application(argc, argv);
    catalog::Directory directory;
    g_directory = &directory;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
