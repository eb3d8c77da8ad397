#pragma once

#include "catalog/directory.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The file that keeps a user's favourites and recently opened entries
// (kesmira/habits.json in the data folder). Entries are named, never
// addressed: no stream address, and so no password, is ever written.
namespace favourites {

struct RecentOpen {
    QString name;
    QDateTime when;  // UTC
};

struct HabitsData {
    QStringList favourites;          // the user's order
    std::vector<RecentOpen> recent;  // newest first, each name once
};

// The format this program writes; a file of a later one is set aside
// rather than read in part and overwritten.
inline constexpr int kHabitsFormat = 1;
// Far more than the file ever holds: anything larger is not one.
inline constexpr qint64 kMaxHabitsFileSize = 1024 * 1024;

struct HabitsRead {
    HabitsData data;
    // What to tell the user once, when the file could not be used: it has
    // been set aside under another name, or it is not a regular file.
    std::optional<catalog::Problem> problem;
    // The name still holds what could not be used (not a regular file, or
    // it could not be renamed): it must not be written over.
    bool leaveAlone = false;
};

// Reads the file. A missing one gives empty lists and no problem; a
// damaged, oversized or newer one is renamed to <name>.damaged-<time> (or
// .newer-<time>) beside it and gives empty lists; so does a name that holds
// something other than a regular file, which is left alone.
HabitsRead readHabits(const QString &path);

// What a file's bytes hold, or why they cannot be used (Damaged, Newer).
struct ParsedHabits {
    std::optional<HabitsData> data;
    catalog::Problem::Cause cause = catalog::Problem::Cause::None;
};
ParsedHabits parseHabits(const QByteArray &bytes);

QByteArray habitsToJson(const HabitsData &data);

// Writes the file whole through a temporary file and a rename, so a reader
// (another launcher) sees the old file or the new one, never a part. A
// name that holds something other than a regular file is not written.
// Returns nothing, or why it failed.
std::optional<catalog::Problem> writeHabits(const QString &path, const QByteArray &json);

}  // namespace favourites
