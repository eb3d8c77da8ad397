#pragma once

#include "linkcheck/checktargets.h"

#include <QDateTime>

#include <optional>
#include <vector>

// The last link check as each user's cache keeps it
// (~/.cache/kesmira/links.json): written whole by the window and by
// "kesmira-catalog check --save", read by the window for its marks. It holds
// no password: a stream is kept by its address with the password masked,
// which is all the probe ever sends.
namespace linkcheck {

enum class LinkState : quint8 {
    Working,      // the stream's own protocol answered
    Unconfirmed,  // only its port accepted a connection
    Dead,
    NotChecked,   // a kind of address no probe can ask
};
LinkState stateOf(const ProbeResult &result);

struct CheckedLinks {
    struct Target {
        QString key;  // targetKey()
        LinkState state = LinkState::NotChecked;
        QStringList entries;  // the names of the entries that opened it then
    };
    QDateTime checked;  // when the check ended
    std::vector<Target> targets;
};

// A cache file larger than this is not read.
constexpr qint64 kMaxCheckedLinksBytes = 64 << 20;

QString checkedLinksFile();

// How a target is kept: a stream by its address with the password masked,
// a file as "file:" and the percent-encoded bytes of its path.
QString targetKey(const QString &address, const QByteArray &file);
QString targetKey(const CheckTarget &target);

// The results as the file keeps them.
CheckedLinks checkedLinksOf(const std::vector<CheckResult> &results, const QDateTime &checked);

QByteArray serialized(const std::vector<CheckResult> &results, const QDateTime &checked);
// nullopt when the bytes are no results of a check.
std::optional<CheckedLinks> deserialized(const QByteArray &bytes);

// Replaces the file whole, never what is not a regular file; empty, or why
// it could not.
QString saveCheckedLinks(const std::vector<CheckResult> &results, const QDateTime &checked);
// The last check, or nullopt when there is none or the file cannot be used:
// such a file marks nothing and is replaced at the next check.
std::optional<CheckedLinks> loadCheckedLinks();

}  // namespace linkcheck
