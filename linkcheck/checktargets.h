#pragma once

#include "catalog/reachable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// What a link check asks about and what it found: shared by the probes, the
// catalog tool, the window and the results kept per user. Nothing here
// needs the network.
namespace linkcheck {

enum class Outcome {
    Reachable,
    Refused,
    TimedOut,
    NameNotFound,
    NoRoute,
    Error,       // the protocol's own answer or another fault, told in the detail
    NotChecked,  // a kind of address no probe can ask (udp, rtp, an unknown port)
};

struct ProbeResult {
    Outcome outcome = Outcome::Error;
    QString detail;  // what was answered or went wrong; never holds a password
    // Whether a connection was made. A failure before it (refused, timed
    // out, no such name) holds for every address on the same host and port.
    bool connected = false;
    // Whether the stream's own protocol answered (rtsp, http). mms, mmst and
    // pnm are reached at the TCP level only: a port that accepts says little,
    // and some networks accept every port.
    bool confirmed = false;

    bool reachable() const { return outcome == Outcome::Reachable; }
    // Neither reachable nor left unasked.
    bool dead() const { return outcome != Outcome::Reachable && outcome != Outcome::NotChecked; }
    // For reports, with the probes (kesmira_linkprobe): "reachable",
    // "unconfirmed" (reached, but only at its port), "refused", "timed out",
    // "name not found", "no route to host", "error" or "not checked".
    QString word() const;
    // The word with the detail in parentheses; for an error the detail alone.
    QString text() const;
};

// One thing to check: a stream address, or a playlist file whose REFs are
// checked in turn.
struct CheckTarget {
    QString address;      // the stream address, or the playlist's path as shown
    QByteArray file;      // a playlist: the bytes of its full path; empty for a stream
    QStringList entries;  // names of the entries (the catalog's, a list's) that open it
    // What the stream's server wants to see, asked with it (a user's list).
    QString userAgent = {};
    QString referrer = {};

    bool playlist() const { return !file.isEmpty(); }
};

// Files read for a check are regular files of at most these sizes: a target
// list holds some thousand lines, a playlist a few entries; all playlists
// of one run together are bounded too.
constexpr qint64 kMaxTargetListBytes = 16 << 20;
constexpr qint64 kMaxPlaylistBytes = 1 << 20;
constexpr qint64 kMaxPlaylistBytesPerRun = 64 << 20;

// A check as the window runs it, and as the catalog tool does by default.
constexpr int kDefaultJobs = 8;
constexpr int kDefaultTimeoutMs = 5000;

struct CheckResult {
    CheckTarget target;
    ProbeResult result;
};

// The distinct targets of the reachable entries, in menu order.
std::vector<CheckTarget> catalogTargets(const std::vector<catalog::ReachableEntry> &entries);
// Targets written one a line; a line with "://" is a stream address (UTF-8),
// any other a playlist file named by the line's bytes. Blank lines and lines
// starting with '#' are skipped, and a target given twice is checked once.
std::vector<CheckTarget> targetsFromList(const QByteArray &list);

}  // namespace linkcheck
