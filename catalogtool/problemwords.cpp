#include "catalogtool/problemwords.h"

#include "platform/console.h"

namespace catalogtool {
namespace {

QString causeText(catalog::Problem::Cause cause)
{
    using Cause = catalog::Problem::Cause;
    switch (cause) {
    case Cause::Damaged:
        return QStringLiteral("it is damaged");
    case Cause::Unreadable:
        return QStringLiteral("it cannot be read");
    case Cause::Newer:
        return QStringLiteral("it comes from a later version of Kesmira");
    case Cause::NotAFile:
        return QStringLiteral("it is not a regular file");
    case Cause::NoFolder:
        return QStringLiteral("its folder cannot be made");
    case Cause::WriteFailed:
    case Cause::None:
        break;
    }
    return {};
}

}  // namespace

QString problemText(const catalog::Problem &problem)
{
    using Kind = catalog::Problem::Kind;
    const QString path = platform::printable(problem.path);
    const QString cause = problem.cause == catalog::Problem::Cause::WriteFailed ? platform::printable(problem.detail)
                                                                                : causeText(problem.cause);
    switch (problem.kind) {
    case Kind::ListSetAside:
        return QStringLiteral("a kept list could not be read and was set aside as %1").arg(path);
    case Kind::HabitsSetAside:
        return QStringLiteral("the favourites and recent opens could not be used (%1) and were set aside as %2; "
                              "they start empty")
            .arg(cause, path);
    case Kind::HabitsLeftAlone:
        return QStringLiteral("the favourites and recent opens in %1 cannot be used (%2); changes are not kept")
            .arg(path, cause);
    case Kind::HabitsNotKept:
        return QStringLiteral("the favourites and recent opens cannot be written to %1 (%2)").arg(path, cause);
    }
    return {};
}

}  // namespace catalogtool
