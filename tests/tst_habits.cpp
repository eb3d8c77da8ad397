/*
 * Drives the stored favourites and recent opens through real files in a temporary home folder.
 * Each test begins with an empty data folder and a newly built set of objects; most then change or
 * plant the file, build the objects again where a restart matters, and compare the lists, the
 * folder's content and the messages collected. Changes are written with a delay, so a test that
 * looks at the disk either lets the event loop run or calls flush() first. The later tests call
 * the file writer, the date wording and the episode lookup directly, without the kept objects.
 */
#include "app/problemwords.h"
#include "catalog/catalog.h"
#include "favourites/habits.h"
#include "settings/usersettings.h"
#include "tests/support/kept.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <sys/stat.h>

// The user's favourites and recent opens as kept on disk: what each state of
// the file gives, that a damaged one is set aside and told once, that
// changes reach the disk later and whole, and what cannot be written.
class TestHabits : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Made anew as a start of the program makes them.
    std::unique_ptr<support::Kept> m_kept;
    // What the window would tell, in its words.
    QStringList m_told;

    // Ask for this anew after reload(): the object behind the reference is destroyed there.
    favourites::Habits &habits() { return m_kept->habits; }
    static QString path() { return favourites::Habits::filePath(); }

    // Returns void because QVERIFY leaves the function with a bare return when it fails.
    static void write(const QByteArray &content)
    {
        // init() has removed the folder, and QFile creates files but not the folders above them.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // The pattern needs a dot after "json", so the live habits.json is not counted. A folder that
    // does not exist gives an empty list.
    static QStringList keptAside()
    {
        return QDir(QFileInfo(path()).absolutePath())
            .entryList({QStringLiteral("habits.json.*")}, QDir::Files, QDir::Name);
    }

    // A missing or unparsable file gives an empty object, in which every lookup yields an empty
    // array or zero.
    static QJsonObject written()
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Reads the file again as a new start would, with what it told the user.
    void reload()
    {
        // The old objects go before the new ones are built, like one run ending before the next
        // starts. Assigning alone would have both alive at once.
        m_kept.reset();
        m_kept = std::make_unique<support::Kept>();
        // Connected before the first read, since reading is what reports a damaged file.
        connect(&m_kept->directory, &catalog::Directory::problem, this,
                [this](const catalog::Problem &problem) { m_told.append(problemText(problem)); });
        habits().favourites();  // the first use reads the file
        // Delivers anything still queued, so m_told is complete when this returns.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Keeps the settings these tests switch out of the user's own configuration. Nothing
        // changes it later, so once for the run is enough.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }

    void init()
    {
        // Set before every test, not once, because unwritableFolder() points it elsewhere.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        QDir(m_home.filePath(QStringLiteral("data"))).removeRecursively();
        settings::reloadForTesting();
        reload();
        // Cleared last, so that a test counts only the messages it causes itself.
        m_told.clear();
    }

    void readsWhatIsThere_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("favourites");
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QString>("setAsideAs");  // empty: the file stays
        // Also the base of the oversized row below, which adds nothing but spaces to it.
        const QByteArray good = R"({"format": 1, "favourites": ["movi104", "movi213a"],
            "recent": [{"name": "movi213a", "opened": "2026-12-14T03:00:00Z"}]})";
        QTest::newRow("as written") << good << QStringList{"movi104", "movi213a"} << QStringList{"movi213a"} << QString();
        // A list may be shorter for a day, or not read yet: what the user
        // kept stays kept, shown once it is there again.
        QTest::newRow("names nothing holds now are kept")
            << QByteArray(R"({"format": 1, "favourites": ["list:Hz3a9c:Q0b_7e", "movi104"],
                   "recent": [{"name": "gone2", "opened": "2026-12-14T03:00:00Z"}]})")
            << QStringList{"list:Hz3a9c:Q0b_7e", "movi104"} << QStringList{"gone2"} << QString();
        // A repeated name is tidied away in memory; it does not make the file damaged.
        QTest::newRow("a name twice counts once")
            << QByteArray(R"({"format": 1, "favourites": ["movi104", "movi104"]})") << QStringList{"movi104"}
            << QStringList() << QString();
        // Cut off inside the array, as a half-written file would be.
        QTest::newRow("not JSON") << QByteArray("{\"format\": 1, \"favourites\": [") << QStringList() << QStringList()
                                  << QStringLiteral("damaged");
        // The length is given because the first byte is NUL: without it the array would end there
        // and be empty. The 12 counts the literal's 11 characters and its closing NUL.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12) << QStringList() << QStringList()
                                << QStringLiteral("damaged");
        // Valid JSON, but with a string where the list belongs.
        QTest::newRow("wrong shape") << QByteArray(R"({"format": 1, "favourites": "movi104"})") << QStringList()
                                     << QStringList() << QStringLiteral("damaged");
        // One incomplete entry is enough to set the whole file aside.
        QTest::newRow("a recent open without its time")
            << QByteArray(R"({"format": 1, "recent": [{"name": "movi104"}]})") << QStringList() << QStringList()
            << QStringLiteral("damaged");
        // Refused even though this program could read its fields, and named "newer" so that it can
        // be told from a damaged one.
        QTest::newRow("a later program's format")
            << QByteArray(R"({"format": 2, "favourites": ["movi104"]})") << QStringList() << QStringList()
            << QStringLiteral("newer");
        // Trailing spaces are legal JSON, so the 2 MiB of them leave size as the only ground for
        // refusal.
        QTest::newRow("larger than any such file")
            << good + QByteArray(2 * 1024 * 1024, ' ') << QStringList() << QStringList() << QStringLiteral("damaged");
    }

    void readsWhatIsThere()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, favourites);
        QFETCH(QStringList, recent);
        QFETCH(QString, setAsideAs);
        write(content);
        reload();
        QCOMPARE(habits().favourites(), favourites);
        QStringList recentNames;
        for (const favourites::RecentOpen &open : habits().recent())
            recentNames.append(open.name);
        QCOMPARE(recentNames, recent);
        if (setAsideAs.isEmpty()) {
            QVERIFY(keptAside().isEmpty());
            QVERIFY(m_told.isEmpty());
            return;
        }
        // Kept whole under another name, and the user told once.
        QCOMPARE(keptAside().size(), 1);
        // For "damaged" the name must begin with "habits.json.damaged-"; what follows the dash is
        // left open.
        QVERIFY2(keptAside().constFirst().startsWith(QStringLiteral("habits.json.") + setAsideAs + QLatin1Char('-')),
                 qPrintable(keptAside().constFirst()));
        QFile aside(QFileInfo(path()).absolutePath() + QLatin1Char('/') + keptAside().constFirst());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);
        QCOMPARE(m_told.size(), 1);
        // The message has to name the file, so that the user can find it.
        QVERIFY2(m_told.constFirst().contains(keptAside().constFirst()), qPrintable(m_told.constFirst()));

        // The next change starts a new file; nothing more is said.
        habits().setFavourite(QStringLiteral("movi104"), true);
        habits().flush();
        QCoreApplication::processEvents();
        // Exactly one name: the new file starts from empty lists and takes nothing from the one
        // set aside.
        QCOMPARE(written().value(QLatin1String("favourites")).toArray(), QJsonArray{"movi104"});
        QCOMPARE(m_told.size(), 1);
    }

    // A click adds no write: the file appears a moment later, or at exit.
    void writesLaterAndWhole()
    {
        habits().recordOpened(QStringLiteral("movi104"));
        habits().setFavourite(QStringLiteral("movi213a"), true);
        // No event loop has run since the two changes, so a delayed write cannot have happened
        // yet.
        QVERIFY(!QFileInfo::exists(path()));
        // Waiting here runs the event loop, which lets the delayed write come due.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path()), 5000);
        const QJsonObject kept = written();
        QCOMPARE(kept.value(QLatin1String("format")).toInt(), 1);
        QCOMPARE(kept.value(QLatin1String("favourites")).toArray(), QJsonArray{"movi213a"});
        QCOMPARE(kept.value(QLatin1String("recent")).toArray().at(0).toObject().value(QLatin1String("name")),
                 QJsonValue(QStringLiteral("movi104")));
        // Only the file itself: no temporary file is left beside it.
        QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList{"habits.json"});

        habits().setFavourite(QStringLiteral("movi104"), true);
        habits().flush();
        // Read straight after flush(), with no waiting. A new favourite goes to the end of the
        // list.
        QCOMPARE(written().value(QLatin1String("favourites")).toArray(), (QJsonArray{"movi213a", "movi104"}));
    }

    void recentKeepsTheLatestOnceEach()
    {
        QStringList opened;
        for (const favourites::RecentOpen &open : habits().recent())
            opened.append(open.name);
        QVERIFY(opened.isEmpty());
        // 25 different entries, then the first again.
        QStringList names;
        // Takes the first 25 streams in catalogue order, from the third level of the menus.
        for (const catalog::Carrier &carrier : catalog::Catalog::builtIn().carriers())
            for (const catalog::Entry &menu : carrier.menus)
                for (const catalog::Entry &entry : menu.children)
                    for (const catalog::Entry &leaf : entry.children)
                        if (leaf.action == catalog::ActionKind::Stream && names.size() < 25)
                            names.append(leaf.name);
        // The index sums below rely on exactly 25 names.
        QCOMPARE(names.size(), 25);
        for (const QString &name : names)
            habits().recordOpened(name);
        habits().recordOpened(names.constFirst());
        QCOMPARE(int(habits().recent().size()), favourites::Habits::kRecentKept);
        QCOMPARE(habits().recent().front().name, names.constFirst());
        QCOMPARE(habits().recent().at(1).name, names.constLast());
        // The list runs newest first: names 0, 24, 23 and so on, so position p from 1 up holds
        // name 25 - p. The last position is kRecentKept - 1, hence this index; a limit of 20 would
        // give name 6.
        QCOMPARE(habits().recent().back().name, names.at(25 - favourites::Habits::kRecentKept + 1));

        // "记录最近打开" off: nothing more is added.
        settings::setRecordRecentOpens(false);
        habits().recordOpened(names.at(2));
        // Switched back before the comparison, which would leave the function if it failed.
        settings::setRecordRecentOpens(true);
        QCOMPARE(habits().recent().front().name, names.constFirst());

        habits().clearRecent();
        habits().flush();
        QVERIFY(written().value(QLatin1String("recent")).toArray().isEmpty());
    }

    void movingFavourites()
    {
        for (const char *name : {"movi104", "movi213a", "movi305a"})
            habits().setFavourite(QLatin1String(name), true);
        // The number is an offset, not a target position: +1 swaps movi104 with movi213a behind
        // it.
        habits().moveFavourite(QStringLiteral("movi104"), 1);
        QCOMPARE(habits().favourites(), (QStringList{"movi213a", "movi104", "movi305a"}));
        habits().moveFavourite(QStringLiteral("movi213a"), -1);  // already first
        habits().moveFavourite(QStringLiteral("movi305a"), 1);   // already last
        QCOMPARE(habits().favourites(), (QStringList{"movi213a", "movi104", "movi305a"}));
        // An unknown name cannot be added, although one already in the file is kept when read.
        habits().setFavourite(QStringLiteral("no-such-entry"), true);
        QCOMPARE(habits().favourites().size(), 3);
    }

    // A data folder that cannot be written: the lists hold for this run,
    // and the user is told why once.
    void unwritableFolder()
    {
        // Not even root can make folders here.
        qputenv("XDG_DATA_HOME", "/proc/self/kesmira-no-such-folder");
        // The objects are built again so that they start with the new folder.
        reload();
        habits().setFavourite(QStringLiteral("movi104"), true);
        habits().flush();
        QTRY_COMPARE(m_told.size(), 1);
        QVERIFY2(m_told.constFirst().contains(QStringLiteral("只保留到退出")), qPrintable(m_told.constFirst()));
        QCOMPARE(habits().favourites(), QStringList{"movi104"});
        // A second failed write must keep the entry in memory and add no message.
        habits().recordOpened(QStringLiteral("movi213a"));
        habits().flush();
        QCoreApplication::processEvents();
        QCOMPARE(m_told.size(), 1);
        QCOMPARE(habits().recent().front().name, QStringLiteral("movi213a"));
    }

    // A FIFO where the file should be is neither read (it would block) nor
    // replaced.
    void notARegularFile()
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QCOMPARE(mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        reload();
        QCOMPARE(m_told.size(), 1);
        habits().setFavourite(QStringLiteral("movi104"), true);
        habits().flush();
        // Examined after flush(): a write that renamed a new file into place would have left a
        // regular file here.
        QFileInfo fifo(path());
        QVERIFY(fifo.exists() && !fifo.isFile());
        QCOMPARE(habits().favourites(), QStringList{"movi104"});
    }

    // Two launchers writing at once: a reader only ever finds one whole file
    // or the other.
    void concurrentWritersNeverTear()
    {
        favourites::HabitsData first, second;
        // The two lists differ in name and length, so a cut or mixed file equals neither. The
        // repeats do no harm, as the bytes are compared and never parsed.
        first.favourites = QStringList(200, QStringLiteral("movi104"));
        second.favourites = QStringList(300, QStringLiteral("movi213a"));
        const QByteArray a = favourites::habitsToJson(first), b = favourites::habitsToJson(second);
        // The result is false on success. Writing once first gives the reader a file from its
        // first pass.
        QVERIFY(!favourites::writeHabits(path(), a));
        std::atomic<bool> stop = false;
        const auto writer = [&](const QByteArray &json) {
            while (!stop)
                favourites::writeHabits(path(), json);
        };
        std::thread one(writer, a), two(writer, b);
        int torn = 0;
        for (int i = 0; i < 300; ++i) {
            QFile file(path());
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray seen = file.readAll();
                // Adds 1 when the content matches neither version.
                torn += seen != a && seen != b;
            }
        }
        // Both threads are stopped and joined before the comparison. A failing QCOMPARE returns at
        // once, and destroying a thread that is still joinable ends the program.
        stop = true;
        one.join();
        two.join();
        QCOMPARE(torn, 0);
    }

    void describeWhen_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("shown");
        const QDateTime now(QDate(2026, 12, 14), QTime(21, 30));
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 14), QTime(20, 15)) << QStringLiteral("今天 20:15");
        QTest::newRow("just after midnight") << QDateTime(QDate(2026, 12, 14), QTime(0, 5)) << QStringLiteral("今天 00:05");
        // Only 21 hours and 31 minutes before "now", yet yesterday: the calendar day decides, not
        // the time elapsed.
        QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 13), QTime(23, 59)) << QStringLiteral("昨天");
        QTest::newRow("this year") << QDateTime(QDate(2026, 12, 3), QTime(8, 0)) << QStringLiteral("12月3日");
        // Less than a year back, but in another calendar year, so the year is shown.
        QTest::newRow("last year") << QDateTime(QDate(2025, 12, 31), QTime(8, 0)) << QStringLiteral("2025年12月31日");
    }

    void describeWhen()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, shown);
        const QDateTime now(QDate(2026, 12, 14), QTime(21, 30));
        // Passed in UTC, like the times in the file, while "now" is local. The day must be taken
        // after conversion: at UTC+8, 00:05 on the 14th is 16:05 on the 13th in UTC.
        QCOMPARE(favourites::describeWhen(when.toUTC(), now), shown);
    }

    void nextEpisode_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("next");  // empty: none
        QTest::newRow("an episode") << QStringLiteral("lianxuf30420") << QStringLiteral("lianxuf30421");
        // A hidden successor ends the search; no later episode is offered in its place.
        QTest::newRow("the next one is hidden") << QStringLiteral("lianxuf30120") << QString();
        QTest::newRow("a film's first address is no episode") << QStringLiteral("movi213a") << QString();
    }

    void nextEpisode()
    {
        QFETCH(QString, entry);
        QFETCH(QString, next);
        const catalog::Catalog &catalog = catalog::Catalog::builtIn();
        // The result of find() is dereferenced unchecked, so each name in the table must exist in
        // the built-in catalogue.
        const catalog::Entry *found = catalog.nextEpisode(*catalog.find(entry));
        QCOMPARE(found ? found->name : QString(), next);
    }
};

// Runs on QCoreApplication, so no display is needed; timers and queued signals still work.
QTEST_GUILESS_MAIN(TestHabits)
#include "tst_habits.moc"
