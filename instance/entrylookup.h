#pragma once

#include <QString>

namespace userlists {
class UserLists;
}

namespace instance {

// An entry a user can choose in the menus (the catalog's, or one of their
// own lists'), by its name ("movi213a") or its menu path, the captions from
// the category button down joined by '/' ("华语影视/《功夫》/地址一").
struct ChoosableEntry {
    QString name;   // the entry's; empty when none fits
    QString error;  // why not, for the user
};
ChoosableEntry findChoosableEntry(userlists::UserLists &lists, const QString &nameOrPath);

}  // namespace instance
