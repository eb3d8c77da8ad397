// In-process benchmarks (Google Benchmark) of what a user waits for inside a
// running launcher: a category menu popping up, a target being opened, the
// search pop-up's first opening and its search on each keystroke.
//
// The main window is shown and settled first, as it is when a user clicks.
// A pop-up is timed from the start of the button's work (creating the carrier,
// for a first pop-up) until the menu has painted on the X server's expose,
// i.e. until the user can see it.
//
// FirstPopUp/* and FirstSearchOpening/* can only run once per process (the carrier and every font and
// style cache are created then): run each in a fresh process, as bench/run.sh
// does, and take the median over processes.

#include "tests/support/mainwindow.h"
#include "app/frmmain.h"
#include "catalog/menucarrier.h"
#include "catalog/opentarget.h"
#include "catalog/reachable.h"
#include "favourites/habits.h"
#include "widgets/fonts.h"
#include "search/searchindex.h"
#include "search/searchpopup.h"
#include "tests/support/xdghandler.h"

#include "bench/painting.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

support::MainWindow *g_window = nullptr;
XdgHandler *g_handler = nullptr;

// Processes events for `ms` milliseconds.


// Where the category button pops its menu up: the first pixel below the
// button's lower-left corner, in global coordinates.
QPoint popUpPosition(const char *menuName)
{
    for (const catalog::CategoryMenu &category : catalog::categoryMenus()) {
        if (qstrcmp(category.menu, menuName) == 0) {
            if (auto *button = g_window->findChild<QWidget *>(QLatin1String(category.button)))
                return g_window->mapToGlobal(QPoint(button->x(), button->y() + button->height()));
        }
    }
    return g_window->mapToGlobal(QPoint(0, g_window->height()));
}

struct PopUpTimes {
    Clock::time_point popupReturned;
    Clock::time_point painted;
    bool ok = false;
};

// Pops the menu up and processes events until its first paint has been done
// (painting waits for the server's Expose) and flushed.
PopUpTimes popUpUntilPainted(QMenu *menu, QPoint position)
{
    bench::PaintWatch watch;
    menu->installEventFilter(&watch);
    PopUpTimes times;
    menu->popup(position);
    times.popupReturned = Clock::now();
    QDeadlineTimer deadline(5000);
    while (!watch.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    times.painted = Clock::now();
    times.ok = watch.painted;
    menu->removeEventFilter(&watch);
    return times;
}

void hideMenu(QMenu *menu)
{
    menu->hide();
    bench::settle(20);
}

// -- The first pop-up: carrier creation with all its menus, popup, paint ------

// Creates the carrier, pops the menu up and times both until painted; on a
// fault marks the run skipped and returns nullptr.
QMenu *timeCreationAndPopUp(benchmark::State &state, const QString &carrier, const char *menuName, QPoint position)
{
    const Clock::time_point start = Clock::now();
    catalog::MenuCarrier *instance = catalog::MenuCarrier::instance(g_window->directory, carrier);
    QMenu *menu = instance ? instance->menu(QLatin1String(menuName)) : nullptr;
    const Clock::time_point created = Clock::now();
    if (!menu) {
        state.SkipWithError("no such carrier or menu");
        return nullptr;
    }
    const PopUpTimes times = popUpUntilPainted(menu, position);
    if (!times.ok) {
        state.SkipWithError("the menu did not paint within 5 s");
        return nullptr;
    }
    state.SetIterationTime(seconds(times.painted - start));
    state.counters["create_ms"] = millis(created - start);
    state.counters["popup_call_ms"] = millis(times.popupReturned - created);
    state.counters["until_painted_ms"] = millis(times.painted - times.popupReturned);
    return menu;
}

void FirstPopUp(benchmark::State &state, const char *carrierName, const char *menuName)
{
    const QString carrier = QLatin1String(carrierName);
    const QPoint position = popUpPosition(menuName);
    for (auto _ : state) {
        if (catalog::MenuCarrier::existing(carrier) != nullptr) {
            state.SkipWithError("the carrier exists already: run each first pop-up in a fresh process");
            break;
        }
        QMenu *menu = timeCreationAndPopUp(state, carrier, menuName, position);
        if (!menu)
            break;
        state.counters["entries"] = double(menu->actions().size());
        hideMenu(menu);
    }
}
BENCHMARK_CAPTURE(FirstPopUp, Form1/huayumovie, "Form1", "huayumovie")
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstPopUp, Form3/lianxuform30, "Form3", "lianxuform30")
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// -- A repeated pop-up of a menu already shown once ---------------------------

void RepeatedPopUp(benchmark::State &state, const char *carrierName, const char *menuName)
{
    catalog::MenuCarrier *instance = catalog::MenuCarrier::instance(g_window->directory, QLatin1String(carrierName));
    QMenu *menu = instance ? instance->menu(QLatin1String(menuName)) : nullptr;
    if (!menu) {
        state.SkipWithError("no such carrier or menu");
        return;
    }
    const QPoint position = popUpPosition(menuName);
    // Shown once before, as a repeated pop-up is.
    popUpUntilPainted(menu, position);
    hideMenu(menu);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const PopUpTimes times = popUpUntilPainted(menu, position);
        if (!times.ok) {
            state.SkipWithError("the menu did not paint within 5 s");
            break;
        }
        state.SetIterationTime(seconds(times.painted - start));
        hideMenu(menu);
    }
}
BENCHMARK_CAPTURE(RepeatedPopUp, Form1/huayumovie, "Form1", "huayumovie")
    ->Iterations(1)->Repetitions(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RepeatedPopUp, Form3/lianxuform30, "Form3", "lianxuform30")
    ->Iterations(1)->Repetitions(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// -- A carrier created anew in a warm process (no first-use font or style
//    costs): how much of the first pop-up is the eager carrier itself ---------

void NewCarrierPopUp(benchmark::State &state, const char *carrierName, const char *menuName)
{
    const QString carrier = QLatin1String(carrierName);
    const QPoint position = popUpPosition(menuName);
    for (auto _ : state) {
        delete catalog::MenuCarrier::existing(carrier);
        QMenu *menu = timeCreationAndPopUp(state, carrier, menuName, position);
        if (!menu)
            break;
        hideMenu(menu);
    }
}
BENCHMARK_CAPTURE(NewCarrierPopUp, Form1/huayumovie, "Form1", "huayumovie")
    ->Iterations(1)->Repetitions(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NewCarrierPopUp, Form3/lianxuform30, "Form3", "lianxuform30")
    ->Iterations(1)->Repetitions(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// -- Search: the first opening of the pop-up, and one keystroke's search -------

// The user's favourites and recent opens as a long-time user has them: the
// file the empty pop-up reads on its first opening.
void writeHabitsFile()
{
    favourites::HabitsData data;
    data.favourites = {QStringLiteral("movi213a"), QStringLiteral("movi104"), QStringLiteral("movi305a"),
                       QStringLiteral("nettvtv1"), QStringLiteral("oumei001")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const catalog::ReachableEntry &entry : catalog::reachableEntries(catalog::Catalog::builtIn())) {
        if (entry.opensTarget() && int(data.recent.size()) < favourites::Habits::kRecentKept)
            data.recent.push_back({entry.entry->name, now.addSecs(-3600 * qint64(data.recent.size()))});
    }
    favourites::writeHabits(favourites::Habits::filePath(), favourites::habitsToJson(data));
}

// From a letter typed in the main window (the index and the pop-up built
// then), or from Ctrl+F with nothing typed (the favourites and recent opens
// read then), until the pop-up has painted.
void FirstSearchOpening(benchmark::State &state, bool empty)
{
    if (empty)
        writeHabitsFile();
    for (auto _ : state) {
        if (g_window->findChild<search::SearchPopup *>()) {
            state.SkipWithError("the pop-up exists already: run the first opening in a fresh process");
            break;
        }
        const Clock::time_point start = Clock::now();
        QKeyEvent typed = empty ? QKeyEvent(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier)
                                : QKeyEvent(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier, QStringLiteral("j"));
        QCoreApplication::sendEvent(g_window, &typed);
        const Clock::time_point opened = Clock::now();
        auto *popup = g_window->findChild<search::SearchPopup *>();
        if (!popup || !popup->isVisible()) {
            state.SkipWithError("typing opened no pop-up");
            break;
        }
        bench::PaintWatch watch;
        popup->installEventFilter(&watch);
        QDeadlineTimer deadline(5000);
        while (!watch.painted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!watch.painted) {
            state.SkipWithError("the pop-up did not paint within 5 s");
            break;
        }
        const Clock::time_point painted = Clock::now();
        state.SetIterationTime(seconds(painted - start));
        state.counters["open_call_ms"] = millis(opened - start);
        state.counters["until_painted_ms"] = millis(painted - opened);
        popup->removeEventFilter(&watch);
        popup->close();
        bench::settle(20);
    }
}
BENCHMARK_CAPTURE(FirstSearchOpening, typed, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstSearchOpening, empty, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each iteration is one keystroke: the search for the query typed so far,
// the prefixes of the whole query in turn.
void SearchKeystroke(benchmark::State &state, const char *typed)
{
    const search::SearchIndex index(catalog::Catalog::builtIn());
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
BENCHMARK_CAPTURE(SearchKeystroke, pinyin, "jingwumen 20")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchKeystroke, initials, "zydst")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchKeystroke, chinese, "精武门 20")->Unit(benchmark::kMicrosecond);

// One keystroke at the end of a pasted query of 3,000 words.
void SearchPastedQuery(benchmark::State &state)
{
    const search::SearchIndex index(catalog::Catalog::builtIn());
    QStringList words;
    for (int i = 0; i < 3000; ++i)
        words << QStringLiteral("jingwu%1").arg(i);
    const QString query = words.join(QLatin1Char(' '));
    for (auto _ : state)
        benchmark::DoNotOptimize(index.find(query));
}
BENCHMARK(SearchPastedQuery)->Unit(benchmark::kMicrosecond);

// -- Opening a target: the call returning, and the handler starting ----------
//
// Through each path: GIO in process (a UTF-8 locale, as the benchmark runs)
// and xdg-open (zh_CN.GBK, from the folder KESMIRA_BENCH_LOCPATH names; the
// locale is switched for the benchmark's run only).

int startedCount()
{
    return g_handler->startedCount();
}

// Switches the process, and the children it starts, to `locale` for its
// lifetime; an empty name keeps the locale as it is.
class LocaleSwitch {
public:
    explicit LocaleSwitch(const char *locale)
    {
        if (*locale == '\0')
            return;
        m_saved = setlocale(LC_ALL, nullptr);
        m_savedLocPath = qgetenv("LOCPATH");
        m_savedLcAll = qgetenv("LC_ALL");
        const QByteArray folder = qgetenv("KESMIRA_BENCH_LOCPATH");
        if (!folder.isEmpty())
            qputenv("LOCPATH", folder);
        qputenv("LC_ALL", locale);
        m_ok = setlocale(LC_ALL, locale) != nullptr;
    }
    ~LocaleSwitch()
    {
        if (m_saved.isEmpty())
            return;
        setlocale(LC_ALL, m_saved.constData());
        restore("LOCPATH", m_savedLocPath);
        restore("LC_ALL", m_savedLcAll);
    }
    bool ok() const { return m_ok; }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QByteArray m_saved;
    QByteArray m_savedLocPath;
    QByteArray m_savedLcAll;
    bool m_ok = true;
};

void OpenTarget(benchmark::State &state, const char *locale)
{
    if (!g_handler) {
        state.SkipWithError("no temporary XDG home");
        return;
    }
    LocaleSwitch switched(locale);
    if (!switched.ok()) {
        state.SkipWithError("the locale is not available: set KESMIRA_BENCH_LOCPATH to a folder localedef made");
        return;
    }
    const QString target = FrmMain::quickPlayTarget();
    double handlerTotalMs = 0;
    int handled = 0;
    for (auto _ : state) {
        const int before = startedCount();
        const Clock::time_point start = Clock::now();
        catalog::openTarget(target);
        const Clock::time_point returned = Clock::now();
        state.SetIterationTime(seconds(returned - start));
        // Untimed: the opener and its handler finish before the next call,
        // so they never compete with it for the CPU. The handler's start is
        // the first thing its shell does.
        QDeadlineTimer deadline(10000);
        while (startedCount() <= before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (startedCount() > before) {
            handlerTotalMs += millis(Clock::now() - start);
            ++handled;
        }
        g_handler->waitForTargets(before + 1, 10000);
        bench::settle(20);
    }
    state.counters["handler_reached"] = double(handled);
    if (handled > 0)
        state.counters["until_handler_ms"] = handlerTotalMs / handled;
}
BENCHMARK_CAPTURE(OpenTarget, gio, "")
    ->Iterations(1)->Repetitions(21)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenTarget, xdg-open, "zh_CN.GBK")
    ->Iterations(1)->Repetitions(21)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QApplication application(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    widgets::installFontSubstitutes();

    // A handler in a temporary XDG home that only records what it is given.
    XdgHandler handler;
    if (handler.isValid())
        g_handler = &handler;
    else
        std::fprintf(stderr, "popup bench: cannot set up the temporary XDG home\n");

    // Out of the way of the menus, so no entry is hovered.
    QCursor::setPos(0, 0);
    auto window = std::make_unique<support::MainWindow>();
    g_window = window.get();
    window->show();
    QDeadlineTimer deadline(10000);
    while ((!window->windowHandle() || !window->windowHandle()->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The window painted and idle, as when a user reaches for a button.
    bench::settle(300);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window = nullptr;
    return 0;
}
