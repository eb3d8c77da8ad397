#pragma once

#include "userlists/listproblem.h"

#include <QString>

#include <vector>

// The window's words for what went wrong with a list.
namespace userlists {

// Why a list was not imported or refreshed ("服务器回答 404"), or why one of
// its entries was skipped, after its line ("第 3 行：没有地址"); `skipped`
// are the list's skips, which some reasons name.
QString problemText(const ListProblem &problem, const std::vector<ListProblem> &skipped = {});

}  // namespace userlists
