#pragma once

#include "linkcheck/checktargets.h"

#include <QtPlugin>

#include <functional>
#include <memory>
#include <vector>

namespace linkcheck {

// A link check as the window runs it. Implemented over QtNetwork in a module
// of its own (modules/kesmira-linkcheck.so beside the program), loaded with
// the first check, so that a start of the window never loads QtNetwork.
class Checker {
public:
    using Progress = std::function<void(int done, int total)>;
    using Finished = std::function<void(std::vector<CheckResult> results)>;

    // Deleting the checker ends the check at once: every connection still
    // open is closed, and neither callback comes any more.
    virtual ~Checker() = default;
    // Distinct stream addresses to probe.
    virtual int probeCount() const = 0;
    // Starts the check; `progress` comes after each probe, `finished` once
    // with the results in the order of the targets.
    virtual void start(Progress progress, Finished finished) = 0;
};

// The module's one object.
class CheckerFactory {
public:
    virtual ~CheckerFactory() = default;
    virtual std::unique_ptr<Checker> newChecker(std::vector<CheckTarget> targets, int jobs, int timeoutMs) = 0;
};

}  // namespace linkcheck

#define KESMIRA_LINK_CHECKER_FACTORY_IID "example.kesmira.LinkCheckerFactory/2"
Q_DECLARE_INTERFACE(linkcheck::CheckerFactory, KESMIRA_LINK_CHECKER_FACTORY_IID)
