/*
 * Reads a PLS list in two passes: the first goes through the lines and gathers addresses and
 * titles under their entry number, the second walks the numbers upwards and turns each entry that
 * has an address into an item. Lines outside a "[playlist]" section are passed over. What cannot
 * be used is noted as a problem and the reading goes on; the one error is a text without that
 * section.
 */
#include "playlists/plsplaylist.h"

#include <QStringView>

#include <map>

namespace playlists {
namespace {

// Lists number their entries from 1; a number past this is a typo or a
// file built to make the reader allocate.
constexpr int kMaxEntryNumber = 10'000'000;

// File and Title may come in either order, so an entry begins with whichever is met first and is
// judged once all lines are read.
struct Numbered {
    Item item;
    bool hasFile = false;
    int titleLine = 0;
};

// "File12" → ("file", 12); -1 when the key has no number or a bad one.
int numberAfter(QStringView key, QStringView word)
{
    // A bare "file" has no number; "filename" and "File0" give -1 further down, so readPls reports
    // all three as unknown keys.
    if (key.size() <= word.size() || !key.startsWith(word, Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const int number = key.mid(word.size()).toInt(&ok);
    return ok && number >= 1 && number <= kMaxEntryNumber ? number : -1;
}

}  // namespace

Playlist readPls(const QString &text)
{
    Playlist playlist;
    std::map<int, Numbered> entries;
    bool inPlaylist = false;
    bool sawSection = false;
    int lineNumber = 0;
    QString lines = text;
    // CRLF goes first: turning each CR into a line end before that would make two of every CRLF
    // and put the line numbers out.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QStringView line : QStringView(lines).tokenize(u'\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (lineNumber == 1 && line.startsWith(u'\xFEFF'))
            line = line.mid(1);
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Another section's header closes this one; sawSection remembers that it was there.
            inPlaylist = line.compare(u"[playlist]", Qt::CaseInsensitive) == 0;
            sawSection = sawSection || inPlaylist;
            continue;
        }
        if (!inPlaylist)
            continue;
        // The first '=' divides, so "File1=a?b=c" keeps "a?b=c" as its value. At position 0 there
        // is no key.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) {
            playlist.problems.push_back({Problem::Kind::NotKeyValue, lineNumber});
            continue;
        }
        const QStringView key = line.left(equals).trimmed();
        const QStringView value = line.mid(equals + 1).trimmed();
        if (const int n = numberAfter(key, u"file"); n > 0) {
            // A repeated number overwrites the earlier address, as a repeated title does.
            Numbered &entry = entries[n];
            entry.item.target = value.toString();
            entry.item.line = lineNumber;
            entry.hasFile = true;
        } else if (const int n = numberAfter(key, u"title"); n > 0) {
            Numbered &entry = entries[n];
            entry.item.title = value.toString();
            entry.titleLine = lineNumber;
        } else if (numberAfter(key, u"length") < 0 && key.compare(u"numberofentries", Qt::CaseInsensitive) != 0
                   && key.compare(u"version", Qt::CaseInsensitive) != 0) {
            playlist.problems.push_back({Problem::Kind::UnknownKey, lineNumber, key.left(40).toString()});
        }
    }
    if (!sawSection) {
        playlist.error = Problem{Problem::Kind::NoPlaylistSection};
        return playlist;
    }
    // The map is sorted and holds just the numbers that occur: File900 and File2 make two entries,
    // and File2 comes out first.
    for (auto &[number, entry] : entries) {
        if (!entry.hasFile) {
            playlist.problems.push_back({Problem::Kind::TitleWithoutFile, entry.titleLine, {}, number});
            continue;
        }
        playlist.items.push_back(std::move(entry.item));
    }
    return playlist;
}

}  // namespace playlists
