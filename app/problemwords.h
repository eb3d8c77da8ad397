#pragma once

#include "catalog/directory.h"

#include <QString>

// The window's words for what went wrong with the files a user keeps.
QString problemText(const catalog::Problem &problem);
