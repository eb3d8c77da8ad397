/*
 * Keeps favourites and recent opens in memory and saves them from a pool thread. The first call to
 * data() reads the file and creates the writer. A method that changes m_data then calls
 * scheduleWrite(), which emits changed() and starts a timer; when that fires, writeNow() turns
 * m_data into JSON bytes and hands them to HabitsWriter. The pool thread sees only those bytes,
 * and a failed write comes back as a queued call, so m_data and m_writable stay on the object's
 * own thread. flush() cuts the timer short and waits for the disk.
 */
#include "favourites/habits.h"

#include "catalog/catalog.h"
#include "settings/usersettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <mutex>
#include <optional>

namespace favourites {

// Writes the latest snapshot on a pool thread, one write at a time in the
// order given; a newer snapshot given while one is being written replaces
// any still waiting.
class HabitsWriter {
public:
    using Failed = std::function<void(const catalog::Problem &problem)>;

    HabitsWriter(QString path, Failed failed) : m_path(std::move(path)), m_failed(std::move(failed))
    {
        m_pool.setMaxThreadCount(1);
    }

    ~HabitsWriter() { wait(); }

    void write(QByteArray json)
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(json);
        // m_queued means a worker is due or still looping, and it will pick up whatever is in
        // m_pending. With A being written, giving B and then C leaves only C waiting; B never
        // reaches the disk.
        if (!m_queued) {
            m_queued = true;
            m_pool.start([this] { writePending(); });
        }
    }

    // Waits until everything given has been written.
    void wait() { m_pool.waitForDone(); }

private:
    void writePending()
    {
        for (;;) {
            QByteArray json;
            {
                // The empty check and the clearing of m_queued share one lock. Otherwise a
                // snapshot given between them would start no worker and stay unwritten.
                std::lock_guard lock(m_mutex);
                if (!m_pending) {
                    m_queued = false;
                    return;
                }
                // Taken out under the lock but written after it is released, so write() never
                // waits for the disk.
                json = *std::exchange(m_pending, std::nullopt);
            }
            if (const std::optional<catalog::Problem> problem = writeHabits(m_path, json))
                m_failed(*problem);
        }
    }

    const QString m_path;
    const Failed m_failed;
    std::mutex m_mutex;
    std::optional<QByteArray> m_pending;
    bool m_queued = false;
    QThreadPool m_pool;  // last: it ends before what its work uses
};

namespace {

// Changes within this long are written together.
constexpr int kWriteDelayMs = 1500;

}  // namespace

QString Habits::filePath()
{
    // The generic location has no application folder of its own, so the folder is spelled out
    // here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/kesmira/habits.json");
}

Habits::Habits(catalog::Directory &directory, QObject *parent)
    : QObject(parent), m_directory(directory), m_writeTimer(new QTimer(this))
{
    // Each start() begins the delay again: changes at 0, 1 and 2 seconds give one write at 3.5
    // seconds.
    m_writeTimer->setSingleShot(true);
    m_writeTimer->setInterval(kWriteDelayMs);
    connect(m_writeTimer, &QTimer::timeout, this, &Habits::writeNow);
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &Habits::flush);
    connect(&m_directory, &catalog::Directory::entryOpened, this, &Habits::recordOpened);
    connect(&m_directory, &catalog::Directory::entriesForgotten, this, &Habits::forgetNamesStartingWith);
}

Habits::~Habits()
{
    flush();
}

HabitsData &Habits::data()
{
    if (!m_loaded)
        load();
    return m_data;
}

void Habits::load()
{
    m_loaded = true;
    HabitsRead read = readHabits(filePath());
    // Every name is kept, whether or not the directory holds it now: a
    // list may be shorter for a day, or not read yet. What is not there is
    // not shown; only a list removed takes its entries' names away.
    if (int(read.data.recent.size()) > kRecentKept)
        read.data.recent.resize(kRecentKept);
    m_data = std::move(read.data);
    // When false, changes still show and emit changed() but no longer start the timer.
    m_writable = !read.leaveAlone;
    // Failures arrive on the pool thread and are queued to this object's thread. The first one
    // clears m_writable, so later ones are not told again.
    QPointer<Habits> self(this);
    m_writer = std::make_unique<HabitsWriter>(filePath(), [self](const catalog::Problem &problem) {
        QMetaObject::invokeMethod(self, [self, problem] {
            if (self && self->m_writable) {
                self->m_writable = false;
                self->m_directory.tell(problem);
            }
        }, Qt::QueuedConnection);
    });
    if (read.problem) {
        // Told once the window can show it, not while the caller is reading.
        QMetaObject::invokeMethod(this, [this, problem = *read.problem] { m_directory.tell(problem); },
                                  Qt::QueuedConnection);
    }
}

void Habits::setFavourite(const QString &name, bool favourite)
{
    // isFavourite() also loads the data, so m_data can be used directly below. Only adding needs
    // the directory to know the name; a favourite it no longer holds can still be removed.
    if (favourite == isFavourite(name) || (favourite && !m_directory.find(name)))
        return;
    if (favourite)
        m_data.favourites.append(name);
    else
        m_data.favourites.removeAll(name);
    scheduleWrite();
}

void Habits::moveFavourite(const QString &name, int step)
{
    const qsizetype from = data().favourites.indexOf(name);
    const qsizetype to = from + step;
    // An unknown name has index -1. Of three favourites, moving the first up gives -1 and the last
    // down gives 3, and both are ignored.
    if (from < 0 || to < 0 || to >= m_data.favourites.size())
        return;
    m_data.favourites.move(from, to);
    scheduleWrite();
}

void Habits::recordOpened(const QString &name)
{
    if (!settings::recordRecentOpens() || !m_directory.find(name))
        return;
    data();
    // The earlier open of this name goes first, so reopening moves it to the front and does not
    // use up a second place.
    std::erase_if(m_data.recent, [&name](const RecentOpen &open) { return open.name == name; });
    m_data.recent.insert(m_data.recent.begin(), {name, QDateTime::currentDateTimeUtc()});
    if (int(m_data.recent.size()) > kRecentKept)
        m_data.recent.resize(kRecentKept);
    scheduleWrite();
}

void Habits::clearRecent()
{
    if (data().recent.empty())
        return;
    m_data.recent.clear();
    scheduleWrite();
}

void Habits::forgetNamesStartingWith(const QString &prefix)
{
    // An empty prefix matches every name and would clear both lists.
    const auto starts = [&prefix](const QString &name) { return name.startsWith(prefix); };
    data();
    const qsizetype favourites = m_data.favourites.removeIf(starts);
    const auto recentEnd = std::remove_if(m_data.recent.begin(), m_data.recent.end(),
                                          [&starts](const RecentOpen &open) { return starts(open.name); });
    const bool recentChanged = recentEnd != m_data.recent.end();
    m_data.recent.erase(recentEnd, m_data.recent.end());
    if (favourites > 0 || recentChanged)
        scheduleWrite();
}

void Habits::scheduleWrite()
{
    emit changed();
    if (m_writable)
        m_writeTimer->start();
}

void Habits::writeNow()
{
    // flush() comes here with the timer still running; left active, it would write the same data
    // again.
    m_writeTimer->stop();
    if (m_writer)
        m_writer->write(habitsToJson(m_data));
}

void Habits::flush()
{
    // An active timer means a change not yet handed over. It must be handed over before the wait,
    // or the wait would miss it. Without a writer nothing was ever loaded, so there is nothing to
    // save.
    if (m_writeTimer->isActive())
        writeNow();
    if (m_writer)
        m_writer->wait();
}

QString describeWhen(const QDateTime &when, const QDateTime &now)
{
    // Days are compared by local calendar date, not by hours passed: opened at 23:50 and shown at
    // 00:10, an entry is already "昨天". That test precedes the year test, so 31 December seen on 1
    // January is "昨天" too.
    const QDateTime local = when.toLocalTime();
    const QDate day = local.date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("今天 ") + local.toString(QStringLiteral("HH:mm"));
    if (day == today.addDays(-1))
        return QStringLiteral("昨天");
    if (day.year() == today.year())
        return QStringLiteral("%1月%2日").arg(day.month()).arg(day.day());
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

}  // namespace favourites
