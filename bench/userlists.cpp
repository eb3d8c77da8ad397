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
#include "favourites/habits.h"
#include "search/searchindex.h"
#include "search/searchpopup.h"
#include "userlists/listimport.h"
#include "userlists/listsmenu.h"
#include "userlists/liststore.h"
#include "userlists/userlists.h"

#include "bench/painting.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#ifdef KESMIRA_BENCH_LIBVLC
#include <vlc/vlc.h>
#endif

#include <chrono>
#include <functional>
#include <malloc.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEntries = 50000;
constexpr int kGroupSize = 5000;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// `entries` channels as IPTV lists write them.
QByteArray m3uOf(int entries)
{
    QRandomGenerator random(7);
    QByteArray m3u = "#EXTM3U x-tvg-url=\"http://epg.example/e.xml\"\n";
    for (int i = 0; i < entries; ++i) {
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
}

QByteArray bigM3u()
{
    static const QByteArray made = m3uOf(kEntries);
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

// -- VLC reading the same file: libvlc's playlist parser, parse only -------------
#ifdef KESMIRA_BENCH_LIBVLC
// The file's entries as VLC's own reading gives them (its M3U demuxer
// through libvlc's parser, local only, nothing played); the instance made
// once, outside the timing, as a running player has it.
void VlcReading(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("channels.m3u"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bigM3u()) != bigM3u().size()) {
        state.SkipWithError("cannot write the list");
        return;
    }
    file.close();
    const char *arguments[] = {"--intf=dummy", "--no-video", "--no-audio", "--quiet", "--no-lua"};
    libvlc_instance_t *vlc = libvlc_new(int(std::size(arguments)), arguments);
    if (!vlc) {
        state.SkipWithError("libvlc did not start");
        return;
    }
    int entries = 0;
    for (auto _ : state) {
        libvlc_media_t *media = libvlc_media_new_path(vlc, QFile::encodeName(path).constData());
        libvlc_media_parse_with_options(media, libvlc_media_parse_local, -1);
        while (libvlc_media_get_parsed_status(media) == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        libvlc_media_list_t *items = libvlc_media_subitems(media);
        entries = items ? libvlc_media_list_count(items) : 0;
        if (items)
            libvlc_media_list_release(items);
        libvlc_media_release(media);
    }
    state.counters["entries"] = entries;
    libvlc_release(vlc);
}
BENCHMARK(VlcReading)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
#endif

// The program's directory and the user's lists in it, made in main().
catalog::Directory *g_directory = nullptr;
userlists::UserLists *g_lists = nullptr;

// -- One keystroke's search: the catalog alone, and with the 50,000 entries ------
void Keystroke(benchmark::State &state, bool withList, const char *typed)
{
    const auto lists = g_lists->lists();
    const search::SearchIndex index = withList ? search::SearchIndex(catalog::Catalog::builtIn(), userlists::reachableEntriesOf(*lists))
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

// -- The window's thread while the lists are read, indexed and refreshed ---------

// The longest the window's thread goes without running its event loop,
// found by a timer due every millisecond: what a user would feel as a
// stall.
class StallProbe : public QObject {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const Clock::time_point now = Clock::now();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_last = Clock::now();
        m_timer.start();
    }
    // Also counts the time since the last tick.
    double longestMs()
    {
        m_longest = std::max(m_longest, Clock::now() - m_last);
        return std::chrono::duration<double, std::milli>(m_longest).count();
    }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_longest{};
};

bool runUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The first open of 我的列表, with the lists not read yet, as at a start:
// the window's own share of it (the menu's opening, then its filling once
// the lists are read off its thread), and until the list's submenu is there.
void FirstOpen(benchmark::State &state)
{
    for (auto _ : state) {
        catalog::Directory directory;
        userlists::UserLists lists(directory);
        userlists::ListsMenu menu(lists, nullptr);
        const Clock::time_point start = Clock::now();
        menu.popup(QPoint(100, 100));  // opening it is its first use
        Clock::duration onWindow = Clock::now() - start;
        // The fill once read runs in the event loop: timed by the probe.
        StallProbe probe;
        const bool filled = runUntil([&menu] { return !menu.actions().isEmpty() && menu.actions().front()->menu(); });
        const Clock::time_point end = Clock::now();
        if (!filled) {
            state.SkipWithError("the lists were not read");
            break;
        }
        state.SetIterationTime(seconds(onWindow) + probe.longestMs() / 1000);
        state.counters["until_filled_ms"] = std::chrono::duration<double, std::milli>(end - start).count();
        menu.hide();
        bench::settle(50);
    }
}
BENCHMARK(FirstOpen)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The longest stall while the lists are first read, their search index made
// as the find pop-up opens, and the list refreshed from its file.
void LongestStall(benchmark::State &state, int what)
{
    for (auto _ : state) {
        catalog::Directory directory;
        userlists::UserLists lists(directory);
        favourites::Habits habits(directory);
        StallProbe probe;
        bool done = false;
        if (what == 0) {
            lists.whenRead(&lists, [&done] { done = true; });
        } else if (what == 1) {
            search::SearchPopup popup(lists, habits, nullptr);
            popup.open(QPoint(100, 100), QStringLiteral("hd"));
            // Indexed once the first result is a list's.
            done = runUntil([&popup] {
                return popup.findChild<QListWidget *>() && popup.findChild<QListWidget *>()->count() > 0
                       && popup.findChild<QListWidget *>()->item(0)->text().startsWith(userlists::ListsMenu::caption());
            });
            popup.hide();
        } else {
            lists.whenRead(&lists, [&lists, &done] {
                lists.refresh(QStringLiteral("channels"), [&done](const std::vector<userlists::Report> &) { done = true; });
            });
        }
        if (!runUntil([&done] { return done; })) {
            state.SkipWithError("did not end");
            break;
        }
        state.SetIterationTime(probe.longestMs() / 1000);
    }
}
// The same first read of a list near the most an import reads (32 MiB:
// 150,000 channels written so).
void LongestStallAtTheCap(benchmark::State &state)
{
    QTemporaryDir folder;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
    const userlists::ImportResult made = userlists::importPlaylist(
        m3uOf(150000), {folder.filePath(QStringLiteral("cap.m3u")), false}, QStringLiteral("cap"));
    if (!made.ok() || !userlists::store::save(made.list).isEmpty()) {
        state.SkipWithError("cannot make the list");
        qputenv("XDG_DATA_HOME", before);
        return;
    }
    for (auto _ : state) {
        catalog::Directory directory;
        userlists::UserLists lists(directory);
        StallProbe probe;
        bool done = false;
        lists.whenRead(&lists, [&done] { done = true; });
        if (!runUntil([&done] { return done; })) {
            state.SkipWithError("did not end");
            break;
        }
        state.SetIterationTime(probe.longestMs() / 1000);
    }
    qputenv("XDG_DATA_HOME", before);
}
BENCHMARK(LongestStallAtTheCap)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(LongestStall, firstRead, 0)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LongestStall, findPopup, 1)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LongestStall, refresh, 2)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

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
            index.emplace(catalog::Catalog(), userlists::reachableEntriesOf(lists));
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
            g_lists->lists();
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
    // The list every benchmark but the import reads, from a file a refresh
    // reads again.
    const QString source = home.filePath(QStringLiteral("channels.m3u"));
    QFile sourceFile(source);
    if (!sourceFile.open(QIODevice::WriteOnly) || sourceFile.write(bigM3u()) != bigM3u().size())
        return 1;
    sourceFile.close();
    const userlists::ImportResult made = userlists::importPlaylist(bigM3u(), {source, false}, QStringLiteral("channels"));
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
