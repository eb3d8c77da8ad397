#pragma once

#include <QListWidget>

namespace search {

// The find pop-up's list of results. A screen reader reads it as a list of
// named items whose default action opens the result, as Return or a click
// does; rows that are only a message (nothing found) have no action.
class ResultList : public QListWidget {
    Q_OBJECT

public:
    explicit ResultList(QWidget *parent);

    // What a row holds beside its text.
    enum RowData {
        MarkedRole = Qt::UserRole,  // bool: its entry has a link mark, drawn greyed
        UnmarkedTextRole,           // its text without the mark
        PlaceRole,                  // where it stands, "收藏，第 1 项，共 3 项"
        HeadingRole,                // bool: it heads a section, and is no entry
    };

signals:
    // A reader has asked for the row's default action.
    void chosenByReader(int row);
};

}  // namespace search
