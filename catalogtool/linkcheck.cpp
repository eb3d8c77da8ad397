/*
 * Turns catalog entries or a plain text list into distinct targets and probes the stream addresses
 * behind them, a limited number at a time. Constructing a LinkCheck reads the playlists and builds
 * the probes, targets with the same address sharing one; start() then arms the run limit and
 * startMore() fills the free slots. Finished probes pass through complete(), and the last of them
 * or the run limit leads to endRun(), which makes one result per target and emits finished(). What
 * is learnt about dead endpoints is shared, so one failed connection can answer for other
 * addresses there.
 */
#include "catalogtool/linkcheck.h"

#include "playlists/asxplaylist.h"
#include "catalogtool/listing.h"

#include "platform/localecharset.h"
#include "platform/regularfile.h"

#include <QEventLoop>

namespace catalogtool {
namespace {

// Failures that happen before a connection and so hold for the endpoint.
bool endpointIsDead(const ProbeResult &result)
{
    // Outcome::Error is left out even without a connection: such a result spares no other address
    // its own probe.
    return !result.connected
        && (result.outcome == Outcome::Refused || result.outcome == Outcome::TimedOut
            || result.outcome == Outcome::NameNotFound || result.outcome == Outcome::NoRoute);
}

// Collects targets in order of their first mention, each once.
class TargetList {
public:
    void add(const QString &address, const QByteArray &file, const QString &entry)
    {
        // The prefix keeps an address and a path of equal text apart. Files are told apart by
        // their bytes, not by their decoded names.
        const QByteArray key = file.isEmpty() ? "stream:" + address.toUtf8() : "file:" + file;
        // A new target gets the next place.
        const size_t place = m_index.value(key, m_targets.size());
        // With two targets held, an unseen key yields place 2, the size, and is appended; a known
        // key yields 0 or 1 and skips this.
        if (place == m_targets.size()) {
            m_index.insert(key, place);
            m_targets.push_back({address, file, {}});
        }
        // A repeated target still gains the name, so its one result can tell which entries use it.
        // Lists pass an empty name.
        if (!entry.isEmpty())
            m_targets[place].entries << entry;
    }

    // Moves the targets out but leaves m_index filled, so this must be the last call on a list.
    std::vector<CheckTarget> take() { return std::move(m_targets); }

private:
    std::vector<CheckTarget> m_targets;
    QHash<QByteArray, size_t> m_index;
};

}  // namespace

std::vector<CheckTarget> catalogTargets(const std::vector<catalog::ReachableEntry> &entries)
{
    TargetList targets;
    for (const catalog::ReachableEntry &entry : entries) {
        // Files on this computer (in a user's list) are no links to check.
        if (entry.opensTarget() && entry.action() != catalog::ActionKind::LocalFile) {
            // The probe itself leaves the user part out of what it sends.
            const OpenedTarget target = openedTarget(entry, true);
            targets.add(target.shown(), target.file, entry.entry->name);
        }
    }
    return targets.take();
}

std::vector<CheckTarget> targetsFromList(const QByteArray &list)
{
    TargetList targets;
    for (const QByteArray &rawLine : list.split('\n')) {
        // Trimming also drops the carriage return of a CRLF line, and blanks at either end of a
        // file name.
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.contains("://"))
            targets.add(QString::fromUtf8(line), {}, {});
        else
            targets.add(platform::fromLocaleCharset(line), line, {});
    }
    return targets.take();
}

// jobs is a divisor in limitMs(), and with zero no probe would start, so both numbers are raised
// to at least 1.
LinkCheck::LinkCheck(std::vector<CheckTarget> targets, int jobs, int timeoutMs, QObject *parent)
    : QObject(parent), m_targets(std::move(targets)), m_jobs(qMax(1, jobs)), m_timeoutMs(qMax(1, timeoutMs))
{
    // Started before prepare(), so that start() can take the time spent on reading playlists off
    // the run limit.
    m_clock.start();
    m_runLimit.setSingleShot(true);
    connect(&m_runLimit, &QTimer::timeout, this, &LinkCheck::endRun);
    prepare();
}

// Returns the index of the address's probe, making one at first sight. Indexes stay valid because
// probes are only appended. An address that does not parse gets an empty endpoint and so waits for
// no other probe.
int LinkCheck::addProbe(const QString &address)
{
    if (const auto found = m_probeByAddress.constFind(address); found != m_probeByAddress.cend())
        return found.value();
    const std::optional<catalog::StreamAddress> parsed = catalog::StreamAddress::parse(address);
    Probe probe;
    probe.address = address;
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
            // A read is capped by the smaller of the limit for one file and what is left of the
            // run's budget. Once that is used up, further playlists get a fault without being
            // opened.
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
                fault = playlist.error.isEmpty() ? QString() : QStringLiteral("not an ASX playlist: ") + playlist.error;
                for (const playlists::Item &item : playlist.items)
                    refs << item.target;
            }
            for (const QString &ref : std::as_const(refs))
                addProbe(ref);
        } else {
            addProbe(target.address);
        }
        // Streams get empty values here too, so that one index fits m_targets, m_playlistFaults
        // and m_refs in endRun().
        m_playlistFaults.push_back(fault);
        m_refs.push_back(refs);
    }
}

int LinkCheck::limitMs() const
{
    // Rounds up, then adds two rounds of slack: 10 probes and 4 jobs give 13 / 4 + 2 = 5 rounds,
    // or 26000 ms at a time-out of 5000 ms.
    const int rounds = (probeCount() + m_jobs - 1) / m_jobs + 2;
    return rounds * m_timeoutMs + 1000;
}

void LinkCheck::start()
{
    m_runLimit.start(int(qMax<qint64>(0, limitMs() - m_clock.elapsed())));
    // Without probes complete() is not reached, so the end is queued here; queued, because
    // runLinkCheck() enters its loop after start() returns.
    if (m_probes.empty())
        QMetaObject::invokeMethod(this, &LinkCheck::endRun, Qt::QueuedConnection);
    else
        startMore();
}

// While the first probe of an endpoint is open, others to it wait, since its failure may answer
// for them. A dead host thus costs one time-out instead of one per address.
bool LinkCheck::mayStart(const Probe &probe) const
{
    return probe.endpoint.isEmpty() || m_deadEndpoints.contains(probe.endpoint)
        || !m_endpointsInFirstProbe.contains(probe.endpoint);
}

void LinkCheck::startMore()
{
    // Scans from the front each time, because probes passed over earlier may have been waiting for
    // an endpoint that is now settled.
    for (int index = 0; index < int(m_probes.size()) && m_running < m_jobs && !m_ended; ++index) {
        Probe &probe = m_probes[size_t(index)];
        if (probe.started || !mayStart(probe))
            continue;
        probe.started = true;
        // A known dead endpoint lends its stored result; no connection is made and no slot is
        // taken.
        if (const auto dead = m_deadEndpoints.constFind(probe.endpoint); dead != m_deadEndpoints.cend()) {
            complete(index, dead.value());
            continue;
        }
        const QString endpoint = probe.endpoint;
        if (!endpoint.isEmpty() && !m_endpointsTried.contains(endpoint)) {
            m_endpointsTried.insert(endpoint);
            m_endpointsInFirstProbe.insert(endpoint);
        }
        // Counted before start(), as finished() may arrive before that call returns and its
        // handler counts down.
        ++m_running;
        auto *streamProbe = new StreamProbe(probe.address, m_timeoutMs, this);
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
    // The first result stands, and nothing is counted once the run has ended.
    if (probe.done || m_ended)
        return;
    probe.done = true;
    probe.result = result;
    ++m_done;
    emit progress(m_done, probeCount());
    // Queued so that endRun() does not run inside startMore()'s loop or a probe's signal.
    if (m_done == probeCount())
        QMetaObject::invokeMethod(this, &LinkCheck::endRun, Qt::QueuedConnection);
}

ProbeResult LinkCheck::resultOf(const CheckTarget &target, const QString &playlistFault, const QStringList &refs) const
{
    if (!target.playlist())
        return m_probes[size_t(m_probeByAddress.value(target.address))].result;
    // A playlist's own fault outranks its references; otherwise the first unreachable one, in
    // playlist order, decides.
    if (!playlistFault.isEmpty())
        return {Outcome::Error, playlistFault};
    for (const QString &ref : refs) {
        const ProbeResult &result = m_probes[size_t(m_probeByAddress.value(ref))].result;
        if (!result.reachable()) {
            return {result.outcome, QStringLiteral("REF %1: %2").arg(catalog::maskedPassword(ref), result.text()),
                    result.connected};
        }
    }
    return {Outcome::Reachable, QString()};
}

void LinkCheck::endRun()
{
    // The run limit and a queued call may both arrive; the first wins, so finished() is emitted
    // once.
    if (m_ended)
        return;
    m_ended = true;
    m_runLimit.stop();
    // Probes still open when the limit strikes end here, unanswered.
    for (StreamProbe *open : findChildren<StreamProbe *>(Qt::FindDirectChildrenOnly)) {
        // Disconnected first, so that a late answer cannot reach the handler before the deferred
        // deletion.
        open->disconnect(this);
        open->deleteLater();
    }
    for (Probe &probe : m_probes) {
        if (!probe.done)
            probe.result = {Outcome::TimedOut, QStringLiteral("run limit reached")};
    }
    for (size_t i = 0; i < m_targets.size(); ++i)
        m_results.push_back({m_targets[i], resultOf(m_targets[i], m_playlistFaults[i], m_refs[i])});
    emit finished();
}

std::vector<CheckResult> runLinkCheck(LinkCheck &check)
{
    QEventLoop loop;
    // Connected before start(). The end comes from a timer or a queued call, so quit() cannot
    // precede exec().
    QObject::connect(&check, &LinkCheck::finished, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return check.results();
}

}  // namespace catalogtool
