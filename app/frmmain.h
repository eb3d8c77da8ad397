#pragma once

#include "frame/skinnedwindow.h"
#include "instance/request.h"

#include <QHash>

#include <memory>
#include <optional>

namespace Ui {
class frmMain;
}
namespace catalog {
class Directory;
struct Problem;
}
namespace favourites {
class Habits;
}
namespace userlists {
class UserLists;
}
namespace search {
class SearchPopup;
}
namespace linkcheck {
class CheckProgress;
class KeptMarks;
class WindowCheck;
}
class QLabel;
class QMenu;
class Topmost;

// The main window: the one window the user works with, and the start-up
// window of the program. Its controls keep their object names in frmmain.ui
// (frmMain, SmartNetXpButton1…11, Label6, Picture1, Gif89a1…): the category
// table, the accessibility walk and the tests find the controls by them.
// What it shows and opens comes from the directory and the user's lists and
// habits, which outlive it.
class FrmMain : public SkinnedWindow {
    Q_OBJECT

public:
    FrmMain(catalog::Directory &directory, userlists::UserLists &lists, favourites::Habits &habits,
            QWidget *parent = nullptr);
    ~FrmMain() override;

    // The stream both quick-play links open.
    static QString quickPlayTarget();

    // What a later start of the program, or the desktop, asks: come
    // forward, open an entry as choosing it does, find. Answers at once and
    // does the work right after, so that a box the work shows never keeps
    // the one who asked waiting.
    instance::Reply carryOut(const instance::Request &request);
    // Tells once whether the window is active: at once when it is, when it
    // becomes so, or false after kForwardWaitMs without.
    void tellWhenForward(std::function<void(bool)> told);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    // Ctrl+F, or a letter or digit typed, opens the search pop-up;
    // Shift+F10 the window's own menu; Escape closes the note of a finished
    // link check.
    void keyPressEvent(QKeyEvent *event) override;
    // A right click on the panel or the background, or the Menu key.
    void contextMenuEvent(QContextMenuEvent *event) override;
    // A playlist file or address dropped on the window is imported.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Shows the find list a later start asked for once the window is active.
    void changeEvent(QEvent *event) override;

private:
    void load();
    void connectCategoryBar();
    // What the directory asks of the window: help commands, the entries'
    // menu, problems to tell.
    void connectDirectory();
    void tell(const catalog::Problem &problem);
    // The user's own lists: drops, and their refresh once a day.
    void connectUserLists();
    void refreshAllLists();
    void describeForAssistiveTechnology();
    // Underlines the quick-play link under the pointer (none: nullptr) and
    // the one with the keyboard focus.
    void pointAtLink(QLabel *pointed);
    void openSearch(const QString &typed);
    void showFindAsked();
    void openWindowMenu(QPoint globalPosition, bool fromKeyboard);
    // "检查链接": starts the check with its note beside the window, or, while
    // one runs, stops it.
    void checkOrStopLinks();
    // Where a menu opened from the keyboard appears: on the focused control.
    QPoint focusedPlace() const;

    // How long a later start is kept waiting to learn that the window came
    // forward.
    static constexpr int kForwardWaitMs = 1500;
    // How long after start the lists from addresses may be refreshed.
    static constexpr int kListRefreshDelayMs = 30000;

    catalog::Directory &m_directory;
    userlists::UserLists &m_lists;
    favourites::Habits &m_habits;
    std::unique_ptr<Ui::frmMain> ui;
    // Built on first use: start-up pays nothing for the search.
    search::SearchPopup *m_search = nullptr;
    Topmost *m_topmost = nullptr;
    QLabel *m_pointedLink = nullptr;
    // Each quick-play link's keyboard stand-in.
    QHash<QLabel *, QWidget *> m_linkKeys;
    // The menu beside the design's: staying on top, minimise, quit.
    QMenu *m_windowMenu = nullptr;
    // The last check's marks, read once the window is up.
    linkcheck::KeptMarks *m_keptMarks;
    // The check asked for in the window's menu; its note is made the first
    // time.
    linkcheck::WindowCheck *m_linkCheck;
    linkcheck::CheckProgress *m_linkCheckNote = nullptr;
    // The query of a find asked for, until it shows.
    std::optional<QString> m_findAsked;
};
