#pragma once

#include "linkcheck/checktargets.h"
#include "linkcheck/streamprobe.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace linkcheck {

// Checks targets with at most `jobs` probes at once, each within
// `timeoutMs`. Every distinct address is probed once, whether it is a target
// or a REF of a playlist. A host and port that could not be connected to
// answers for all of its addresses, so a dead server costs one time-out, not
// one per film; until its first probe has ended no second one is started.
// Deleting the check ends it at once: every open connection is closed.
class LinkCheck : public QObject {
    Q_OBJECT

public:
    LinkCheck(std::vector<CheckTarget> targets, int jobs, int timeoutMs, QObject *parent = nullptr);

    int targetCount() const { return int(m_targets.size()); }
    // Number of distinct stream addresses to probe.
    int probeCount() const { return int(m_probes.size()); }
    // The whole run, reading the playlists included, ends within this;
    // whatever is still open then counts as timed out. Greedy scheduling with one probe waiting on another per
    // server needs at most two rounds more than the probes fill.
    int limitMs() const;

    void start();
    // Results in the order of the targets, once finished() has come.
    const std::vector<CheckResult> &results() const { return m_results; }
    // Since the check was made: reading the playlists counts.
    qint64 elapsedMs() const { return m_clock.elapsed(); }

signals:
    void progress(int done, int total);
    void finished();

private:
    struct Probe {
        QString address;
        StreamProbe::Headers headers;
        QString endpoint;  // empty for an address that does not parse
        bool started = false;
        bool done = false;
        ProbeResult result;
    };

    void prepare();
    int addProbe(const QString &address, const StreamProbe::Headers &headers = {});
    void startMore();
    bool mayStart(const Probe &probe) const;
    void complete(int index, const ProbeResult &result);
    void endRun();
    ProbeResult resultOf(const CheckTarget &target, const QString &playlistFault, const QStringList &refs) const;

    std::vector<CheckTarget> m_targets;
    int m_jobs;
    int m_timeoutMs;
    std::vector<Probe> m_probes;
    QHash<QString, int> m_probeByAddress;
    std::vector<QString> m_playlistFaults;  // per target: why a playlist is unusable
    std::vector<QStringList> m_refs;        // per target: the playlist's REFs
    QHash<QString, ProbeResult> m_deadEndpoints;
    QSet<QString> m_endpointsInFirstProbe;
    QSet<QString> m_endpointsTried;
    int m_running = 0;
    int m_done = 0;
    bool m_ended = false;
    QTimer m_runLimit;
    QElapsedTimer m_clock;
    std::vector<CheckResult> m_results;
};

// Runs a check to its end in a local event loop.
std::vector<CheckResult> runLinkCheck(LinkCheck &check);

}  // namespace linkcheck
