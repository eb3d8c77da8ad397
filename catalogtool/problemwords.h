#pragma once

#include "catalog/directory.h"
#include "userlists/listproblem.h"

#include <vector>

#include <QString>

// The catalog tool's words for what went wrong below it, in English.
namespace catalogtool {

QString problemText(const catalog::Problem &problem);

// Why a list was not imported or refreshed ("the server answered 404"), or
// why one of its entries was skipped, after its line ("line 3: no
// address"); `skipped` are the list's skips, which some reasons name.
QString problemText(const userlists::ListProblem &problem, const std::vector<userlists::ListProblem> &skipped = {});

}  // namespace catalogtool
