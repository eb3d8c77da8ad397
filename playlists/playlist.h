#pragma once

#include "catalog/streamdetails.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Playlists as players in the wild write them: extended M3U, XSPF, PLS and
// ASX. Each reader is tolerant: it takes what it can, tells what it could
// not by line, and refuses a file only when nothing of it is a playlist.
namespace playlists {

struct Item {
    QString title;   // as the list gives it; may be empty
    QString group;   // "group-title", "#EXTGRP", XSPF's album; may be empty
    QString target;  // as written: an address, a path, possibly relative
    int line = 0;    // where the item's address stands, from 1; 0 unknown
    // What the list says of the stream: the attributes of its "#EXTINF"
    // (tvg-id, tvg-name, tvg-logo, radio, catch-up), its #EXTVLCOPT lines or
    // an address's "|User-Agent=…&Referer=…", which is no part of it.
    catalog::StreamDetails details = {};
    // Another source of the item before it: an ASX ENTRY's further REFs.
    bool alternative = false;
};

// Something the reader skipped (a line it could not read, an item without
// an address), or why it gave the file up. Line 0 stands for the file as a
// whole. Worded by whoever tells it (problemwords.h for English).
struct Problem {
    enum class Kind {
        // Skipped, the rest read.
        InfoWithoutAddress,    // "#EXTINF" with no address after it
        InfoWithoutTitle,      // "#EXTINF" with no title after its comma
        NotKeyValue,           // a PLS line that is no KEY=value
        UnknownKey,            // a PLS key: `detail`
        TitleWithoutFile,      // PLS "Title<number>" without "File<number>"
        TrackWithoutLocation,  // an XSPF track
        NotUtf8,               // bytes that are not UTF-8 were replaced
        // The file given up.
        NoFormat,              // not M3U, XSPF, PLS or ASX
        WrongRoot,             // the root element is <`detail`>, not <`expected`>
        NoRoot,                // no <`expected`> element
        NoReference,           // an ASX without <REF>
        NoPlaylistSection,     // a PLS without "[playlist]"
        DocumentType,          // a document type declaration, refused
        TooDeep,               // elements nested more than `number` deep
        XmlError,              // `detail`: the XML reader's own words
    };
    Kind kind;
    int line = 0;
    QString detail = {};
    qint64 number = 0;
    QString expected = {};
};

// An item as a playlist is written for another player.
struct WrittenItem {
    QString title;
    QString group;
    QString address;  // a stream's address
    QByteArray file;  // or the bytes of a file's path
    catalog::StreamDetails details = {};
    bool isFile() const { return !file.isEmpty(); }
};

struct Playlist {
    std::optional<Problem> error;  // none when the file is a playlist of this format
    std::vector<Item> items;
    std::vector<Problem> problems;
    // Where the list's programme guide is: "#EXTM3U x-tvg-url="…"" (or
    // url-tvg), several separated by commas.
    QStringList guideAddresses = {};
};

enum class Format { Unknown, M3u, Xspf, Pls, Asx };

// The format by what the content starts with ("#EXTM3U", "[playlist]", an
// <ASX> or <playlist> root), else by the name's suffix (".m3u8", ".pls"...).
// `name` is a file name or the last part of an address.
Format formatOf(const QByteArray &content, const QString &name);

// Text of a line-based playlist: UTF-8 (a byte-order mark dropped), else,
// where `legacyFallback` allows, GB18030, in which Chinese lists are often
// saved. Undecodable bytes of UTF-8 text become U+FFFD and `*lossy` is set.
QString decodedText(const QByteArray &content, bool legacyFallback, bool *lossy = nullptr);

// Reads the content as the given format; Unknown gives an error.
Playlist readPlaylist(const QByteArray &content, Format format, const QString &name);

}  // namespace playlists
