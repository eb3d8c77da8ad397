#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace catalogtool {

struct AsxPlaylist {
    QString error;     // empty when the file parsed as ASX
    QStringList refs;  // the HREF of every REF, in file order
};

// Reads an ASX playlist: an <ASX> root with <ENTRY> items whose <REF HREF>
// name the streams. Element and attribute names are matched without regard
// to case, as players do.
AsxPlaylist readAsxPlaylist(const QByteArray &content);

}  // namespace catalogtool
