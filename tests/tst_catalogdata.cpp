// The catalog compiled into the program, recounted entry by entry: the tree's
// shape and order, the actions, and the anatomy of every stream address.

#include "catalog/catalog.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtTest>

#include <algorithm>

using catalog::ActionKind;
using catalog::Catalog;
using catalog::Entry;

namespace {

// One catalog entry together with what it inherits from its ancestors, so that the tests can loop
// over a flat list instead of walking the tree. The entry pointer refers into Catalog::builtIn()
// and owns nothing.
struct Row {
    const Entry *entry;
    QString carrier;
    QString menu;  // the top-level menu the entry belongs to
    int depth;     // 1 for a top-level menu
    // Unlike entry->hidden this includes the ancestors' flags: mulaiyiIII0a has no flag of its own
    // and is still dark.
    bool dark;     // stored hidden, or below a stored-hidden entry
};

// Appends the entry before it recurses, so a parent comes ahead of its children and storedOrder()
// can compare plain name lists. Carrier and menu pass down unchanged; depth grows by one per
// level.
void collect(const Entry &entry, const QString &carrier, const QString &menu, int depth, bool dark,
             QList<Row> *rows)
{
    // The parameter is a by-value copy, so a hidden entry darkens its own descendants while its
    // siblings still receive the parent's state.
    dark = dark || entry.hidden;
    rows->append({&entry, carrier, menu, depth, dark});
    for (const Entry &child : entry.children)
        collect(child, carrier, menu, depth + 1, dark, rows);
}

// Every entry of both carriers, depth first in stored order.
const QList<Row> &allRows()
{
    // Built once, on the first call, and constant afterwards. streamAddresses() and
    // playlistActions() keep pointers to elements of this list, which hold because it lives until
    // the program ends and is not modified.
    static const QList<Row> rows = [] {
        QList<Row> out;
        for (const catalog::Carrier &carrier : Catalog::builtIn().carriers()) {
            // The walk starts at depth 1 with dark false. The menu's own hidden flag is merged
            // inside collect(), so it needs no handling here.
            for (const Entry &menu : carrier.menus)
                collect(menu, carrier.name, menu.name, 1, false, &out);
        }
        return out;
    }();
    return rows;
}

// Of these two menus lianxumovie is empty, so the two entries that entryFigures() counts below
// never-popped menus, FFF02 and FFF02tz, both come from newgengxin.
bool neverPopped(const QString &menu)
{
    return menu == QLatin1String("newgengxin") || menu == QLatin1String("lianxumovie");
}

// What a user can reach: not hidden, not below a hidden entry, and in a
// menu that some category button pops up.
bool reachable(const Row &row)
{
    // Depth 1 is left out because a top-level menu is what a button pops up, not an item inside
    // one.
    return row.depth > 1 && !row.dark && !neverPopped(row.menu);
}

// scheme "://" [user ":" password "@"] host [":" port] "/" path
struct Address {
    // Stays false when the text does not have the overall shape, when the port is not a number or
    // when the host is empty. The other fields may then be only partly filled, so check this one
    // first.
    bool valid = false;
    QString scheme;
    QString userInfo;
    QString host;
    // -1 means that the address names no port; the callers test for values below or from 0.
    int port = -1;
    QString path;         // from the first "/" after the authority
    QString lastSegment;  // after the path's last "/"
    QString fileType;     // ".rmvb" etc., empty for none
    QString afterType;    // text following the file type in the last segment
    bool ipv4 = false;
    bool nonAscii = false;
};

// Takes the address apart from the outside in: first scheme, authority and path, then user and
// password, then the port, and what remains of the authority is the host. For the authority
// "u:p@h:554" this gives userInfo "u:p", port 554 and host "h".
Address parseAddress(const QString &text)
{
    // The scheme must be lower case, the authority must not be empty, and a path is required, if
    // only "/". As the authority stops at the first slash, an "@" or ":" further on stays in the
    // path.
    static const QRegularExpression shape(QStringLiteral("^([a-z]+)://([^/]+)(/.*)$"));
    // The file type is the last ".ext" of the last path segment whose
    // extension is a known media or playlist type and is not followed by
    // another ASCII letter or digit (".rm" is not found inside ".rmvb").
    // Text may follow it: one address carries the film's title after it.
    static const QRegularExpression fileType(
        QStringLiteral("\\.(rmvb|rm|ram|smi|wmv|asf|asx)(?![A-Za-z0-9])"),
        QRegularExpression::CaseInsensitiveOption);
    // Checks the form only: four groups of one to three digits. A group such as 999 still counts
    // as IPv4 here; reservedHost() limits the last number itself.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));

    Address a;
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return a;
    a.scheme = m.captured(1);
    QString authority = m.captured(2);
    a.path = m.captured(3);
    // User and password have to come off before the port is looked for, or the colon between them
    // would be taken for the one before the port. Splitting at the last "@" leaves an earlier one
    // in userInfo.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        a.userInfo = authority.left(at);
        authority = authority.mid(at + 1);
    }
    // The first colon counts, so a host that itself contains colons leaves text that is no number
    // and makes the address invalid. So does a colon with nothing after it.
    const qsizetype colon = authority.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        // toInt() returns 0 on failure, so after a bad port this field reads 0 and not -1. The
        // early return leaves valid false and the host empty.
        a.port = authority.mid(colon + 1).toInt(&ok);
        if (!ok)
            return a;
        authority.truncate(colon);
    }
    a.host = authority;
    a.ipv4 = dotted.match(a.host).hasMatch();
    // The shape guarantees a slash at the start of the path, so the search succeeds. A path that
    // ends in a slash gives an empty last segment, and with it no file type.
    a.lastSegment = a.path.mid(a.path.lastIndexOf(QLatin1Char('/')) + 1);
    QRegularExpressionMatch last;
    // Each match overwrites the one before, so the last one wins: "a.rm.wmv" matches ".rm" first
    // and ends with ".wmv". Folder names are not searched, as only the last segment is passed in.
    for (auto it = fileType.globalMatch(a.lastSegment); it.hasNext();)
        last = it.next();
    if (last.hasMatch()) {
        // Lower case puts ".RM" and ".rm" into the same row of the scheme and type table. The
        // length stays the same, which partsDifferInTheirLastSegment() needs when it cuts the type
        // off.
        a.fileType = last.captured(0).toLower();
        // The match ran on lastSegment, so its end is an offset into that same string. In "b.rm"
        // the end is 4, the size of the text, and nothing is left over.
        a.afterType = a.lastSegment.mid(last.capturedEnd(0));
    }
    // Non-ASCII: any character above U+007F (Chinese and full-width alike).
    a.nonAscii = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x7F; });
    // The shape only asks for a non-empty authority. "u:p@" and ":554" satisfy that and still
    // leave no host once their parts are removed.
    a.valid = !a.host.isEmpty();
    return a;
}

// Documentation hosts only: names under ".example" and the three TEST-NET
// ranges.
bool reservedHost(const QString &host)
{
    // The pattern fixes the first three numbers of a range and captures the fourth, which is
    // checked as a number because a pattern of one to three digits also lets 256 to 999 through.
    static const QRegularExpression testNet(
        QStringLiteral("^(192\\.0\\.2|198\\.51\\.100|203\\.0\\.113)\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch m = testNet.match(host);
    if (m.hasMatch())
        return m.captured(2).toInt() <= 255;
    // ".example" is 8 characters long, so the size test asks for at least one character in front
    // of it. The comparison is case-sensitive.
    return host.endsWith(QLatin1String(".example")) && host.size() > 8;
}

// Catalog entries outside the help menu that open a stream address.
QList<QPair<const Row *, Address>> streamAddresses()
{
    // Addresses that do not parse are kept with valid false, so that addressFigures() can count
    // them apart from the well-formed ones. The list is built anew on each call.
    QList<QPair<const Row *, Address>> out;
    // The loop variable has to be a reference: its address is stored, and a copy would be gone
    // after the pass.
    for (const Row &row : allRows()) {
        if (row.entry->action == ActionKind::Stream && row.menu != QLatin1String("helpmovie"))
            out.append({&row, parseAddress(row.entry->target)});
    }
    return out;
}

// Takes a copy, so the caller's list keeps its order. Used where a test is about which names occur
// and not in what order, for example with lists taken from a QSet, whose order is unspecified.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Empty parts are dropped, so the space at the end of one string literal and the start of the next
// does no harm. Without a space at a line break in a list, two names would fuse into one. UTF-8
// decoding is needed for the Chinese captions.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// KESMIRA_SOURCE_DIR has to be defined by the build as a string literal, since it is joined with
// the path at compile time. The playlists are therefore read from the source tree when the test
// runs.
const QString kProgramFolderPlaylists = QStringLiteral(KESMIRA_SOURCE_DIR "/assets/program-folder/re_/");

}  // namespace

// Qt Test calls the private slots in the order declared. A slot named like a test plus "_data"
// fills a table, and the test then runs once per row. The tests share only the constant list from
// allRows(), so each can also run alone. In many tables the row's tag is the entry, menu or figure
// to look up, so it must be spelled exactly.
class TestCatalogData : public QObject {
    Q_OBJECT

private slots:
    void loadsAsOneTree();
    void entryFigures_data();
    void entryFigures();
    void topLevelMenus_data();
    void topLevelMenus();
    void storedOrder_data();
    void storedOrder();
    void namesAndNesting();
    void storedHiddenFlags();
    void captions_data();
    void captions();
    void episodeRunsFollowTheirNames();
    void actions_data();
    void actions();
    void onlyHelpEntriesRunHelpCommands();
    void schemeAndFileType_data();
    void schemeAndFileType();
    void addressFigures_data();
    void addressFigures();
    void portsByScheme();
    void credentials();
    void pathOddities_data();
    void pathOddities();
    void partsDifferInTheirLastSegment();
    void sharedTargets();
    void playlistActions_data();
    void playlistActions();
    void playlistFilesAreShipped();
};

void TestCatalogData::loadsAsOneTree()
{
    const Catalog &catalog = Catalog::builtIn();
    QCOMPARE(int(catalog.carriers().size()), 2);
    QVERIFY(catalog.carrier(QStringLiteral("Form1")));
    QVERIFY(catalog.carrier(QStringLiteral("Form3")));
    // An entry of the second carrier that lies below a top-level menu, so finding it shows that
    // the lookup covers both carriers and goes below the first level.
    const Entry *deep = catalog.find(QStringLiteral("lianxuf30140"));
    QVERIFY(deep);
    QCOMPARE(deep->caption, QStringLiteral("第40集"));
}

// The figures depend on each other: 254 + 138 = 392 entries, less 9 + 2 top-level menus leaves
// 381, and 320 + 59 + 2 = 381 again. The 59 are the 55 flagged entries and the 4 below them
// without a flag. Adding or hiding an entry therefore changes several rows at once.
void TestCatalogData::entryFigures_data()
{
    QTest::addColumn<int>("expected");
    QTest::newRow("entries") << 392;
    QTest::newRow("entries of Form1") << 254;
    QTest::newRow("entries of Form3") << 138;
    QTest::newRow("top-level menus of Form1") << 9;
    QTest::newRow("top-level menus of Form3") << 2;
    QTest::newRow("below top-level menus") << 381;
    QTest::newRow("displayable") << 320;
    QTest::newRow("hidden or below a hidden entry") << 59;
    QTest::newRow("below never-popped menus") << 2;
    QTest::newRow("stored hidden") << 55;
    QTest::newRow("stream actions") << 259;
    QTest::newRow("playlist actions") << 23;
    QTest::newRow("help commands") << 11;
}

void TestCatalogData::entryFigures()
{
    QFETCH(int, expected);
    // The keys are the row tags of entryFigures_data(), letter for letter. All figures are counted
    // again for each row, and then the one named by the tag is compared.
    QMap<QString, int> figure;
    for (const Row &row : allRows()) {
        ++figure[QStringLiteral("entries")];
        ++figure[QStringLiteral("entries of ") + row.carrier];
        // Top-level menus add nothing to the figures further down, which are about the entries
        // below them. That none of these menus is hidden or has an action is checked by
        // topLevelMenus().
        if (row.depth == 1) {
            ++figure[QStringLiteral("top-level menus of ") + row.carrier];
            continue;
        }
        ++figure[QStringLiteral("below top-level menus")];
        // The order makes the three groups exclusive: a hidden entry in a never-popped menu would
        // count as hidden only, so the groups add up to all entries below the top level.
        if (row.dark)
            ++figure[QStringLiteral("hidden or below a hidden entry")];
        else if (neverPopped(row.menu))
            ++figure[QStringLiteral("below never-popped menus")];
        else
            ++figure[QStringLiteral("displayable")];
        // Kept apart from the chain above because it overlaps with the first group: a flagged
        // entry counts in both figures.
        if (row.entry->hidden)
            ++figure[QStringLiteral("stored hidden")];
        switch (row.entry->action) {
        case ActionKind::Stream: ++figure[QStringLiteral("stream actions")]; break;
        case ActionKind::Playlist: ++figure[QStringLiteral("playlist actions")]; break;
        case ActionKind::Help: ++figure[QStringLiteral("help commands")]; break;
        case ActionKind::LocalFile: ++figure[QStringLiteral("local files")]; break;
        case ActionKind::Sources: ++figure[QStringLiteral("channels")]; break;
        case ActionKind::None: break;
        }
    }
    // value() gives 0 for a key that was never counted, so a tag that differs from its key fails
    // as 0 against the expected number.
    QCOMPARE(figure.value(QString::fromUtf8(QTest::currentDataTag())), expected);
}

// Names and captions are matched by position, so a menu that is added or moved has to change place
// in both lists.
void TestCatalogData::topLevelMenus_data()
{
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("Form1") << QStringLiteral("Form1")
                           << words("newgengxin huayumovie oumeimovie rihanmovie donghuamovie lianxumovie "
                                    "othermovie tvmovie helpmovie")
                           << words("网络电视 华语影视 欧美大片 日韩电影 动画天地 连续剧场 其他电影 电视台 帮助");
    QTest::newRow("Form3") << QStringLiteral("Form3") << words("nettvtv lianxuform30")
                           << words("网络电视 连续剧");
}

void TestCatalogData::topLevelMenus()
{
    QFETCH(QString, carrier);
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    const catalog::Carrier *c = Catalog::builtIn().carrier(carrier);
    QVERIFY(c);
    QStringList gotNames, gotCaptions;
    for (const Entry &menu : c->menus) {
        gotNames << menu.name;
        gotCaptions << menu.caption;
        // A hidden flag here would make collect() mark the whole menu dark and shift the figures
        // of several other tests.
        QVERIFY2(!menu.hidden, qPrintable(menu.name));
        QVERIFY2(menu.action == ActionKind::None, qPrintable(menu.name));
        // Every top-level menu but the never-used 连续剧场 has entries.
        QCOMPARE(menu.children.empty(), menu.name == QLatin1String("lianxumovie"));
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotCaptions, captions);
}

// One row for each of the 11 top-level menus, tagged with the menu's name. Hidden entries such as
// movi107b are listed too, because this is the stored order and not what is displayed.
void TestCatalogData::storedOrder_data()
{
    QTest::addColumn<QStringList>("names");
    // Depth first: each entry is followed by its submenu.
    QTest::newRow("newgengxin") << words("FFF02 FFF02tz");
    QTest::newRow("huayumovie") << words(
        "movi106 movi106a movi106b movi107 movi107a movi107b movi103 movi103a movi103b movi104 movi113 "
        "movi113a movi113b movi114 movi114a movi114b movi118 movi118a movi118b movi105 kakashitiaogou movi101 "
        "movi101a movi101b movi102 movi109 movi108 movi110 shouji0 shouji0a shouji0b movi112 movi112a "
        "movi112b movi111 movi111a movi111b movi117 movi117a movi117b movi115 movi115a movi115b movi116 "
        "movi116a movi116b movi119 movi119a movi119b movi120 movi120a movi120b movi121 movi122 movi122a "
        "movi122b movi123 movi124 movi125 movi126 movi127");
    QTest::newRow("oumeimovie") << words(
        "movi213 movi213a movi213b movi213c movi208 movi202 movi202a movi202b movi201 movi2010a movi2010b "
        "movi210 movi210a movi210b movi209 movi209a movi209b shenhaida0 shenhaida0a shenhaida0b shenhaida0c "
        "movi211 movi211a movi211b movi207 movi204 movi204a movi204b movi203 movi205 movi205a movi205b "
        "movi206 movi206a movi206b movi212 movi212a movi212b movi212c movi214 movi216 movi215 movi215a "
        "movi215b movi219 movi218 movi217 movi220 movi221 movi222 movi223 movi224 movi225 movi226 movi227");
    QTest::newRow("rihanmovie") << words(
        "movi303 movi303a movi303b movi302 movi301 movi304 movi304a movi304b movi310 movi305 movi305a "
        "movi305b movi309 movi307 movi308 movi306 movi311 movi312 movi312a movi312b movi313 movi314 movi315 "
        "movi316 movi317");
    QTest::newRow("donghuamovie") << words(
        "movi401 movi403 movi402 movi402a movi402b movi402c movi404 movi40401 movi405 movi405a movi405b "
        "movi410 movi406 movi407 movi406a movi408 movi407a movi407b movi409 movi411 movi412 movi413 movi414");
    // The menu exists but has nothing below it, which storedOrder() tells apart from a menu that
    // is missing.
    QTest::newRow("lianxumovie") << QStringList();
    QTest::newRow("othermovie") << words(
        "movi606 movi601 movi605 movi602 movi609 movi607 movi603 movi608 movi604 movi610 mtv003 "
        "zhanshimeiyou01 gaoxiaoduanpian0 zhanshimeiyou02 xiangshengxiaopin0 xiangshengxiaopin01 "
        "xiangshengxiaopin02 xiaopinxin0 xiangshengxiaopin03 xiangshengxiaopin04 xiangshengxiaopin05 "
        "xiangshengxiaopin06 xiangshengxiaopin07 shoufeidetv shoufeidetv01");
    QTest::newRow("tvmovie") << words(
        "rihan001 jlxj0a jlxj0b mulaiyiIII mulaiyiIII0a mulaiyiIII0b oumei001 kaixingui001 zirimovie01 "
        "zirimovie01a zirimovie01b mianfeide0 mianfeide1 znqjrha0 znqjrha0a znqjrha0b fengkuangtvzixunm "
        "mianfeitv0 mianfeitv01 mianfeitv0mtv mianfeitv03 mianfeitv07 mianfeitv12 mianfeitv15 mianfeitv06 "
        "mianfeitv04 mianfeitv02 mianfeitv10 mianfeitv13 mianfeitv05 mianfeitv14 mianfeitv09 mianfeitv08 "
        "mianfeitv11 mianfeitv1101 mianfeitv1105 mianfeitv1106 mianfeitv1108");
    QTest::newRow("helpmovie") << words(
        "bibeisoft Realplayer8 MicMedia9 divx4 moviesdown moviesdown01 moviesdown02 moviesdown03 fuzhutool01 "
        "moviegongneng wentibaogao0 wentibaogao01 wentibaogao02 wentibaogao03 softshengming about");
    QTest::newRow("nettvtv") << words(
        "nettvtvvv nettvtv1 nettvtv2 nettvtv3 nettvtv4 nettvtv5 nettvtv6 nettvtv7 nettvtv8 nettvtv9 "
        "nettvtv10 nettvtv11 nettvtv12 nettvtv13 nettvtv14 nettvtv15 nettvtv16");
    QTest::newRow("lianxuform30") << words(
        "lianxuf301 lianxuf30101 lianxuf30102 lianxuf30103 lianxuf30104 lianxuf30105 lianxuf30106 "
        "lianxuf30107 lianxuf30108 lianxuf30109 lianxuf30110 lianxuf30111 lianxuf30112 lianxuf30113 "
        "lianxuf30114 lianxuf30115 lianxuf000 lianxuf30116 lianxuf30117 lianxuf30118 lianxuf30119 "
        "lianxuf30120 lianxuf30121 lianxuf30122 lianxuf30123 lianxuf30124 lianxuf30125 lianxuf30126 "
        "lianxuf30127 lianxuf30128 lianxuf30129 lianxuf30130 lianxuf30131 lianxuf30132 lianxuf30133 "
        "lianxuf30134 lianxuf30135 lianxuf30136 lianxuf30137 lianxuf30138 lianxuf30139 lianxuf30140 "
        "lianxuf302 lianxuf30201 lianxuf303 lianxuf30301 lianxuf304 lianxuf30401 lianxuf30402 lianxuf30403 "
        "lianxuf30404 lianxuf30405 lianxuf30406 lianxuf30407 lianxuf30408 lianxuf30409 lianxuf30410 "
        "lianxuf30411 lianxuf30412 lianxuf30413 lianxuf30414 lianxuf30415 lianxuf30416 lianxuf30417 "
        "lianxuf30418 lianxuf30419 lianxuf30420 lianxuf30421 lianxuf30422 lianxuf30423 lianxuf30424 "
        "lianxuf30425 lianxuf305 lianxuf30501 lianxuf30502 lianxuf30503 lianxuf30504 lianxuf30505 "
        "lianxuf30506 lianxuf30507 lianxuf30508 lianxuf30509 lianxuf30510 lianxuf30511 lianxuf30512 "
        "lianxuf30513 lianxuf30514 lianxuf30515 lianxuf30516 lianxuf30517 lianxuf30518 lianxuf30519 "
        "lianxuf30520 lianxuf30521 lianxuf30522 lianxuf30523 lianxuf306 lianxuf30601 lianxuf30602 "
        "lianxuf30603 lianxuf30604 lianxuf30605 lianxuf30606 lianxuf30607 lianxuf30608 lianxuf30609 "
        "lianxuf30610 lianxuf30611 lianxuf30612 lianxuf30613 lianxuf30614 lianxuf307 lianxuf307a lianxuf308 "
        "lianxuf308a lianxuf310 lianxuf310a lianxuf309 lianxuf309a");
}

void TestCatalogData::storedOrder()
{
    QFETCH(QStringList, names);
    const QString menu = QString::fromUtf8(QTest::currentDataTag());
    QStringList got;
    // Without this flag the empty list expected for lianxumovie would also match if that menu did
    // not exist or if its tag were misspelled.
    bool found = false;
    for (const Row &row : allRows()) {
        // Picking rows by menu name alone works across both carriers because namesAndNesting()
        // requires every name to be unique in the whole catalog.
        if (row.menu != menu)
            continue;
        if (row.depth == 1)
            found = true;
        else
            got << row.entry->name;
    }
    QVERIFY2(found, qPrintable(menu));
    QCOMPARE(got, names);
}

void TestCatalogData::namesAndNesting()
{
    // The limit of 19 is reached by xiangshengxiaopin01: 17 letters and 2 digits. As names contain
    // no spaces, words() can split the expected lists.
    static const QRegularExpression nameShape(QStringLiteral("^[A-Za-z0-9]{1,19}$"));
    // One set for both carriers, since find() is given a name and no carrier.
    QSet<QString> seen;
    int deepest = 0;
    for (const Row &row : allRows()) {
        const Entry &e = *row.entry;
        QVERIFY2(!seen.contains(e.name), qPrintable(QStringLiteral("duplicate name ") + e.name));
        seen.insert(e.name);
        QVERIFY2(nameShape.match(e.name).hasMatch(), qPrintable(e.name));
        // The size is in UTF-16 units, where each of these Chinese characters counts as one.
        // MicMedia9 reaches the limit of 28: 25 up to the last space and 3 for 简体版.
        QVERIFY2(!e.caption.isEmpty() && e.caption.size() <= 28, qPrintable(e.name));
        // Captions are shown as they are: no access-key markers.
        QVERIFY2(!e.caption.contains(QLatin1Char('&')), qPrintable(e.name));
        deepest = std::max(deepest, row.depth);
    }
    // A top-level menu and at most three levels of entries below it.
    QCOMPARE(deepest, 4);
}

// Neither list is sorted before the comparison, so the order is checked as well. A flagged entry
// goes into the first list even if an ancestor is flagged too; the second takes those that are
// dark only through an ancestor.
void TestCatalogData::storedHiddenFlags()
{
    QStringList hidden;
    QStringList darkButNotFlagged;
    for (const Row &row : allRows()) {
        if (row.entry->hidden)
            hidden << row.entry->name;
        else if (row.dark)
            darkButNotFlagged << row.entry->name;
    }
    QCOMPARE(hidden, words(
        "movi107b movi103b movi113b movi112b movi117b movi116b movi119b movi213b movi213c movi2010b movi210b "
        "shenhaida0b shenhaida0c movi211b movi205b movi215b jlxj0b mulaiyiIII mulaiyiIII0b zirimovie01 "
        "fengkuangtvzixunm mianfeitv0mtv mianfeitv15 mianfeitv04 mianfeitv02 mianfeitv14 lianxuf000 "
        "lianxuf30121 lianxuf30122 lianxuf30124 lianxuf30125 lianxuf30126 lianxuf30127 lianxuf30128 "
        "lianxuf30129 lianxuf30130 lianxuf30131 lianxuf30132 lianxuf30133 lianxuf30134 lianxuf30135 "
        "lianxuf30136 lianxuf30137 lianxuf30138 lianxuf30139 lianxuf30140 lianxuf30521 lianxuf30522 "
        "lianxuf30523 lianxuf30609 lianxuf30610 lianxuf30611 lianxuf30612 lianxuf30613 lianxuf30614"));
    // Below a hidden entry, whatever their own flag.
    QCOMPARE(darkButNotFlagged, words("mulaiyiIII0a zirimovie01a zirimovie01b lianxuf30123"));
}

// The tag is the entry's name, because a caption cannot identify an entry: movi105 and movi124,
// for instance, have the same one.
void TestCatalogData::captions_data()
{
    QTest::addColumn<QString>("caption");
    // Punctuation kept character for character, and captions that repeat
    // under different names.
    QTest::newRow("movi108") << QStringLiteral("《偷窥无罪II:诱人犯罪》");
    QTest::newRow("movi115") << QStringLiteral("《A-1头条》");
    QTest::newRow("movi105") << QStringLiteral("《千机变2花都大战》");
    QTest::newRow("movi124") << QStringLiteral("《千机变2花都大战》");
    QTest::newRow("movi208") << QStringLiteral("《重返中世纪》");
    QTest::newRow("movi205") << QStringLiteral("《重返中世纪》");
    QTest::newRow("movi409") << QStringLiteral("《幽游白书》");
    QTest::newRow("mianfeide1") << QStringLiteral("《幽游白书》");
    QTest::newRow("movi606") << QStringLiteral("我猜我猜(5月22日)1最新");
    QTest::newRow("movi603") << QStringLiteral("我猜我猜(9月06日)");
    QTest::newRow("mtv003") << QStringLiteral("MTV");
    QTest::newRow("fengkuangtvzixunm") << QStringLiteral("电视台:凤凰资讯台");
    QTest::newRow("mianfeitv12") << QStringLiteral("电视台:凤凰资讯台");
    QTest::newRow("mianfeitv13") << QStringLiteral("电视台:日本NBS台");
    QTest::newRow("mianfeitv1105") << QStringLiteral("中央电视体育台(体育节目直播)");
    QTest::newRow("bibeisoft") << QStringLiteral("*必备软件*");
    QTest::newRow("Realplayer8") << QStringLiteral("·RealOne 2.0 简体中文版");
    QTest::newRow("MicMedia9") << QStringLiteral("·Microsoft Media Player9 简体版");
    QTest::newRow("moviesdown02") << QStringLiteral("贪婪(BT)V2.6 汉化版");
    QTest::newRow("moviesdown03") << QStringLiteral("Streambox VCR V1.0 汉化版");
    QTest::newRow("wentibaogao01") << QStringLiteral("官方主页");
    // Written with 咨询 where mianfeitv12 has 资讯. Each caption is compared exactly as it is stored,
    // so neither may be aligned with the other.
    QTest::newRow("nettvtv3") << QStringLiteral("凤凰咨询台");
    QTest::newRow("nettvtv16") << QStringLiteral("更多更新中...");
    QTest::newRow("lianxuf000") << QStringLiteral("更多");
    QTest::newRow("lianxuf30123") << QStringLiteral("更多地址");
    QTest::newRow("lianxuf306") << QStringLiteral("名侦探柯蓝(动画片)");
    QTest::newRow("lianxuf30601") << QStringLiteral("千金杀人事件(上)");
    QTest::newRow("lianxuf30604") << QStringLiteral("卡拉OK杀人事件");
    QTest::newRow("lianxuf304") << QStringLiteral("隋唐英雄传(38集)");
    QTest::newRow("FFF02tz") << QStringLiteral("调整中");
}

void TestCatalogData::captions()
{
    QFETCH(QString, caption);
    const Entry *e = Catalog::builtIn().find(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(e);
    QCOMPARE(e->caption, caption);
}

void TestCatalogData::episodeRunsFollowTheirNames()
{
    // In the series menu an episode "第N集" is named with its series' name
    // followed by N in two digits.
    static const QRegularExpression episode(QStringLiteral("^第([0-9]+)集$"));
    int episodes = 0;
    for (const Row &row : allRows()) {
        const QRegularExpressionMatch m = episode.match(row.entry->caption);
        // Both conditions are needed: other menus are outside this naming rule, and within the
        // series menu there are entries such as 更多地址 that are no episodes.
        if (row.menu != QLatin1String("lianxuform30") || !m.hasMatch())
            continue;
        ++episodes;
        // The number is padded to two digits: "第7集" gives "07", which has to end a name such as
        // lianxuf30107. A number from 100 up would give three characters and could not equal the
        // last two of a name.
        QCOMPARE(row.entry->name.right(2), QStringLiteral("%1").arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0')));
    }
    // The terms follow the runs of names: lianxuf30101 to 30122 are 22, 30124 to 30140 are 17 as
    // 30123 is no episode, 30401 to 30425 are 25, and 30501 to 30523 are 23. Hidden episodes count
    // too, giving 87.
    QCOMPARE(episodes, 22 + 17 + 25 + 23);

    // What the user sees of two series: the caption's count is only text.
    const auto displayed = [](const char *series) {
        QStringList out;
        // The result is used without a null check, so the names passed in must exist. Only direct
        // children are listed, each judged by its own flag.
        const Entry *e = Catalog::builtIn().find(QLatin1String(series));
        for (const Entry &child : e->children) {
            if (!child.hidden)
                out << child.caption;
        }
        return out;
    };
    QStringList twenty, twentyFive;
    // One loop fills both lists: 1 to 20 go into the first and 21 to 25 into the second, which
    // therefore holds only the tail. The longer series is expected as the two joined. It shows 25
    // episodes although its caption says 38.
    for (int n = 1; n <= 25; ++n)
        (n <= 20 ? twenty : twentyFive) << QStringLiteral("第%1集").arg(n);
    QCOMPARE(displayed("lianxuf301"), twenty);
    QCOMPARE(displayed("lianxuf304"), twenty + twentyFive);
}

// The action kind travels through the table as an int, and actions() casts the entry's value the
// same way before comparing.
void TestCatalogData::actions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hasChildren");
    const int none = int(ActionKind::None), stream = int(ActionKind::Stream), help = int(ActionKind::Help);
    // Both an action of its own and a submenu.
    QTest::newRow("movi122") << stream << true;
    QTest::newRow("lianxuf30122") << stream << true;
    // Titles and the help entry that do nothing.
    QTest::newRow("movi108") << none << false;
    QTest::newRow("movi309") << none << false;
    QTest::newRow("movi308") << none << false;
    QTest::newRow("movi406") << none << false;
    QTest::newRow("movi409") << none << false;
    QTest::newRow("wentibaogao01") << none << false;
    // Placeholders and groups.
    QTest::newRow("nettvtv16") << none << false;
    QTest::newRow("lianxuf000") << none << false;
    QTest::newRow("mianfeitv11") << none << true;
    QTest::newRow("bibeisoft") << none << true;
    QTest::newRow("softshengming") << help << false;
    QTest::newRow("lianxuf30123") << stream << false;
}

void TestCatalogData::actions()
{
    QFETCH(int, kind);
    QFETCH(bool, hasChildren);
    const Entry *e = Catalog::builtIn().find(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(e);
    QCOMPARE(int(e->action), kind);
    QCOMPARE(!e->children.empty(), hasChildren);

    // This scan covers the whole catalog, so it is tied to one row instead of being repeated for
    // each. It runs only as long as the table keeps a row with this tag.
    if (e->name == QLatin1String("movi122")) {
        // The only other entry with both is lianxuf30122.
        QStringList both;
        for (const Row &row : allRows()) {
            if (row.entry->action != ActionKind::None && !row.entry->children.empty())
                both << row.entry->name;
        }
        QCOMPARE(both, words("movi122 lianxuf30122"));
    }
}

// Checks both directions: a help command occurs only in helpmovie, and whatever else is in that
// menu has no action. Of the 16 entries below it 11 are commands; the others are bibeisoft,
// moviesdown, fuzhutool01, wentibaogao0 and wentibaogao01.
void TestCatalogData::onlyHelpEntriesRunHelpCommands()
{
    QStringList help;
    for (const Row &row : allRows()) {
        const Entry &e = *row.entry;
        if (e.action == ActionKind::Help) {
            help << e.name;
            QCOMPARE(row.menu, QStringLiteral("helpmovie"));
            // A help command carries no target text, so the entry's name is what sets one command
            // apart from another here.
            QVERIFY2(e.target.isEmpty(), qPrintable(e.name));
        } else if (row.menu == QLatin1String("helpmovie")) {
            QVERIFY2(e.action == ActionKind::None, qPrintable(e.name));
        }
    }
    QCOMPARE(help, words("Realplayer8 MicMedia9 divx4 moviesdown01 moviesdown02 moviesdown03 moviegongneng "
                         "wentibaogao02 wentibaogao03 softshengming about"));
}

// The last row is the sum of the 13 before it: 259 streams and 23 playlists make 282 entries, of
// which 209 and 17, together 226, are shown. An entry that changes its type moves between two
// rows, and one that is added also changes the last row.
void TestCatalogData::schemeAndFileType_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("shown");
    const auto row = [](const char *scheme, const char *type, int entries, int shown) {
        // The word "none" appears only in the tag. The column itself keeps the empty string,
        // because the test builds its lookup key from it.
        QTest::addRow("%s %s", scheme, *type ? type : "none")
            << QString::fromLatin1(scheme) << QString::fromLatin1(type) << entries << shown;
    };
    row("rtsp", ".rmvb", 106, 98);
    row("rtsp", ".rm", 77, 44);
    row("rtsp", ".ram", 3, 3);
    row("rtsp", ".smi", 2, 1);
    row("rtsp", ".wmv", 1, 1);
    row("mms", ".wmv", 50, 47);
    row("mms", "", 9, 9);
    row("mms", ".asf", 3, 3);
    row("mms", ".asx", 2, 2);
    row("mmst", "", 1, 1);
    row("pnm", ".rm", 1, 0);
    row("http", ".rm", 4, 0);
    row("playlist", ".asx", 23, 17);
    row("all", "", 282, 226);
}

void TestCatalogData::schemeAndFileType()
{
    QFETCH(QString, scheme);
    QFETCH(QString, fileType);
    QFETCH(int, entries);
    QFETCH(int, shown);

    // Targets outside the help menu, keyed "scheme type".
    QMap<QString, QPair<int, int>> table;
    for (const Row &row : allRows()) {
        const Entry &e = *row.entry;
        // Groups and titles without an action have no target to classify, and the help menu is
        // left out as it is in streamAddresses().
        if (row.menu == QLatin1String("helpmovie") || e.action == ActionKind::None)
            continue;
        QString key;
        // Playlist targets are paths such as "/re_/m1.asx" with no scheme, so parseAddress() would
        // reject them; they get a fixed key instead.
        if (e.action == ActionKind::Playlist) {
            QVERIFY2(e.target.endsWith(QLatin1String(".asx")), qPrintable(e.name));
            key = QStringLiteral("playlist .asx");
        } else {
            const Address a = parseAddress(e.target);
            QVERIFY2(a.valid, qPrintable(e.name + QLatin1Char(' ') + e.target));
            key = a.scheme + QLatin1Char(' ') + a.fileType;
        }
        // Each target counts twice, under its own key and under the total. The total's key ends in
        // a space because the lookup joins scheme "all" and an empty type, just as "mms " stands
        // for mms without a file type.
        for (const QString &k : {key, QStringLiteral("all ")}) {
            ++table[k].first;
            if (!row.dark)
                ++table[k].second;
        }
    }
    // Looking up the listed rows would not notice a pair that none of them names; such a pair
    // makes the table larger and fails here.
    QCOMPARE(table.size(), 14);  // the 13 scheme/type pairs and the total
    const QString key = scheme + QLatin1Char(' ') + fileType;
    // Tested first because value() returns 0 and 0 for a missing key, which would hide a
    // misspelled row behind a wrong count.
    QVERIFY2(table.contains(key), qPrintable(key));
    QCOMPARE(table.value(key).first, entries);
    QCOMPARE(table.value(key).second, shown);
}

// Host kinds split the whole, 180 + 79 = 259, and the 149 addresses without a port leave 110 that
// name one. The first three rows are equal because every stream address must parse and be on a
// reserved host.
void TestCatalogData::addressFigures_data()
{
    QTest::addColumn<int>("expected");
    QTest::newRow("stream addresses") << 259;
    QTest::newRow("well-formed") << 259;
    QTest::newRow("on a reserved host") << 259;
    QTest::newRow("IPv4 host") << 180;
    QTest::newRow("host name") << 79;
    QTest::newRow("no port") << 149;
    QTest::newRow("user name and password") << 5;
    QTest::newRow("non-ASCII") << 140;
    QTest::newRow("text after the file type") << 1;
}

void TestCatalogData::addressFigures()
{
    QFETCH(int, expected);
    QMap<QString, int> figure;
    // The loop keeps the returned temporary list alive while it runs, and the row pointers in it
    // lead to the static list, so both names stay usable in the body.
    for (const auto &[row, a] : streamAddresses()) {
        ++figure[QStringLiteral("stream addresses")];
        // The remaining fields may be incomplete after a failed parse, so such an address counts
        // in the first figure only and shows up as a gap between the first two.
        if (!a.valid)
            continue;
        ++figure[QStringLiteral("well-formed")];
        if (reservedHost(a.host))
            ++figure[QStringLiteral("on a reserved host")];
        ++figure[a.ipv4 ? QStringLiteral("IPv4 host") : QStringLiteral("host name")];
        if (a.port < 0)
            ++figure[QStringLiteral("no port")];
        if (!a.userInfo.isEmpty())
            ++figure[QStringLiteral("user name and password")];
        if (a.nonAscii)
            ++figure[QStringLiteral("non-ASCII")];
        if (!a.afterType.isEmpty())
            ++figure[QStringLiteral("text after the file type")];
    }
    QCOMPARE(figure.value(QString::fromUtf8(QTest::currentDataTag())), expected);
}

void TestCatalogData::portsByScheme()
{
    QSet<QString> used;
    for (const auto &[row, a] : streamAddresses()) {
        // Each http address must name port 8000. For the other schemes only the collected set of
        // ports is compared, not which entry uses which.
        if (a.scheme == QLatin1String("http"))
            QVERIFY2(a.port == 8000, qPrintable(row->entry->target));
        if (a.port >= 0)
            used.insert(QStringLiteral("%1:%2").arg(a.scheme).arg(a.port));
    }
    // A set keeps each scheme and port pair once, however many entries use it. The schemes mmst
    // and pnm are absent from the list, so none of their addresses may name a port.
    QCOMPARE(sorted(QStringList(used.cbegin(), used.cend())),
             sorted(words("rtsp:554 rtsp:555 rtsp:563 rtsp:5454 rtsp:5541 rtsp:6666 rtsp:7070 mms:554 mms:1756 "
                          "http:8000")));
}

void TestCatalogData::credentials()
{
    // Asks for exactly one colon with letters or digits on both sides, so a user name without a
    // password fails, as does an "@" that parseAddress() left in this part.
    static const QRegularExpression userAndPassword(QStringLiteral("^[A-Za-z0-9]+:[A-Za-z0-9]+$"));
    QStringList names;
    for (const auto &[row, a] : streamAddresses()) {
        if (a.userInfo.isEmpty())
            continue;
        names << row->entry->name;
        QCOMPARE(a.scheme, QStringLiteral("rtsp"));
        QVERIFY2(userAndPassword.match(a.userInfo).hasMatch(), qPrintable(row->entry->target));
    }
    QCOMPARE(sorted(names), sorted(words("movi124 movi2010a movi305a movi305b movi117b")));
    // Hidden entries are held to the same address rules, and this one shows that the list of names
    // is not limited to what the menus display.
    QVERIFY(Catalog::builtIn().find(QStringLiteral("movi117b"))->hidden);
}

// The patterns run on the path, which begins with a slash, so the leading "/" can also match the
// first folder. A closing "/" in a pattern demands a folder name and rules out the file name.
void TestCatalogData::pathOddities_data()
{
    QTest::addColumn<QString>("pattern");
    // Each occurs inside a path segment of at least one address.
    QTest::newRow("square brackets") << QStringLiteral("/[^/]*\\[[^/]*\\]");
    QTest::newRow("full-width parentheses") << QStringLiteral("/[^/]*（[^/]*）");
    QTest::newRow("exclamation mark") << QStringLiteral("/[^/]*![^/]*/");
    QTest::newRow("at sign") << QStringLiteral("/[^/]*@[^/]*/");
    // The colon in such a segment does not disturb the port, because parseAddress() looks for that
    // colon in the authority only.
    QTest::newRow("drive letter segment") << QStringLiteral("/[A-Za-z]:/");
    // The class excludes the slash and all of ASCII, so the folder's whole name must be non-ASCII;
    // one letter or digit in it prevents the match.
    QTest::newRow("non-ASCII folder name") << QStringLiteral("/[^/\\x{0}-\\x{7f}]+/");
    // This depends on the lookahead in parseAddress(): only an ASCII letter or digit after the
    // extension stops it from being the file type, so a Chinese title may follow directly.
    QTest::newRow("title after the file type") << QStringLiteral("\\.(rmvb|rm|wmv)[^/.\\x{0}-\\x{7f}]+$");
}

void TestCatalogData::pathOddities()
{
    QFETCH(QString, pattern);
    const QRegularExpression re(pattern);
    // An invalid expression never matches and would look like an oddity that no address has, so
    // the pattern itself is checked first.
    QVERIFY2(re.isValid(), qPrintable(re.errorString()));
    QStringList hits;
    for (const auto &[row, a] : streamAddresses()) {
        if (re.match(a.path).hasMatch())
            hits << row->entry->name;
    }
    QVERIFY2(!hits.isEmpty(), qPrintable(pattern));
}

void TestCatalogData::partsDifferInTheirLastSegment()
{
    // Episodes "第N集" end the stem of their last path segment with N in two
    // digits; the parts "上集", "中集", "下集" of one film sit in one folder.
    static const QRegularExpression episode(QStringLiteral("^第([0-9]+)集$"));
    static const QSet<QString> parts = {QStringLiteral("上集"), QStringLiteral("中集"), QStringLiteral("下集")};
    int episodes = 0;
    int partFilms = 0;
    for (const Row &row : allRows()) {
        const Entry &e = *row.entry;
        const QRegularExpressionMatch m = episode.match(e.caption);
        // Looks at streams in any menu, while episodeRunsFollowTheirNames() looks at the series
        // menu whatever the action. Both expect the same total.
        if (m.hasMatch() && e.action == ActionKind::Stream) {
            const Address a = parseAddress(e.target);
            // Cuts the trailing text and the file type with its dot off the end. For "xx07.rm"
            // that is 7 - 3 - 0 = 4 characters, "xx07", which ends in the "07" expected for
            // episode 7.
            const QString stem = a.lastSegment.left(a.lastSegment.size() - a.fileType.size() - a.afterType.size());
            QVERIFY2(stem.endsWith(QStringLiteral("%1").arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))),
                     qPrintable(e.target));
            ++episodes;
        }
        // The size test is needed because all_of() is true for an empty range, and each entry
        // without children would otherwise pass as a film in parts.
        if (e.children.size() < 2
            || !std::all_of(e.children.begin(), e.children.end(),
                            [](const Entry &c) { return parts.contains(c.caption); })) {
            continue;
        }
        ++partFilms;
        QSet<QString> folders, segments;
        for (const Entry &part : e.children) {
            const Address a = parseAddress(part.target);
            // The folder is everything before the last segment, scheme and host included, so parts
            // on different hosts count as different folders.
            folders.insert(part.target.left(part.target.size() - a.lastSegment.size()));
            segments.insert(a.lastSegment);
        }
        QVERIFY2(folders.size() == 1, qPrintable(e.name));
        // A set drops duplicates, so equal sizes mean that no two parts of the film share a file
        // name.
        QCOMPARE(int(segments.size()), int(e.children.size()));
    }
    QCOMPARE(episodes, 22 + 17 + 25 + 23);
    QCOMPARE(partFilms, 5);  // 《新警察故事》《龙凤茶楼》《A-1头条》《黑色恐慌》《星战前传III》
}

// Groups entries by exact target text and reports each target that is used more than once as names
// joined by "=". The expected list is complete, so a newly shared target fails the test, and so
// does a pair that no longer agrees.
void TestCatalogData::sharedTargets()
{
    QMap<QString, QStringList> byTarget;
    for (const Row &row : allRows()) {
        if (row.entry->action == ActionKind::Stream || row.entry->action == ActionKind::Playlist)
            byTarget[row.entry->target] << row.entry->name;
    }
    QStringList groups;
    for (const QStringList &names : std::as_const(byTarget)) {
        // Sorting within the group makes the label independent of the catalog's order: movi208 is
        // stored before movi205a, yet the label reads "movi205a=movi208". The labels are sorted
        // again below, because the map orders them by target.
        if (names.size() > 1)
            groups << sorted(names).join(QLatin1Char('='));
    }
    QCOMPARE(sorted(groups),
             sorted(words("movi205a=movi208 movi206a=movi206b movi402a=movi402b=movi402c movi219=movi412 "
                          "movi306=movi315 movi601=movi607 jlxj0b=zirimovie01b fengkuangtvzixunm=mianfeitv12 "
                          "mianfeitv01=mianfeitv0mtv")));
}

// The 23 actions use 21 files, since fhzx.asx and channelv.asx are each opened by two entries, one
// shown and one hidden. The 17 rows marked as shown agree with the playlist row of
// schemeAndFileType_data().
void TestCatalogData::playlistActions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shown");
    QTest::newRow("jlxj0a") << QStringLiteral("/re_/m1.asx") << true;
    QTest::newRow("oumei001") << QStringLiteral("/re_/m2.asx") << true;
    QTest::newRow("kaixingui001") << QStringLiteral("/re_/m3.asx") << true;
    QTest::newRow("fengkuangtvzixunm") << QStringLiteral("/re_/fhzx.asx") << false;
    QTest::newRow("mianfeitv01") << QStringLiteral("/re_/channelv.asx") << true;
    QTest::newRow("mianfeitv0mtv") << QStringLiteral("/re_/channelv.asx") << false;
    QTest::newRow("mianfeitv03") << QStringLiteral("/re_/fhzw.asx") << true;
    QTest::newRow("mianfeitv07") << QStringLiteral("/re_/fhdy.asx") << true;
    QTest::newRow("mianfeitv12") << QStringLiteral("/re_/fhzx.asx") << true;
    QTest::newRow("mianfeitv15") << QStringLiteral("/re_/huayu.asx") << false;
    QTest::newRow("mianfeitv06") << QStringLiteral("/re_/giga.asx") << true;
    QTest::newRow("mianfeitv04") << QStringLiteral("/re_/xkws.asx") << false;
    QTest::newRow("mianfeitv02") << QStringLiteral("/re_/hbo.asx") << false;
    QTest::newRow("mianfeitv10") << QStringLiteral("/re_/tvb8.asx") << true;
    QTest::newRow("mianfeitv13") << QStringLiteral("/re_/nbstv.asx") << true;
    QTest::newRow("mianfeitv05") << QStringLiteral("/re_/hggj.asx") << true;
    QTest::newRow("mianfeitv14") << QStringLiteral("/re_/hanguoiTV.asx") << false;
    QTest::newRow("mianfeitv09") << QStringLiteral("/re_/cnnn.asx") << true;
    QTest::newRow("mianfeitv08") << QStringLiteral("/re_/abcn.asx") << true;
    QTest::newRow("mianfeitv1101") << QStringLiteral("/re_/c1.asx") << true;
    QTest::newRow("mianfeitv1105") << QStringLiteral("/re_/c5.asx") << true;
    QTest::newRow("mianfeitv1106") << QStringLiteral("/re_/c6.asx") << true;
    QTest::newRow("mianfeitv1108") << QStringLiteral("/re_/c8.asx") << true;
}

void TestCatalogData::playlistActions()
{
    QFETCH(QString, path);
    QFETCH(bool, shown);
    const QString name = QString::fromUtf8(QTest::currentDataTag());
    const Row *found = nullptr;
    QStringList all;
    // The loop does not stop at the entry it looks for, because it also counts the playlist
    // actions of the whole catalog.
    for (const Row &row : allRows()) {
        if (row.entry->action == ActionKind::Playlist)
            all << row.entry->name;
        if (row.entry->name == name)
            found = &row;
    }
    QVERIFY(found);
    QCOMPARE(int(found->entry->action), int(ActionKind::Playlist));
    QCOMPARE(found->entry->target, path);  // exactly as written, case included
    // Uses the full rule for what a user can reach, so an entry that is hidden only through an
    // ancestor would count as not shown.
    QCOMPARE(reachable(*found), shown);
    QCOMPARE(found->menu, QStringLiteral("tvmovie"));
    // No playlist action besides the 23 listed.
    QCOMPARE(all.size(), 23);
}

void TestCatalogData::playlistFilesAreShipped()
{
    // Captures the address between the quotes, in either letter case and with optional spaces
    // around the equals sign.
    static const QRegularExpression ref(QStringLiteral("<REF\\s+HREF\\s*=\\s*\"([^\"]+)\""),
                                        QRegularExpression::CaseInsensitiveOption);
    QSet<QString> files;
    for (const Row &row : allRows()) {
        if (row.entry->action == ActionKind::Playlist) {
            QVERIFY2(row.entry->target.startsWith(QLatin1String("/re_/")), qPrintable(row.entry->target));
            // The prefix "/re_/" is 5 characters long, so "/re_/m1.asx" leaves "m1.asx". The check
            // before it makes sure that exactly this prefix is cut off.
            files.insert(row.entry->target.mid(5));
        }
    }
    QCOMPARE(sorted(QStringList(files.cbegin(), files.cend())),
             sorted(words("m1.asx m2.asx m3.asx fhzx.asx channelv.asx fhzw.asx fhdy.asx huayu.asx giga.asx "
                          "xkws.asx hbo.asx tvb8.asx nbstv.asx hggj.asx hanguoiTV.asx cnnn.asx abcn.asx c1.asx "
                          "c5.asx c6.asx c8.asx")));

    for (const QString &fileName : std::as_const(files)) {
        // The name is used with its case unchanged, which matters for hanguoiTV.asx on a
        // case-sensitive file system.
        QFile file(kProgramFolderPlaylists + fileName);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.startsWith(QLatin1String("<ASX version=\"3.0\">")), qPrintable(fileName));
        // Trimmed first so that a line break at the end of the file is accepted. The opening tag
        // above has no such allowance and must be the very first text.
        QVERIFY2(text.trimmed().endsWith(QLatin1String("</ASX>")), qPrintable(fileName));
        QVERIFY2(text.contains(QLatin1String("<TITLE>")), qPrintable(fileName));
        const qsizetype entry = text.indexOf(QLatin1String("<ENTRY>"));
        // indexOf() returns -1 when the tag is missing, and 0 is impossible as the file starts
        // with the ASX tag. The second search demands a closing tag after the opening one.
        QVERIFY2(entry > 0 && text.indexOf(QLatin1String("</ENTRY>")) > entry, qPrintable(fileName));
        // The search starts at the entry, so a reference placed before it is not picked up. Only
        // the first one found is checked.
        const QRegularExpressionMatch m = ref.match(text, entry);
        QVERIFY2(m.hasMatch(), qPrintable(fileName));
        const Address a = parseAddress(m.captured(1));
        // Playlists are held to a narrower rule than the catalog's own streams: the address must
        // parse and its scheme must be mms.
        QVERIFY2(a.valid && a.scheme == QLatin1String("mms"), qPrintable(m.captured(1)));
        QVERIFY2(reservedHost(a.host), qPrintable(m.captured(1)));
    }
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it
// supplies the meta-object code that Q_OBJECT requires for a class defined in a source file.
QTEST_GUILESS_MAIN(TestCatalogData)
#include "tst_catalogdata.moc"
