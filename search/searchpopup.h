#pragma once

#include "search/searchindex.h"
#include "userlists/userlists.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;
class QTimer;

namespace favourites {
class Habits;
}

namespace search {

class ResultList;

// The type-to-find pop-up: a one-line field over a menu-like list of the best
// matching entries. Choosing a result closes the pop-up and runs the entry's
// action exactly as choosing it in its menu does. With nothing typed it
// lists the user's favourites and the entries opened last instead.
class SearchPopup : public QWidget {
    Q_OBJECT

public:
    // The index of the catalog and the user's lists is made as it first
    // opens.
    SearchPopup(userlists::UserLists &lists, favourites::Habits &habits, QWidget *parent);

    // Shows the pop-up with its top-left corner at `globalPosition` and
    // `typed` in the field, the results for it listed. While open, `typed`
    // is added to the field instead.
    void open(QPoint globalPosition, const QString &typed);

    QLineEdit *field() const { return m_field; }
    // The results listed now, best first; none while nothing is typed.
    const std::vector<const Target *> &results() const { return m_results; }
    // What a row of the list is.
    struct Row {
        enum class Kind {
            Result,       // a match for what is typed
            Favourite,    // under "收藏"
            Recent,       // under "最近打开"
            NextEpisode,  // "下一集：…" below a recent episode
            ClearRecent,  // "清除最近打开"
            More,         // "显示全部 N 项": lists the results left out
            Heading,      // "收藏", "最近打开": not chosen
            Message,      // "没有找到" and the like: not chosen
        };
        Kind kind;
        const catalog::Entry *entry = nullptr;
    };
    const std::vector<Row> &rows() const { return m_rows; }
    // The rows shown: the results, or one that says nothing was found.
    ResultList *list() const { return m_list; }
    int currentRow() const;
    // Results listed at most before "显示全部", and after it.
    static constexpr int firstResults = SearchIndex::maximumResults;
    static constexpr int allResults = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showResults(const QString &query);
    void showHabits();
    void addRow(Row row, const QString &text);
    // Each row of a section is told its place in it, "收藏，第 1 项，共 3 项".
    void describeSection(int headingRow);
    // What the field tells a reader of the results, once typing pauses.
    void tellCount(const QString &text);
    void markRow(int row);
    QString pathOf(const catalog::Entry *entry) const;
    // The row shown at that index, or nullptr.
    const Row *rowAt(int row) const;
    void moveCurrent(int step);
    void moveFavourite(int step);
    void choose(int row);
    void showEntryMenu(int row, QPoint globalPosition, bool fromKeyboard);
    // False when the highlighted row is no entry.
    bool showEntryMenuOfCurrentRow();
    void fitHeight();

    // The index matches the lists it was made with; made again, off the
    // window's thread, when they have changed since.
    void indexCurrentLists();
    void clearRows();
    // A kept name's entry, if it can be shown now.
    const catalog::Entry *findKept(const QString &name) const;

    catalog::Directory &m_directory;
    userlists::UserLists &m_lists;
    favourites::Habits &m_habits;
    std::shared_ptr<const userlists::Lists> m_indexedLists;
    std::shared_ptr<const userlists::Lists> m_indexing;  // being indexed
    SearchIndex m_index;
    QLineEdit *m_field;
    ResultList *m_list;
    std::vector<const Target *> m_results;
    std::vector<Row> m_rows;
    // Whether the results left out by "显示全部" are listed.
    bool m_showingAll = false;
    // Where the pointer was last over the list: only a real movement picks
    // a row, not rows scrolling under a still pointer.
    QPoint m_pointerAt;
    QTimer *m_countTeller;
    QString m_countToTell;
};

}  // namespace search
