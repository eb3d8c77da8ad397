/*
 * Puts a probe's result into the words of reports: the outcome gives a fixed word, and the detail
 * follows in parentheses or, for an error, stands alone.
 */
#include "linkcheck/checktargets.h"

namespace linkcheck {

QString ProbeResult::text() const
{
    if (outcome == Outcome::Error && !detail.isEmpty())
        return detail;
    // Refused without a detail reads "refused"; a port reached with its detail reads "unconfirmed
    // (only the port was tried)".
    return detail.isEmpty() ? word() : word() + QLatin1String(" (") + detail + QLatin1Char(')');
}

QString ProbeResult::word() const
{
    switch (outcome) {
    case Outcome::Reachable:
        // Only a port answered: the word the window's "（未确认）" says.
        return confirmed ? QStringLiteral("reachable") : QStringLiteral("unconfirmed");
    case Outcome::Refused:
        return QStringLiteral("refused");
    case Outcome::TimedOut:
        return QStringLiteral("timed out");
    case Outcome::NameNotFound:
        return QStringLiteral("name not found");
    case Outcome::NoRoute:
        return QStringLiteral("no route to host");
    case Outcome::NotChecked:
        return QStringLiteral("not checked");
    case Outcome::Error:
        break;
    }
    return QStringLiteral("error");
}

}  // namespace linkcheck
