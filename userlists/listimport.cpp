/*
 * Turns a playlist's bytes into a UserList, or into the reason why it cannot be one.
 * importPlaylist first refuses content by its bytes, then has the playlists reader parse it and
 * passes each item's target through classify, which yields an action to run or a problem to
 * report. Kept items become a tree at most two levels deep, groups before ungrouped entries, an
 * order ListsMenu relies on. What an entry may name depends on the ListSource: a list from an
 * address can name network streams only.
 */
#include "userlists/listimport.h"

#include "catalog/streamaddress.h"
#include "playlists/playlist.h"
#include "userlists/pinyin.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

namespace userlists {
namespace {

// Counted in UTF-16 units, so a character outside the basic plane counts as two.
constexpr qsizetype kMaxNameLength = 100;

// Either an action with its target or a non-empty `problem`. importPlaylist looks at `problem`
// alone to decide, so a refusal must always set it.
struct Target {
    catalog::ActionKind action = catalog::ActionKind::None;
    QString target;
    QString problem;  // why the entry is skipped
};

// The scheme in lower case, or empty. The pattern wants at least two characters before the colon,
// so "C:\a.mp3" has no scheme here and reaches the Windows path test in classify.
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
    static const QMimeDatabase database;
    const QString type = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    // Media and playlist types registered under "application/", which the two prefix tests below
    // would miss.
    static const QStringList otherMedia = {
        QStringLiteral("application/vnd.apple.mpegurl"), QStringLiteral("application/x-mpegurl"),
        QStringLiteral("application/xspf+xml"),          QStringLiteral("application/vnd.ms-asf"),
        QStringLiteral("application/ogg"),               QStringLiteral("application/vnd.rn-realmedia"),
        QStringLiteral("application/vnd.rn-realmedia-vbr"), QStringLiteral("application/x-matroska"),
    };
    return type.startsWith(QLatin1String("video/")) || type.startsWith(QLatin1String("audio/"))
           || otherMedia.contains(type);
}

// Judges the name only and does not look whether the file exists, so a missing file still becomes
// an entry. cleanPath makes "/music/x/../a.mp3" into "/music/a.mp3".
Target localFile(const QString &path)
{
    if (!isMediaOrPlaylistName(path))
        return {{}, {}, QStringLiteral("'%1' is not a media or playlist file").arg(QFileInfo(path).fileName())};
    return {catalog::ActionKind::LocalFile, QDir::cleanPath(path), {}};
}

// Decides what one target is. The order matters: the refusals that hold for any target come first,
// then the schemes, and only text without a scheme is treated as a path. `written` comes in
// already trimmed.
Target classify(const QString &written, const ListSource &source)
{
    if (written.isEmpty())
        return {{}, {}, QStringLiteral("no address")};
    // A program given such a target as an argument could take it for an option. This also refuses
    // a relative file name such as "-a.mp3".
    if (written.startsWith(QLatin1Char('-')))
        return {{}, {}, QStringLiteral("an address starting with '-' is refused")};
    if (std::any_of(written.cbegin(), written.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return {{}, {}, QStringLiteral("an address holding a control character is refused")};

    const QString scheme = schemeOf(written);
    if (isStreamScheme(scheme)) {
        if (!written.mid(scheme.size()).startsWith(QLatin1String("://")) || written.size() <= scheme.size() + 3)
            return {{}, {}, QStringLiteral("'%1:' without an address after '//'").arg(scheme)};
        return {catalog::ActionKind::Stream, written, {}};
    }
    if (scheme == QLatin1String("file")) {
        if (source.isAddress)
            return {{}, {}, QStringLiteral("a list from an address may not name files on this computer")};
        // toLocalFile gives an empty path for a URL that is no local file, and a relative path has
        // no sure folder to start from.
        const QString path = QUrl(written).toLocalFile();
        if (path.isEmpty() || !QDir::isAbsolutePath(path))
            return {{}, {}, QStringLiteral("an unusable file: address")};
        return localFile(path);
    }
    // Stream schemes and "file" are dealt with above, so what is left here is refused. The cut to
    // 20 characters keeps a long one from filling the report.
    if (!scheme.isEmpty())
        return {{}, {}, QStringLiteral("'%1:' is not a stream a player opens").arg(scheme.left(20))};
    if (written.size() > 1 && written.at(1) == QLatin1Char(':'))
        return {{}, {}, QStringLiteral("a Windows path")};

    // A relative or absolute path: beside the list, or under its address.
    if (source.isAddress) {
        const QUrl resolved = QUrl(source.location).resolved(QUrl(written));
        const QString address = resolved.toString(QUrl::FullyEncoded);
        if (!isStreamScheme(resolved.scheme().toLower()) || resolved.host().isEmpty())
            return {{}, {}, QStringLiteral("'%1' does not name a stream").arg(written.left(60))};
        return {catalog::ActionKind::Stream, address, {}};
    }
    // A relative path starts at the list's own folder, not the process's: "cd/1.mp3" in
    // "/music/a.m3u" gives "/music/cd/1.mp3".
    const QString path = QDir::isAbsolutePath(written) ? written
                                                       : QFileInfo(source.location).absoluteDir().filePath(written);
    return localFile(path);
}

// A zero byte in the first 64 KiB marks binary content. Latin text in UTF-16 has such bytes too
// and is refused with it.
bool looksBinary(const QByteArray &content)
{
    return QByteArrayView(content).first(std::min<qsizetype>(content.size(), 64 * 1024)).contains('\0');
}

bool looksLikeWebPage(const QByteArray &content, const QByteArray &contentType)
{
    if (contentType.trimmed().toLower().startsWith("text/html"))
        return true;
    QByteArrayView view(content);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // The first 1024 bytes are enough to see an opening tag. An XSPF file also begins with "<", so
    // beyond the two plain openings an "<html" or "<head" must appear as well.
    const QByteArray opening = view.first(std::min<qsizetype>(view.size(), 1024)).trimmed().toByteArray().toLower();
    return opening.startsWith("<!doctype html") || opening.startsWith("<html")
           || (opening.startsWith("<") && (opening.contains("<html") || opening.contains("<head")));
}

bool isExtendedM3u(const QByteArray &content)
{
    QByteArrayView view(content);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // The length is capped because first() must not be asked for more than there is; content
    // shorter than seven bytes simply fails the comparison.
    return view.trimmed().first(std::min<qsizetype>(view.trimmed().size(), 7)).compare("#EXTM3U", Qt::CaseInsensitive) == 0;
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

bool isStreamScheme(const QString &scheme)
{
    // All in lower case and compared exactly, so callers must lower the scheme before asking.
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
    // Drops only the last suffix: "top.hits.m3u" gives "top.hits". A host used as the name loses
    // its last part in the same way.
    const QString base = part.contains(QLatin1Char('.')) ? part.section(QLatin1Char('.'), 0, -2) : part;
    QString name = base.trimmed();
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    name = name.left(kMaxNameLength);
    // ".m3u" leaves nothing before its dot, so it gets this stock name.
    return name.isEmpty() ? QStringLiteral("列表") : name;
}

QString nameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("a list needs a name");
    if (name.size() > kMaxNameLength)
        return QStringLiteral("a list's name has at most %1 characters").arg(kMaxNameLength);
    // The category also covers U+0080 to U+009F, a wider range than classify tests in targets.
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("a list's name may not hold control characters");
    // Blanks at the ends are refused, not trimmed, so the caller must trim first if it wants to
    // accept them.
    if (name != name.trimmed())
        return QStringLiteral("a list's name may not start or end with a blank");
    return {};
}

// Some errors are found only after `list` has been filled, so callers must check ok() before using
// it.
ImportResult importPlaylist(const QByteArray &content, const ListSource &source, const QString &name)
{
    ImportResult result;
    if (content.trimmed().isEmpty()) {
        result.error = QStringLiteral("it is empty");
        return result;
    }
    // Content of exactly kMaxPlaylistBytes is still accepted.
    if (content.size() > kMaxPlaylistBytes) {
        result.error = QStringLiteral("it is too large (more than %1 MiB)").arg(kMaxPlaylistBytes >> 20);
        return result;
    }
    if (looksBinary(content)) {
        result.error = QStringLiteral("it is a binary file, not a playlist");
        return result;
    }
    if (looksLikeWebPage(content, source.contentType)) {
        result.error = QStringLiteral("it is a web page (HTML), not a playlist");
        return result;
    }
    const QString fileName = lastPart(source.location, source.isAddress);
    const playlists::Format format = playlists::formatOf(content, fileName);
    const playlists::Playlist playlist = playlists::readPlaylist(content, format, fileName);
    if (!playlist.error.isEmpty()) {
        result.error = format == playlists::Format::Unknown ? QStringLiteral("it is not a playlist (M3U, XSPF, PLS or ASX)")
                                                            : QStringLiteral("it is not a usable playlist: ") + playlist.error;
        return result;
    }

    struct Skipped {
        int line;
        QString text;
    };
    // Collects the reader's problems and the targets refused below, to be merged by line later.
    std::vector<Skipped> skipped;
    for (const playlists::Problem &problem : playlist.problems)
        skipped.push_back({problem.line, problem.text});
    // Counts refused items only, not the reader's problems, so that it can be subtracted from the
    // number of items.
    qsizetype unusable = 0;

    UserList &list = result.list;
    list.name = name;
    list.source = source.location;
    list.fromAddress = source.isAddress;
    list.updated = QDateTime::currentDateTimeUtc();

    // Groups in the order they first appear; entries of no group after them.
    QHash<QString, qsizetype> groupAt;
    // Held back until the groups are complete. groupAt stores indexes, not pointers, because
    // adding a group can move the elements of `children`.
    std::vector<catalog::Entry> ungrouped;
    for (const playlists::Item &item : playlist.items) {
        const Target target = classify(item.target.trimmed(), source);
        if (!target.problem.isEmpty()) {
            skipped.push_back({item.line, target.problem});
            ++unusable;
            continue;
        }
        catalog::Entry entry;
        entry.caption = item.title.trimmed();
        // An entry without a title shows its file's name or its address,
        // a password in it masked: menus and the find pop-up show captions.
        if (entry.caption.isEmpty()) {
            entry.caption = target.action == catalog::ActionKind::LocalFile ? QFileInfo(target.target).fileName()
                                                                            : catalog::maskedPassword(target.target);
        }
        entry.action = target.action;
        entry.target = target.target;
        entry.pinyin = pinyinOf(entry.caption);
        const QString group = item.group.trimmed();
        if (group.isEmpty()) {
            ungrouped.push_back(std::move(entry));
            continue;
        }
        // A group named again further down joins the first one of that name, compared after
        // trimming and with case. A new group takes the last index, so the first gets 0.
        auto found = groupAt.constFind(group);
        if (found == groupAt.cend()) {
            catalog::Entry groupEntry;
            groupEntry.caption = group;
            groupEntry.pinyin = pinyinOf(group);
            list.root.children.push_back(std::move(groupEntry));
            found = groupAt.insert(group, qsizetype(list.root.children.size()) - 1);
        }
        list.root.children[size_t(*found)].children.push_back(std::move(entry));
    }
    // ListsMenu::fillList finds the end of the groups by the first child without children. That
    // works because a group is made only when an entry goes into it, so none is empty.
    std::move(ungrouped.begin(), ungrouped.end(), std::back_inserter(list.root.children));

    // Problems without a line number sort to the front, and those of one line keep their order.
    std::stable_sort(skipped.begin(), skipped.end(), [](const Skipped &a, const Skipped &b) { return a.line < b.line; });
    for (const Skipped &skip : skipped)
        result.skipped.append(skip.line > 0 ? QStringLiteral("line %1: %2").arg(skip.line).arg(skip.text) : skip.text);

    // A plain list (no "#EXTM3U") is only lines: a text file named .m3u
    // would pass for one, so most of its lines must be something to open.
    const qsizetype usable = qsizetype(playlist.items.size()) - unusable;
    // Of 10 items, 6 refused against 4 usable turns the file down, while 5 against 5 lets it
    // through.
    if (format == playlists::Format::M3u && !isExtendedM3u(content) && unusable > usable) {
        result.error = QStringLiteral("it does not read as a playlist: %1 of its %2 lines name nothing to open")
                           .arg(unusable)
                           .arg(playlist.items.size());
        return result;
    }
    if (list.root.children.empty()) {
        // The reason in brackets is the first skipped one in line order; value(0) gives an empty
        // text if there is none.
        result.error = playlist.items.empty() ? QStringLiteral("it holds no entries")
                                              : QStringLiteral("none of its %1 entries can be opened (%2)")
                                                    .arg(playlist.items.size())
                                                    .arg(result.skipped.value(0));
        return result;
    }
    list.root.pinyin = pinyinOf(name);
    // Names are given once groups and entries stand in their final places; the menus use them as
    // object names.
    nameEntries(&list);
    return result;
}

}  // namespace userlists
