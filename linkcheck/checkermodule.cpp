// The window's link check over QtNetwork, built as the module
// kesmira-linkcheck: QtNetwork loads with the first check a user asks for,
// not with every start of the program.

#include "linkcheck/checkermodule.h"

#include "linkcheck/linkcheck.h"

namespace linkcheck {
namespace {

class ModuleChecker final : public Checker {
public:
    ModuleChecker(std::vector<CheckTarget> targets, int jobs, int timeoutMs) : m_check(std::move(targets), jobs, timeoutMs) {}

    int probeCount() const override { return m_check.probeCount(); }

    void start(Progress progress, Finished finished) override
    {
        QObject::connect(&m_check, &LinkCheck::progress, &m_check, std::move(progress));
        QObject::connect(&m_check, &LinkCheck::finished, &m_check,
                         [this, finished = std::move(finished)] { finished(m_check.results()); });
        m_check.start();
    }

private:
    LinkCheck m_check;
};

class ModuleCheckerFactory : public QObject, public CheckerFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KESMIRA_LINK_CHECKER_FACTORY_IID)
    Q_INTERFACES(linkcheck::CheckerFactory)

public:
    std::unique_ptr<Checker> newChecker(std::vector<CheckTarget> targets, int jobs, int timeoutMs) override
    {
        return std::make_unique<ModuleChecker>(std::move(targets), jobs, timeoutMs);
    }
};

}  // namespace
}  // namespace linkcheck

#include "checkermodule.moc"
