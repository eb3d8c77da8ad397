#include "platform/regularfile.h"

namespace platform {

QString tooLargeReason(qint64 maxBytes)
{
    if (maxBytes % (1 << 20) == 0)
        return QStringLiteral("too large (more than %1 MiB)").arg(maxBytes >> 20);
    return QStringLiteral("too large (more than %1 bytes)").arg(maxBytes);
}

}  // namespace platform
