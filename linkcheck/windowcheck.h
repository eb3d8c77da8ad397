#pragma once

#include "net/modules.h"

#include <QObject>
#include <QString>

#include <memory>

namespace catalog {
class Directory;
}
namespace userlists {
class UserLists;
}

namespace linkcheck {

class Checker;

// How a finished check went, for the user.
struct CheckSummary {
    int targets = 0;
    int dead = 0;
    int unconfirmed = 0;
    QString saveError;  // why the results could not be kept; empty when kept
};

// The check a user starts in the window: the catalog's targets and the
// network streams of the user's lists, probed as the catalog tool probes
// them (kDefaultJobs at once, kDefaultTimeoutMs each) on the window's own
// event loop, which stays free; the results are kept in the cache for the
// marks, which go to the directory as the check ends. Nothing is contacted
// but when the user asks.
class WindowCheck : public QObject {
    Q_OBJECT

public:
    WindowCheck(catalog::Directory &directory, userlists::UserLists &lists, QObject *parent = nullptr);
    // Ends a running check at once, as stop() does.
    ~WindowCheck() override;

    bool running() const { return bool(m_checker); }
    // Starts a check unless one is running; failed() when the probes cannot
    // be loaded.
    void start();
    // Ends the check at once: every connection is closed and the results
    // kept before stay as they were.
    void stop();

    // The module that probes: modules/kesmira-linkcheck.so beside the
    // program, unless set.
    QString modulePath() const;
    void setModulePath(const QString &path) { m_modulePath = path; }
    // Probes at once and each probe's time-out: kDefaultJobs and
    // kDefaultTimeoutMs unless set.
    void setLimits(int jobs, int timeoutMs);

signals:
    void progress(int done, int total);
    void finished(const linkcheck::CheckSummary &summary);
    void failed(const net::ModuleProblem &problem);

private:
    catalog::Directory &m_directory;
    userlists::UserLists &m_lists;
    QString m_modulePath;
    int m_jobs;
    int m_timeoutMs;
    std::unique_ptr<Checker> m_checker;
};

}  // namespace linkcheck
