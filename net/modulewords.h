#pragma once

#include "net/modules.h"

// The window's words for a module that cannot be used: its path and what is
// wrong ("…/kesmira-http.so：没有这个文件").
namespace net {

QString moduleProblemText(const ModuleProblem &problem);

}  // namespace net
