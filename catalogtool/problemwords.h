#pragma once

#include "catalog/directory.h"

#include <QString>

// The catalog tool's words for what went wrong below it, in English.
namespace catalogtool {

QString problemText(const catalog::Problem &problem);

}  // namespace catalogtool
