#pragma once

#include <QByteArray>
#include <QString>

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
};

// Something the reader skipped: a line it could not read, or an item
// without an address. Line 0 stands for the file as a whole.
struct Problem {
    int line = 0;
    QString text;
};

struct Playlist {
    QString error;  // empty when the file is a playlist of this format
    std::vector<Item> items;
    std::vector<Problem> problems;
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
