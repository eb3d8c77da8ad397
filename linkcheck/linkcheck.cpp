/*
 * Turns a list of targets into distinct probes, runs them within one overall time limit and works
 * out a result for each target. The constructor reads the playlists and fills the probe table;
 * start() then lets startMore() fill the free jobs, and each ended probe records its result
 * through complete() and queues startMore() again. endRun() closes the run, when the last probe is
 * done or the limit strikes, builds the results and emits finished(). Probes are known by their
 * index in m_probes, which does not grow after construction, so indexes and references into it
 * stay good.
 */
#include "linkcheck/linkcheck.h"

#include "playlists/asxplaylist.h"
#include "playlists/problemwords.h"

#include "platform/regularfile.h"

#include <QEventLoop>

namespace linkcheck {
namespace {

// Failures that happen before a connection and so hold for the endpoint.
bool endpointIsDead(const ProbeResult &result)
{
    // An Error or NotChecked tells of the one address only, and so does a time-out after
    // connecting: the host was there.
    return !result.connected
        && (result.outcome == Outcome::Refused || result.outcome == Outcome::TimedOut
            || result.outcome == Outcome::NameNotFound || result.outcome == Outcome::NoRoute);
}

}  // namespace

// The clock starts before prepare(), so that reading playlists uses up part of limitMs(). At least
// one job and one millisecond are kept: limitMs() divides by the jobs.
LinkCheck::LinkCheck(std::vector<CheckTarget> targets, int jobs, int timeoutMs, QObject *parent)
    : QObject(parent), m_targets(std::move(targets)), m_jobs(qMax(1, jobs)), m_timeoutMs(qMax(1, timeoutMs))
{
    m_clock.start();
    m_runLimit.setSingleShot(true);
    connect(&m_runLimit, &QTimer::timeout, this, &LinkCheck::endRun);
    prepare();
}

// Returns the index of the address's probe. The first mention decides the headers: an address met
// first as a REF keeps none, even if a later target has some.
int LinkCheck::addProbe(const QString &address, const StreamProbe::Headers &headers)
{
    if (const auto found = m_probeByAddress.constFind(address); found != m_probeByAddress.cend())
        return found.value();
    const std::optional<catalog::StreamAddress> parsed = catalog::StreamAddress::parse(address);
    Probe probe;
    probe.address = address;
    probe.headers = headers;
    probe.endpoint = parsed ? parsed->endpoint() : QString();
    m_probes.push_back(probe);
    m_probeByAddress.insert(address, int(m_probes.size()) - 1);
    return int(m_probes.size()) - 1;
}

// Playlists are local files: read now, so the number of probes is known
// before the run starts.
void LinkCheck::prepare()
{
    qint64 playlistBytes = 0;
    for (const CheckTarget &target : m_targets) {
        QString fault;
        QStringList refs;
        if (target.playlist()) {
            // With 63.5 MiB read already, the next file may hold 0.5 MiB instead of 1.
            const platform::FileContent file = playlistBytes < kMaxPlaylistBytesPerRun
                ? platform::readRegularFile(target.file, qMin(kMaxPlaylistBytes, kMaxPlaylistBytesPerRun - playlistBytes))
                : platform::FileContent{{}, QStringLiteral("the run's %1 MiB of playlists are read").arg(kMaxPlaylistBytesPerRun >> 20)};
            playlistBytes += file.bytes.size();
            if (file.missing) {
                fault = QStringLiteral("no playlist file");
            } else if (!file.ok()) {
                fault = QStringLiteral("playlist not read: ") + file.error;
            } else {
                const playlists::Playlist playlist = playlists::readAsx(file.bytes);
                fault = playlist.error ? QStringLiteral("not an ASX playlist: ") + playlists::englishTextWithLine(*playlist.error)
                                       : QString();
                for (const playlists::Item &item : playlist.items)
                    refs << item.target;
            }
            for (const QString &ref : std::as_const(refs))
                addProbe(ref);
        } else {
            addProbe(target.address, {target.userAgent, target.referrer});
        }
        // One entry per target, for streams too, so that endRun() can go by the target's index.
        m_playlistFaults.push_back(fault);
        m_refs.push_back(refs);
    }
}

int LinkCheck::limitMs() const
{
    // The division rounds up: 20 probes on 8 jobs fill 3 rounds, plus 2 makes 5, and at 5000 ms
    // each the limit is 26000 ms.
    const int rounds = (probeCount() + m_jobs - 1) / m_jobs + 2;
    return rounds * m_timeoutMs + 1000;
}

void LinkCheck::start()
{
    m_runLimit.start(int(qMax<qint64>(0, limitMs() - m_clock.elapsed())));
    // Queued, so that finished() comes after start() has returned, when runLinkCheck() is in its
    // loop.
    if (m_probes.empty())
        QMetaObject::invokeMethod(this, &LinkCheck::endRun, Qt::QueuedConnection);
    else
        startMore();
}

bool LinkCheck::mayStart(const Probe &probe) const
{
    // A dead endpoint may start at once, since startMore() answers it without a connection.
    return probe.endpoint.isEmpty() || m_deadEndpoints.contains(probe.endpoint)
        || !m_endpointsInFirstProbe.contains(probe.endpoint);
}

void LinkCheck::startMore()
{
    for (int index = 0; index < int(m_probes.size()) && m_running < m_jobs && !m_ended; ++index) {
        Probe &probe = m_probes[size_t(index)];
        if (probe.started || !mayStart(probe))
            continue;
        probe.started = true;
        if (const auto dead = m_deadEndpoints.constFind(probe.endpoint); dead != m_deadEndpoints.cend()) {
            complete(index, dead.value());
            continue;
        }
        const QString endpoint = probe.endpoint;
        // Of ten addresses on one server the first goes alone; once it has connected, the other
        // nine may fill the jobs.
        if (!endpoint.isEmpty() && !m_endpointsTried.contains(endpoint)) {
            m_endpointsTried.insert(endpoint);
            m_endpointsInFirstProbe.insert(endpoint);
        }
        // Counted before start(), which may emit finished() before it returns, as for an address
        // that does not parse.
        ++m_running;
        auto *streamProbe = new StreamProbe(probe.address, m_timeoutMs, this, probe.headers);
        connect(streamProbe, &StreamProbe::finished, this, [this, index, endpoint, streamProbe](const ProbeResult &result) {
            streamProbe->deleteLater();
            --m_running;
            m_endpointsInFirstProbe.remove(endpoint);
            if (endpointIsDead(result))
                m_deadEndpoints.insert(endpoint, result);
            complete(index, result);
            // Not from inside the probe's own signal: it may come while
            // startMore() is still looping.
            QMetaObject::invokeMethod(this, &LinkCheck::startMore, Qt::QueuedConnection);
        });
        streamProbe->start();
    }
}

void LinkCheck::complete(int index, const ProbeResult &result)
{
    Probe &probe = m_probes[size_t(index)];
    if (probe.done || m_ended)
        return;
    probe.done = true;
    probe.result = result;
    ++m_done;
    emit progress(m_done, probeCount());
    if (m_done == probeCount())
        QMetaObject::invokeMethod(this, &LinkCheck::endRun, Qt::QueuedConnection);
}

ProbeResult LinkCheck::resultOf(const CheckTarget &target, const QString &playlistFault, const QStringList &refs) const
{
    if (!target.playlist())
        return m_probes[size_t(m_probeByAddress.value(target.address))].result;
    if (!playlistFault.isEmpty())
        return {Outcome::Error, playlistFault};
    // A dead REF tells first; then one that could not be asked. The
    // playlist is confirmed when every REF is.
    const ProbeResult *unasked = nullptr;
    bool confirmed = true;
    // With REFs reachable, not checked and refused, in this order, the refused one is told.
    for (const QString &ref : refs) {
        const ProbeResult &result = m_probes[size_t(m_probeByAddress.value(ref))].result;
        if (result.dead()) {
            return {result.outcome, QStringLiteral("REF %1: %2").arg(catalog::maskedPassword(ref), result.text()),
                    result.connected};
        }
        if (!result.reachable() && !unasked)
            unasked = &result;
        confirmed = confirmed && result.confirmed;
    }
    if (unasked)
        return *unasked;
    return {Outcome::Reachable, QString(), true, confirmed};
}

void LinkCheck::endRun()
{
    if (m_ended)
        return;
    // From here on complete() and startMore() do nothing, whatever is still queued.
    m_ended = true;
    m_runLimit.stop();
    // Probes still open when the limit strikes end here, unanswered.
    for (StreamProbe *open : findChildren<StreamProbe *>(Qt::FindDirectChildrenOnly)) {
        open->disconnect(this);
        open->deleteLater();
    }
    // Probes that never started are told as timed out too.
    for (Probe &probe : m_probes) {
        if (!probe.done)
            probe.result = {Outcome::TimedOut, QStringLiteral("run limit reached")};
    }
    for (size_t i = 0; i < m_targets.size(); ++i)
        m_results.push_back({m_targets[i], resultOf(m_targets[i], m_playlistFaults[i], m_refs[i])});
    emit finished();
}

// For a check not yet started: finished() comes once, so a second run would wait without end.
std::vector<CheckResult> runLinkCheck(LinkCheck &check)
{
    QEventLoop loop;
    QObject::connect(&check, &LinkCheck::finished, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return check.results();
}

}  // namespace linkcheck
