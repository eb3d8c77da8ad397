#pragma once

#include "search/searchindex.h"

#include <QWidget>

#include <vector>

class QLineEdit;

namespace search {

class ResultList;

// The type-to-find pop-up: a one-line field over a menu-like list of the best
// matching entries. Choosing a result closes the pop-up and runs the entry's
// action exactly as choosing it in its menu does.
class SearchPopup : public QWidget {
    Q_OBJECT

public:
    // Builds the index of the built-in catalog.
    explicit SearchPopup(QWidget *parent);

    // Shows the pop-up with its top-left corner at `globalPosition` and
    // `typed` in the field, the results for it listed. While open, `typed`
    // is added to the field instead.
    void open(QPoint globalPosition, const QString &typed);

    QLineEdit *field() const { return m_field; }
    // The results listed now, best first.
    const std::vector<const Target *> &results() const { return m_results; }
    // The rows shown: the results, or one that says nothing was found.
    ResultList *list() const { return m_list; }
    int currentRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showResults(const QString &query);
    void moveCurrent(int step);
    void choose(int row);
    void fitHeight();

    SearchIndex m_index;
    QLineEdit *m_field;
    ResultList *m_list;
    std::vector<const Target *> m_results;
};

}  // namespace search
