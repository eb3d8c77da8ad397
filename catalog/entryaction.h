#pragma once

#include "catalog/catalog.h"

#include <functional>

namespace catalog {

// Runs what choosing the entry does: open its stream address, open its
// playlist beside the program, or run its help command. Entries without an
// action do nothing. A stream or playlist goes to the program the user chose
// for its kind ("以后都用它打开"), else to the desktop's default.
void runEntryAction(const Entry &entry);

// Opens the entry's stream or playlist with one program, by its desktop
// entry ("vlc.desktop"). Other entries do nothing.
void openEntryWith(const Entry &entry, const QString &application);

// Whether the entry opens something: a stream address or a file.
bool opensTarget(const Entry &entry);

// The kind a program is chosen for: the address's scheme ("rtsp") or the
// playlist's suffix ("asx"); empty for other entries.
QString targetKind(const Entry &entry);

// The target exactly as opening the entry hands it over: the stream
// address, or the file's full path (its bytes as UTF-8 text).
QString handedOverTarget(const Entry &entry);

// The bytes that name the file the entry opens (a playlist beside the
// program, a file of a user's list); empty for other entries.
QByteArray handedOverFile(const Entry &entry);

// Runs on the window's thread each time a program has taken an entry's
// target, with the entry's name. One handler; the program sets it.
using EntryOpenedHandler = std::function<void(const QString &entryName)>;
void setEntryOpenedHandler(EntryOpenedHandler handler);

// Help commands live with the help menu; the program connects them here.
// Until then a help entry does nothing.
using HelpCommandRunner = std::function<void(const QString &entryName)>;
void setHelpCommandRunner(HelpCommandRunner runner);

}  // namespace catalog
