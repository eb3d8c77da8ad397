#pragma once

#include "frame/skinnedwindow.h"

#include <memory>

namespace Ui {
class frmMain;
}
namespace search {
class SearchPopup;
}

// The main window: the one window the user works with, and the start-up
// window of the program.
class FrmMain : public SkinnedWindow {
    Q_OBJECT

public:
    explicit FrmMain(QWidget *parent = nullptr);
    ~FrmMain() override;

    // The stream both quick-play links open.
    static QString quickPlayTarget();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    // Ctrl+F, or a letter or digit typed, opens the search pop-up.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    void connectCategoryBar();
    void underlineLinks(bool label6, bool label8);
    void openSearch(const QString &typed);

    std::unique_ptr<Ui::frmMain> ui;
    // Built on first use: start-up pays nothing for the search.
    search::SearchPopup *m_search = nullptr;
};
