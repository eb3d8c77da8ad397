#include "platform/windowmanager.h"

namespace platform {

// Every Windows window takes a region.
bool windowShapeCanBeCut() { return true; }

}  // namespace platform
