/*
 * Runs a link check and owns its checker, whose presence in m_checker is what counts as running.
 * start() loads the module, gathers the targets and gives the checker one callback for progress
 * and one for the results. Those are counted first, then saved and turned into marks in the
 * background; the last step hands the marks to the directory and emits finished().
 */
#include "linkcheck/windowcheck.h"

#include "catalog/directory.h"
#include "platform/background.h"
#include "linkcheck/checkedlinks.h"
#include "linkcheck/checkermodule.h"
#include "linkcheck/linkmarks.h"
#include "net/modules.h"
#include "userlists/userlists.h"

#include <QTimer>

namespace linkcheck {

WindowCheck::WindowCheck(catalog::Directory &directory, userlists::UserLists &lists, QObject *parent)
    : QObject(parent), m_directory(directory), m_lists(lists), m_jobs(kDefaultJobs), m_timeoutMs(kDefaultTimeoutMs)
{
}

// Defaulted here because the header only declares Checker, and unique_ptr needs the whole type to
// delete it.
WindowCheck::~WindowCheck() = default;

QString WindowCheck::modulePath() const
{
    return m_modulePath.isEmpty() ? net::modulePath(QStringLiteral("kesmira-linkcheck")) : m_modulePath;
}

// Read when start() makes the checker, so a change during a check counts from the next one.
void WindowCheck::setLimits(int jobs, int timeoutMs)
{
    m_jobs = jobs;
    m_timeoutMs = timeoutMs;
}

void WindowCheck::start()
{
    // m_checker is held until the results are saved and marked, so a start during that last
    // stretch is ignored too.
    if (m_checker)
        return;
    const QString path = modulePath();
    const net::LoadedModule module = net::loadModule(path, KESMIRA_LINK_CHECKER_FACTORY_IID, QStringLiteral("link check"));
    auto *factory = qobject_cast<CheckerFactory *>(module.root);
    // qobject_cast gives null for a null root, so a module that did not load ends here as well.
    if (!factory) {
        // Told after this call, as a check's end is.
        QTimer::singleShot(0, this, [this, problem = module.problem] { emit failed(problem); });
        return;
    }
    std::shared_ptr<const userlists::Lists> lists;
    std::vector<CheckTarget> targets = catalogTargets(m_lists.reachableEntries(&lists));
    m_checker = factory->newChecker(std::move(targets), m_jobs, m_timeoutMs);
    // Before any probe: an address that cannot be asked ends as it starts.
    emit progress(0, m_checker->probeCount());
    m_checker->start([this](int done, int total) { emit progress(done, total); },
                     [this](std::vector<CheckResult> results) {
                         CheckSummary summary;
                         summary.targets = int(results.size());
                         for (const CheckResult &result : results) {
                             const LinkState state = stateOf(result.result);
                             // A bool adds 0 or 1: two dead, one unconfirmed and one in another
                             // state give targets 4, dead 2, unconfirmed 1.
                             summary.dead += state == LinkState::Dead;
                             summary.unconfirmed += state == LinkState::Unconfirmed;
                         }
                         // Kept and marked off the window's thread: a list of
                         // tens of thousands takes a moment to write.
                         struct Kept {
                             QString saveError;
                             QHash<QString, catalog::LinkMark> marks;
                             QDateTime checked;
                         };
                         const catalog::Catalog &catalog = m_directory.catalog();
                         platform::inBackground<Kept>(
                             this,
                             [results = std::move(results), &catalog] {
                                 const QDateTime checked = QDateTime::currentDateTimeUtc();
                                 // Braces evaluate from left to right, so the file is written
                                 // before the marks are made; both carry the same time.
                                 return Kept{saveCheckedLinks(results, checked),
                                             marksOf(checkedLinksOf(results, checked), catalog), checked};
                             },
                             [this, summary](Kept kept) mutable {
                                 // Stopped meanwhile: the file kept shows through its reader.
                                 if (!m_checker)
                                     return;
                                 // Released before finished() is emitted, so that a slot sees
                                 // running() as false and can start the next check.
                                 m_checker.reset();
                                 summary.saveError = kept.saveError;
                                 m_directory.setLinkMarks(std::move(kept.marks), kept.checked);
                                 emit finished(summary);
                             });
                     });
}

void WindowCheck::stop()
{
    // An empty m_checker also makes the background step's handler return before it sets marks or
    // emits finished().
    m_checker.reset();
}

}  // namespace linkcheck
