/*
 * Turns the bytes of a playlist, together with where they came from, into a UserList. The content
 * is first judged as a whole (size, encoding, binary data, web page, format), and the first
 * failure ends the import. Each item's target is then classified as a stream, a local file or
 * something to skip with a reason. Usable items are gathered into groups, channels and sources,
 * and these become the tree of entries. Two last checks can still refuse the list, when too little
 * of it proved usable.
 */
#include "userlists/listimport.h"

#include "catalog/streamaddress.h"
#include "platform/shellopen.h"
#include "playlists/playlist.h"
#include "userlists/pinyin.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

namespace userlists {
namespace {

// In UTF-16 units, as QString::size() counts. nameFromSource cuts to this length, nameProblem
// refuses what is longer.
constexpr qsizetype kMaxNameLength = 100;

// What classify makes of one written address: either an action with its target, or a problem with
// the detail and number that go into its ListProblem. When `problem` is set, the target is empty
// and the action None.
struct Target {
    catalog::ActionKind action = catalog::ActionKind::None;
    QString target;
    std::optional<ListProblem::Kind> problem = {};  // why the entry is skipped
    QString detail = {};
    qint64 number = 0;
};

Target skipped(ListProblem::Kind kind, const QString &detail = {}, qint64 number = 0)
{
    return {catalog::ActionKind::None, {}, kind, detail, number};
}

QString schemeOf(const QString &target)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch match = scheme.match(target);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// Media and playlists by their names alone: the file is not read, and a
// name that is neither (a script, a desktop entry) is never handed over.
bool isMediaOrPlaylistName(const QString &path)
{
    return !platform::mediaTypeOfName(path).isEmpty();
}

Target localFile(const QString &path)
{
    if (!isMediaOrPlaylistName(path))
        return skipped(ListProblem::Kind::NotMedia, QFileInfo(path).fileName());
    // Whether the file exists is not asked here. Cleaning makes two spellings of one path equal,
    // so they count as the same source later: "/tv/../a.mp4" becomes "/a.mp4".
    return {catalog::ActionKind::LocalFile, QDir::cleanPath(path)};
}

// The order of the tests matters. Those on the raw text come first, so no later branch sees an
// empty or overlong address or one with control characters. Then come stream schemes, file
// addresses, other schemes and drive letters; what is left is taken for a path.
Target classify(const QString &written, const ListSource &source)
{
    if (written.isEmpty())
        return skipped(ListProblem::Kind::NoAddress);
    if (written.startsWith(QLatin1Char('-')))
        return skipped(ListProblem::Kind::DashAddress);
    if (std::any_of(written.cbegin(), written.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return skipped(ListProblem::Kind::ControlInAddress);
    // UTF-8 takes at most three bytes a UTF-16 unit.
    if (written.size() * 3 > kMaxAddressBytes && written.toUtf8().size() > kMaxAddressBytes)
        return skipped(ListProblem::Kind::AddressTooLong, {}, kMaxAddressBytes);

    const QString scheme = schemeOf(written);
    if (isStreamScheme(scheme)) {
        if (!written.mid(scheme.size()).startsWith(QLatin1String("://")) || written.size() <= scheme.size() + 3)
            return skipped(ListProblem::Kind::SchemeWithoutAddress, scheme);
        return {catalog::ActionKind::Stream, written};
    }
    if (scheme == QLatin1String("file")) {
        // A list from the network may not name files on this machine.
        if (source.isAddress)
            return skipped(ListProblem::Kind::FileFromAddress);
        const QString path = QUrl(written).toLocalFile();
        // "file:a.mp4" gives the relative path "a.mp4" and is refused here, not looked for beside
        // the list.
        if (path.isEmpty() || !QDir::isAbsolutePath(path))
            return skipped(ListProblem::Kind::BadFileAddress);
        return localFile(path);
    }
    // A scheme that reaches this line is neither a stream's nor "file". The list's author chose
    // its length, so the report gets 20 characters at most.
    if (!scheme.isEmpty())
        return skipped(ListProblem::Kind::NotAStreamScheme, scheme.left(20));
    // schemeOf passes over a single letter, so a drive path has to be caught here, before it is
    // taken for a relative path.
    if (written.size() > 1 && written.at(1) == QLatin1Char(':'))
        return skipped(ListProblem::Kind::WindowsPath);

    // A relative or absolute path: beside the list, or under its address.
    if (source.isAddress) {
        const QUrl resolved = QUrl(source.location).resolved(QUrl(written));
        const QString address = resolved.toString(QUrl::FullyEncoded);
        // An address Qt cannot make whole ("//a host with blanks/x") is none.
        if (!resolved.isValid() || address.isEmpty() || !isStreamScheme(resolved.scheme().toLower())
            || resolved.host().isEmpty())
            return skipped(ListProblem::Kind::NotAStream, written.left(60));
        return {catalog::ActionKind::Stream, address};
    }
    // In a list at "/tv/list.m3u", "a.mp4" means "/tv/a.mp4", whatever the program's working
    // folder is.
    const QString path = QDir::isAbsolutePath(written) ? written
                                                       : QFileInfo(source.location).absoluteDir().filePath(written);
    return localFile(path);
}

// A list saved as UTF-16 (Windows' "Unicode"), by its byte-order mark or,
// without one, by the zero bytes of its ASCII half: the same list in UTF-8,
// an XML declaration of UTF-16 made one of UTF-8; none for other content.
std::optional<QByteArray> fromUtf16(const QByteArray &content)
{
    QStringDecoder::Encoding encoding;
    qsizetype skip = 0;
    if (content.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        skip = 2;
    } else if (content.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        skip = 2;
    } else {
        // At most the first 4096 bytes, rounded down to whole pairs so that content[at + 1] stays
        // in range. Fewer than 8 bytes are too few to judge by.
        const qsizetype looked = std::min<qsizetype>(content.size(), 4096) & ~qsizetype(1);
        if (looked < 8)
            return std::nullopt;
        qsizetype little = 0, big = 0;
        // An ASCII character in UTF-16 has its zero byte second when little-endian and first when
        // big-endian. A pair of two zeros or of none counts for neither.
        for (qsizetype at = 0; at < looked; at += 2) {
            little += content[at] != 0 && content[at + 1] == 0;
            big += content[at] == 0 && content[at + 1] != 0;
        }
        const qsizetype pairs = looked / 2;
        // Nine pairs in ten must agree, reckoned without fractions: of 2048 pairs, 1844 are enough
        // (18440 against 18432) and 1843 are not.
        if (little * 10 >= pairs * 9)
            encoding = QStringDecoder::Utf16LE;
        else if (big * 10 >= pairs * 9)
            encoding = QStringDecoder::Utf16BE;
        else
            return std::nullopt;
    }
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(QByteArrayView(content).sliced(skip));
    // A failed decoding or a NUL character means this was not UTF-16 text after all.
    // importPlaylist then goes on with the original bytes, where looksBinary can find the zeros.
    if (decoder.hasError() || text.contains(QChar(0)))
        return std::nullopt;
    static const QRegularExpression declared(QStringLiteral("^(\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'])utf-16(le|be)?([\"'])"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The text is about to be UTF-8, and a declaration that still said UTF-16 would contradict its
    // bytes. Groups 1 and 3 put back what stood around the encoding's name.
    text.replace(declared, QStringLiteral("\\1UTF-8\\3"));
    return text.toUtf8();
}

// Must run after fromUtf16, as UTF-16 text is full of zero bytes of its own. Only the first 64 KiB
// are searched.
bool looksBinary(const QByteArray &content)
{
    return QByteArrayView(content).first(std::min<qsizetype>(content.size(), 64 * 1024)).contains('\0');
}

// Finds the header in any letter case, after an optional UTF-8 mark and blanks. Seven characters
// are compared, the length of "#EXTM3U", so attributes may follow it. A list with this header
// escapes both the web page test and the test for too many unusable lines.
bool isExtendedM3u(const QByteArray &content)
{
    QByteArrayView view(content);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    return view.trimmed().first(std::min<qsizetype>(view.trimmed().size(), 7)).compare("#EXTM3U", Qt::CaseInsensitive) == 0;
}

bool looksLikeWebPage(const QByteArray &content, const QByteArray &contentType)
{
    // Panel servers often serve a list as a web page: its content tells.
    if (isExtendedM3u(content))
        return false;
    if (contentType.trimmed().toLower().startsWith("text/html"))
        return true;
    QByteArrayView view(content);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // A page may open with a comment or another tag, so "<html" and "<head" are also looked for
    // within the first 1024 bytes. A leading "<" alone proves nothing, since XML playlists begin
    // with it too.
    const QByteArray opening = view.first(std::min<qsizetype>(view.size(), 1024)).trimmed().toByteArray().toLower();
    return opening.startsWith("<!doctype html") || opening.startsWith("<html")
           || (opening.startsWith("<") && (opening.contains("<html") || opening.contains("<head")));
}


QString lastPart(const QString &location, bool isAddress)
{
    if (isAddress) {
        const QUrl url(location);
        const QString file = url.fileName();
        return file.isEmpty() ? url.host() : file;
    }
    return QFileInfo(location).fileName();
}

}  // namespace

// The comparison minds letter case and the table is in lower case, so callers must lower the
// scheme first.
bool isStreamScheme(const QString &scheme)
{
    static const QStringList schemes = {
        QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("rtsp"),  QStringLiteral("rtsps"),
        QStringLiteral("rtspu"), QStringLiteral("rtmp"),  QStringLiteral("rtmps"), QStringLiteral("rtmpe"),
        QStringLiteral("rtmpt"), QStringLiteral("rtmpte"), QStringLiteral("mms"),  QStringLiteral("mmsh"),
        QStringLiteral("mmst"),  QStringLiteral("mmsu"),  QStringLiteral("pnm"),   QStringLiteral("udp"),
        QStringLiteral("rtp"),   QStringLiteral("srt"),
    };
    return schemes.contains(scheme);
}

QString nameFromSource(const QString &location, bool isAddress)
{
    const QString part = lastPart(location, isAddress);
    // Only the last extension goes: "tv.hd.m3u" gives "tv.hd". ".m3u" leaves nothing, and the
    // fallback name below is used.
    const QString base = part.contains(QLatin1Char('.')) ? part.section(QLatin1Char('.'), 0, -2) : part;
    QString name = shownCaption(base);
    name = name.left(kMaxNameLength);
    return name.isEmpty() ? QStringLiteral("列表") : name;
}

// The first rule broken is the one reported. A name of blanks alone is therefore NameMissing,
// while "tv " with its blank at the end is NameBlank.
std::optional<ListProblem> nameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return ListProblem{ListProblem::Kind::NameMissing};
    if (name.size() > kMaxNameLength)
        return ListProblem{ListProblem::Kind::NameTooLong, 0, {}, kMaxNameLength};
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return ListProblem{ListProblem::Kind::NameControl};
    if (name != name.trimmed())
        return ListProblem{ListProblem::Kind::NameBlank};
    return std::nullopt;
}

// The name is used as given; nameProblem is not run on it here. When `error` is set, `list` may
// already be partly or wholly filled, so callers must look at `error` first.
ImportResult importPlaylist(const QByteArray &bytes, const ListSource &source, const QString &name)
{
    ImportResult result;
    using Kind = ListProblem::Kind;
    if (bytes.size() > kMaxPlaylistBytes) {
        result.error = ListProblem{Kind::TooLarge, 0, {}, kMaxPlaylistBytes};
        return result;
    }
    const QByteArray content = fromUtf16(bytes).value_or(bytes);
    if (content.trimmed().isEmpty()) {
        result.error = ListProblem{Kind::Empty};
        return result;
    }
    if (looksBinary(content)) {
        result.error = ListProblem{Kind::Binary};
        return result;
    }
    if (looksLikeWebPage(content, source.contentType)) {
        result.error = ListProblem{Kind::WebPage};
        return result;
    }
    const QString fileName = lastPart(source.location, source.isAddress);
    const playlists::Format format = playlists::formatOf(content, fileName);
    const playlists::Playlist playlist = playlists::readPlaylist(content, format, fileName);
    if (playlist.error) {
        result.error = format == playlists::Format::Unknown ? ListProblem{Kind::NoFormat}
                                                            : ListProblem{Kind::Unusable, 0, {}, 0, 0, playlist.error};
        return result;
    }

    // From here on this name hides the helper function skipped() above.
    std::vector<ListProblem> &skipped = result.skipped;
    for (const playlists::Problem &problem : playlist.problems)
        skipped.push_back({Kind::FromReader, problem.line, {}, 0, 0, problem});
    // Items that classify refused. `skipped` cannot stand in for this count, as it also holds the
    // reader's problems and the note about the cap.
    qsizetype unusable = 0;

    UserList &list = result.list;
    list.name = name;
    list.source = source.location;
    list.fromAddress = source.isAddress;
    list.updated = QDateTime::currentDateTimeUtc();

    // Groups in the order they first appear, entries of no group after
    // them; within each, a channel a title, its sources in the list's order.
    struct Channel {
        QString caption;
        std::vector<catalog::Entry> sources;
        // The same source twice is one. Most channels have one source or a
        // few; a list of thousands of one title is looked up by key.
        QSet<QString> keys;
        // Adds a source unless an equal one is there already, in which case the first keeps its
        // place. Equal means the same action, target and details; captions are not compared.
        void take(catalog::Entry source)
        {
            constexpr size_t kCompared = 16;
            const auto same = [&source](const catalog::Entry &other) {
                return other.action == source.action && other.target == source.target && other.details == source.details;
            };
            const auto key = [](const catalog::Entry &entry) {
                // The 0x1E marks where a part ends: target "ab" with details "c" and target "a"
                // with details "bc" give different keys.
                return QString::number(int(entry.action)) + QChar(0x1E) + entry.target + QChar(0x1E) + entry.details.packed();
            };
            // While fewer than 16 sources are kept, they are compared one by one and no keys are
            // built. After that the 16 kept ones are entered in `keys` once, and each further
            // source costs one lookup.
            if (sources.size() < kCompared) {
                if (std::any_of(sources.begin(), sources.end(), same))
                    return;
            } else {
                if (keys.isEmpty()) {
                    for (const catalog::Entry &kept : sources)
                        keys.insert(key(kept));
                }
                // A set that did not grow held the key already.
                const qsizetype before = keys.size();
                keys.insert(key(source));
                if (keys.size() == before)
                    return;
            }
            sources.push_back(std::move(source));
        }
    };
    // `byTitle`, like `groupAt` below, holds indexes and not pointers, since push_back may move
    // the elements of either vector. lastChannel looks its channel up anew at each call for the
    // same reason.
    struct Group {
        QString caption;
        std::vector<Channel> channels;
        QHash<QString, size_t> byTitle;
    };
    std::vector<Group> groups(1);  // the first for entries of no group
    QHash<QString, size_t> groupAt;
    // The channel the last item went to, for the further references of one
    // ASX entry; {0, npos} for none.
    std::pair<size_t, size_t> last{0, size_t(-1)};
    const auto lastChannel = [&groups, &last]() -> Channel * {
        return last.second == size_t(-1) ? nullptr : &groups[last.first].channels[last.second];
    };
    qsizetype kept = 0;
    for (const playlists::Item &item : playlist.items) {
        // The cap counts usable items, duplicates included. One note stands for all that is left,
        // this item among them: stopping at index 5 of 8 items leaves 3.
        if (kept == kMaxEntries) {
            const qsizetype left = playlist.items.size() - (&item - playlist.items.data());
            skipped.push_back({ListProblem::Kind::PastEntryCap, item.line, {}, kMaxEntries, left});
            break;
        }
        const Target target = classify(item.target.trimmed(), source);
        if (target.problem) {
            skipped.push_back({*target.problem, item.line, target.detail, target.number});
            ++unusable;
            // When an entry's first reference is skipped, its further ones must not join the
            // channel of the entry before. The next usable one then starts a channel by its own
            // title. A skipped alternative changes nothing, so those after it still join their
            // entry.
            if (!item.alternative)
                last.second = size_t(-1);
            continue;
        }
        ++kept;
        catalog::Entry entry;
        entry.action = target.action;
        entry.target = target.target;
        // A local file carries no stream details, so the same file listed twice with different
        // details is still one source.
        if (entry.action == catalog::ActionKind::Stream)
            entry.details = item.details;
        // The further references of one ASX entry are its sources, whatever
        // their titles.
        if (Channel *channel = lastChannel(); item.alternative && channel) {
            channel->take(std::move(entry));
            continue;
        }
        QString caption = shownCaption(item.title);
        // An entry without a title shows its file's name or its address,
        // a password in it masked: menus and the find pop-up show captions.
        if (caption.isEmpty()) {
            caption = target.action == catalog::ActionKind::LocalFile ? QFileInfo(target.target).fileName()
                                                                      : catalog::maskedPassword(target.target);
        }
        const QString groupCaption = shownCaption(item.group);
        size_t groupIndex = 0;
        if (!groupCaption.isEmpty()) {
            auto found = groupAt.constFind(groupCaption);
            if (found == groupAt.cend()) {
                groups.push_back({groupCaption, {}, {}});
                found = groupAt.insert(groupCaption, groups.size() - 1);
            }
            groupIndex = *found;
        }
        // Taken only now, because the push_back above may have moved the groups.
        Group &group = groups[groupIndex];
        // Equal captions within a group make one channel, however far apart they stand in the
        // list. The same caption in another group is a channel of its own.
        auto channelAt = group.byTitle.constFind(caption);
        if (channelAt == group.byTitle.cend()) {
            group.channels.push_back({caption, {}, {}});
            channelAt = group.byTitle.insert(caption, group.channels.size() - 1);
        }
        last = {groupIndex, *channelAt};
        lastChannel()->take(std::move(entry));
    }

    // A channel of one source is that source; of several, its sources are
    // its submenu.
    const auto channelEntry = [](Channel &channel) {
        // The channel is emptied here, its sources and caption moved out, so each one can be
        // turned into an entry only once.
        std::vector<catalog::Entry> &sources = channel.sources;
        catalog::Entry entry;
        if (sources.size() == 1) {
            entry = std::move(sources.front());
        } else {
            entry.action = catalog::ActionKind::Sources;
            for (size_t i = 0; i < sources.size(); ++i)
                sources[i].caption = sourceCaption(int(i) + 1);
            entry.children = std::move(sources);
        }
        // Must follow the branches above: moving the single source into `entry` would overwrite a
        // caption set earlier.
        entry.caption = std::move(channel.caption);
        entry.pinyin = pinyinOf(entry.caption);
        return entry;
    };
    for (size_t g = 1; g < groups.size(); ++g) {
        catalog::Entry groupEntry;
        groupEntry.caption = groups[g].caption;
        groupEntry.pinyin = pinyinOf(groupEntry.caption);
        groupEntry.children.reserve(groups[g].channels.size());
        for (Channel &channel : groups[g].channels)
            groupEntry.children.push_back(channelEntry(channel));
        list.root.children.push_back(std::move(groupEntry));
    }
    for (Channel &channel : groups.front().channels)
        list.root.children.push_back(channelEntry(channel));
    list.guideAddresses = playlist.guideAddresses;

    // The reader's problems were added before those found here, so sorting by line merges the two.
    // Being stable, it keeps the reader's first on a shared line.
    std::stable_sort(skipped.begin(), skipped.end(),
                     [](const ListProblem &a, const ListProblem &b) { return a.line < b.line; });

    // A plain list (no "#EXTM3U") is only lines: a text file named .m3u
    // would pass for one, so most of its lines must be something to open.
    const qsizetype usable = qsizetype(playlist.items.size()) - unusable;
    // Of 10 items, 6 refused against 4 usable ends the import, while 5 against 5 passes. Items
    // past the cap were never classified and count as usable.
    if (format == playlists::Format::M3u && !isExtendedM3u(content) && unusable > usable) {
        result.error = ListProblem{Kind::LinesNotEntries, 0, {}, unusable, qint64(playlist.items.size())};
        return result;
    }
    // Tells a playlist that held no items from one whose items were all refused; the latter
    // reports how many there were.
    if (list.root.children.empty()) {
        result.error = playlist.items.empty() ? ListProblem{Kind::NoEntries}
                                              : ListProblem{Kind::NoneUsable, 0, {}, 0, qint64(playlist.items.size())};
        return result;
    }
    list.root.pinyin = pinyinOf(name);
    // Runs on the finished tree: an entry added after this call would not pass through it.
    nameEntries(&list);
    return result;
}

}  // namespace userlists
