#pragma once

#include "userlists/userlists.h"

#include <QMenu>

#include <memory>

namespace userlists {

// "我的列表": one submenu a list, its groups in it, their entries in them,
// each made when first opened, so that a list of tens of thousands of
// entries costs nothing until it is looked at. Entries open as the catalog
// menus' do, with their own menu on the right button. A menu taller than
// the screen scrolls. The lists are read when this menu first opens, off
// the window's thread.
class ListsMenu : public QMenu {
    Q_OBJECT

public:
    ListsMenu(UserLists &lists, QWidget *parent);

    // The caption every list's entries are found under: the menu's own.
    static QString caption();

private:
    void fill();
    void clearLists();
    void fillList(QMenu *menu, const UserList &list);
    void askToExport(const QString &name);
    void askToRemove(const QString &name);
    QWidget *boxOwner() const;

    UserLists &m_lists;
    // The lists the submenus were made from; they live as long as these.
    std::shared_ptr<const Lists> m_shown;
};

// How an import or refresh went, as the user reads it: "已导入…", the lines
// skipped, or why it failed.
QString reportText(const Report &report, bool refreshed);

// Tells how the refreshes the user asked for went, in one box; asks first
// whether a list that came far shorter than it was is to be taken so.
void tellRefreshed(UserLists &lists, const std::vector<Report> &reports, QWidget *owner);

// Makes a QMenu scroll instead of spreading into columns wider than the
// screen.
void makeScrollable(QMenu *menu);

}  // namespace userlists
