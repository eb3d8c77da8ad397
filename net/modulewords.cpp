/*
 * Words a module problem for the user, with the path first.
 */
#include "net/modulewords.h"

namespace net {

QString moduleProblemText(const ModuleProblem &problem)
{
    switch (problem.fault) {
    case ModuleProblem::Fault::Missing:
        return QStringLiteral("%1：没有这个文件").arg(problem.path);
    case ModuleProblem::Fault::NotLoaded:
        // Both values go in at once, so a "%2" within the path stays as it is.
        return QStringLiteral("%1：%2").arg(problem.path, problem.loaderError);
    case ModuleProblem::Fault::Foreign:
        return QStringLiteral("%1：不是本程序的模块").arg(problem.path);
    }
    return problem.path;
}

}  // namespace net
