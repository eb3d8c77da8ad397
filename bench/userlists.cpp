// The user's own lists at the size real lists reach (50,000 channels in 10
// groups of 5,000), beside the same work on the built-in catalog: importing,
// reading at first use, the find pop-up's search per keystroke, the heap the
// lists and their search take, and a group menu of 5,000 entries opening.
//
// The list is made here, as IPTV lists are written: extended M3U with
// tvg attributes, group-title and Chinese titles, in a temporary data folder.
// "--write-list DIR" only writes it as the launcher keeps it, under DIR.

#include "catalog/catalog.h"
#include "catalog/directory.h"
#include "catalog/menucarrier.h"
#include "catalog/reachable.h"
#include "search/searchindex.h"
#include "userlists/listimport.h"
#include "userlists/listsmenu.h"
#include "userlists/liststore.h"
#include "userlists/userlists.h"

#include "bench/painting.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEntries = 50000;
constexpr int kGroupSize = 5000;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

QByteArray bigM3u()
{
    static const QByteArray made = [] {
        QRandomGenerator random(7);
        QByteArray m3u = "#EXTM3U x-tvg-url=\"http://epg.example/e.xml\"\n";
        for (int i = 0; i < kEntries; ++i) {
            QString title;
            for (int c = 0, n = 2 + int(random.bounded(5)); c < n; ++c)
                title += QChar(char16_t(0x4E00 + random.bounded(3000)));
            title += QStringLiteral(" HD%1").arg(i);
            const QByteArray utf8 = title.toUtf8();
            m3u += "#EXTINF:-1 tvg-id=\"ch" + QByteArray::number(i) + "\" tvg-name=\"" + utf8
                   + "\" tvg-logo=\"http://logo.example/" + QByteArray::number(i) + ".png\" group-title=\"分组"
                   + QByteArray::number(i / kGroupSize + 1) + "\"," + utf8 + "\n";
            m3u += "http://stream" + QByteArray::number(i % 50) + ".example:8080/live/u/p/" + QByteArray::number(i) + ".ts\n";
        }
        return m3u;
    }();
    return made;
}

QByteArray catalogJson()
{
    QFile file(QStringLiteral(":/catalog/catalog.json"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}


// -- Import: read, check, pinyin, write; the catalog parsed from its JSON ------
void Import(benchmark::State &state, bool list)
{
    const QByteArray m3u = bigM3u();
    const QByteArray json = catalogJson();
    const userlists::ListSource source{QStringLiteral("/tmp/bench/channels.m3u"), false};
    for (auto _ : state) {
        if (list) {
            const userlists::ImportResult result = userlists::importPlaylist(m3u, source, QStringLiteral("channels"));
            benchmark::DoNotOptimize(userlists::store::save(result.list));
        } else {
            benchmark::DoNotOptimize(catalog::Catalog::fromJson(json));
        }
    }
}
BENCHMARK_CAPTURE(Import, list50k, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(Import, catalog, false)->Unit(benchmark::kMillisecond);

// -- The lists read at their first use --------------------------------------------
void FirstUse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(userlists::store::loadAll());
}
BENCHMARK(FirstUse)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program's directory and the user's lists in it, made in main().
catalog::Directory *g_directory = nullptr;
userlists::UserLists *g_lists = nullptr;

std::vector<catalog::ReachableEntry> listed(const userlists::Lists &lists)
{
    std::vector<catalog::ReachableEntry> entries;
    for (const auto &list : lists) {
        const auto reachable = catalog::reachableFrom(list->root, QString::fromUtf16(userlists::kListsCaption));
        entries.insert(entries.end(), reachable.begin(), reachable.end());
    }
    return entries;
}

// -- One keystroke's search: the catalog alone, and with the 50,000 entries ------
void Keystroke(benchmark::State &state, bool withList, const char *typed)
{
    const auto lists = g_lists->lists();
    const search::SearchIndex index = withList ? search::SearchIndex(catalog::Catalog::builtIn(), listed(*lists))
                                               : search::SearchIndex(catalog::Catalog::builtIn());
    const QString query = QString::fromUtf8(typed);
    QStringList prefixes;
    for (qsizetype length = 1; length <= query.size(); ++length)
        prefixes.append(query.left(length));
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.find(prefixes[next]));
        next = (next + 1) % prefixes.size();
    }
}
BENCHMARK_CAPTURE(Keystroke, catalog/pinyin, false, "jingwumen 20")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, list50k/pinyin, true, "jingwumen 20")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, catalog/initials, false, "zydst")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, list50k/initials, true, "zydst")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, catalog/chinese, false, "精武门 20")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, list50k/chinese, true, "精武门 20")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, catalog/latin, false, "hd 4999")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, list50k/latin, true, "hd 4999")->Unit(benchmark::kMicrosecond);

// -- Heap taken: the lists as read and the search over them; the catalog ---------
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void Memory(benchmark::State &state, bool list)
{
    for (auto _ : state) {
        const size_t before = heapInUse();
        std::optional<userlists::store::Loaded> loaded;
        std::optional<catalog::Catalog> parsed;
        std::optional<search::SearchIndex> index;
        if (list) {
            loaded = userlists::store::loadAll();
            userlists::Lists lists;
            for (userlists::UserList &one : loaded->lists)
                lists.push_back(std::make_shared<const userlists::UserList>(std::move(one)));
            const size_t read = heapInUse();
            index.emplace(catalog::Catalog(), listed(lists));
            state.counters["MB"] = double(heapInUse() - before) / 1e6;
            state.counters["lists_MB"] = double(read - before) / 1e6;
            state.counters["search_MB"] = double(heapInUse() - read) / 1e6;
        } else {
            parsed = catalog::Catalog::fromJson(catalogJson());
            index.emplace(*parsed);
            state.counters["MB"] = double(heapInUse() - before) / 1e6;
        }
    }
}
BENCHMARK_CAPTURE(Memory, list50k, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memory, catalog, false)->Iterations(1)->Unit(benchmark::kMillisecond);

// -- A menu opening until painted: a group of 5,000 made anew; a catalog menu ----


// A group of 5,000 comes in parts of 1,000: timed until the group's menu,
// then its first part, has painted, as a user walks to its first entries.
void MenuOpening(benchmark::State &state, bool list)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<userlists::ListsMenu> lists;
        QMenu *shown = nullptr;
        if (list) {
            lists = std::make_unique<userlists::ListsMenu>(*g_lists, nullptr);
            emit lists->aboutToShow();
            auto *listMenu = lists->findChild<QMenu *>(
                userlists::entryNamePrefixOf(QStringLiteral("channels")).chopped(1));
            emit listMenu->aboutToShow();
            shown = listMenu->findChildren<QMenu *>().value(0);
        } else {
            catalog::MenuCarrier::discardAll();
            shown = catalog::MenuCarrier::instance(*g_directory, QStringLiteral("Form1"))->menu(QStringLiteral("huayumovie"));
        }
        if (!shown || !bench::popUpUntilPainted(shown)) {
            state.SkipWithError("the menu did not open");
            break;
        }
        const Clock::time_point group = Clock::now();
        QMenu *part = list ? shown->findChildren<QMenu *>().value(0) : nullptr;
        if (list && (!part || !bench::popUpUntilPainted(part))) {
            state.SkipWithError("the group's first part did not open");
            break;
        }
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(seconds(end - start));
        state.counters["group_ms"] = std::chrono::duration<double, std::milli>(group - start).count();
        state.counters["part_ms"] = std::chrono::duration<double, std::milli>(end - group).count();
        if (part)
            part->hide();
        shown->hide();
        bench::settle(50);
    }
}
BENCHMARK_CAPTURE(MenuOpening, group5000, true)->Iterations(1)->Repetitions(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MenuOpening, catalog, false)->Iterations(1)->Repetitions(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // "--write-list DIR": the list alone, kept under DIR as the launcher
    // keeps it there, for timing the launcher's start with it present.
    if (argc == 3 && qstrcmp(argv[1], "--write-list") == 0) {
        qputenv("XDG_DATA_HOME", argv[2]);
        QCoreApplication application(argc, argv);
        const userlists::ImportResult made = userlists::importPlaylist(
            bigM3u(), {QStringLiteral("/tmp/bench/channels.m3u"), false}, QStringLiteral("channels"));
        return made.ok() && userlists::store::save(made.list).isEmpty() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QApplication application(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The list every benchmark but the import reads.
    const userlists::ImportResult made = userlists::importPlaylist(
        bigM3u(), {QStringLiteral("/tmp/bench/channels.m3u"), false}, QStringLiteral("channels"));
    if (!made.ok() || !userlists::store::save(made.list).isEmpty()) {
        std::fprintf(stderr, "userlists bench: cannot make the list\n");
        return 1;
    }
    catalog::Directory directory;
    userlists::UserLists lists(directory);
    g_directory = &directory;
    g_lists = &lists;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
