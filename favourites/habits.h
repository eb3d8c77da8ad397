#pragma once

#include "catalog/directory.h"
#include "favourites/habitsfile.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace favourites {

class HabitsWriter;

// The user's favourites and the entries opened last, by catalog name. Read
// from the file on first use (never before the window is up), changed on
// the window's thread, and written on a pool thread a moment after a
// change and at exit, so no click waits for the disk. Names the directory
// no longer holds are dropped as the file is read. Each entry the directory
// opens is recorded; what it forgets goes; problems are told through it.
class Habits : public QObject {
    Q_OBJECT

public:
    explicit Habits(catalog::Directory &directory, QObject *parent = nullptr);
    ~Habits() override;

    // The file, in the user's data folder.
    static QString filePath();

    // How many recently opened entries are kept.
    static constexpr int kRecentKept = 20;

    const QStringList &favourites() { return data().favourites; }
    bool isFavourite(const QString &name) { return data().favourites.contains(name); }
    void setFavourite(const QString &name, bool favourite);
    // Moves a favourite one place up (-1) or down (+1) in the user's order.
    void moveFavourite(const QString &name, int step);

    const std::vector<RecentOpen> &recent() { return data().recent; }
    // An entry was opened now: first in the list, once. Nothing happens
    // while the user has turned "记录最近打开" off.
    void recordOpened(const QString &name);
    void clearRecent();
    // Drops every favourite and recent open whose name starts so: the
    // entries of a list the user removed.
    void forgetNamesStartingWith(const QString &prefix);

    // Writes any change now and waits for it. Called at exit.
    void flush();

signals:
    void changed();

private:
    HabitsData &data();
    void load();
    void scheduleWrite();
    void writeNow();

    catalog::Directory &m_directory;
    bool m_loaded = false;
    HabitsData m_data;
    bool m_writable = true;
    QTimer *m_writeTimer;
    std::unique_ptr<HabitsWriter> m_writer;
};

// When an entry was opened, as the recent list shows it: "今天 20:15",
// "昨天", "12月3日", or "2025年12月3日" for an earlier year; in local time.
QString describeWhen(const QDateTime &when, const QDateTime &now);

}  // namespace favourites
