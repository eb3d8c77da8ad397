#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QRect>
#include <QTemporaryDir>

// A player, a browser and a mail client registered in a temporary XDG home,
// as their desktop entries register them: the player for playlists, the
// stream schemes and the stream media types (HLS, MPEG-TS…), the browser
// for http and https, the mail client for
// mailto; nothing for text/html or text/plain. Each records the argument it
// is started with, byte for byte. Construction points this process's
// environment at the temporary home, so GIO in this process (before its
// first use) and children started afterwards (xdg-open among them) find them
// and nothing the machine has installed.
class XdgHandler {
public:
    // `unregistered` lists the types (such as "x-scheme-handler/rtsp") left
    // out of the registry, for a desktop where nothing can open them.
    explicit XdgHandler(const QByteArrayList &unregistered = {});
    ~XdgHandler();

    bool isValid() const { return m_valid; }

    // The arguments the handlers have received, oldest first, once at least
    // `count` have arrived or the timeout has passed.
    QList<QByteArray> waitForTargets(int count, int timeoutMs = 15000) const;

    // Arguments received so far.
    QList<QByteArray> targets() const;
    // Those one handler took: "player", "browser" or "mail".
    QList<QByteArray> targetsTakenBy(const QByteArray &who) const;

    // A second player registered for rtsp, mms and playlists (those not
    // left out of the registry), nobody's default: what it received, once `count` have arrived or the timeout
    // has passed.
    static constexpr const char *kSecondPlayerName = "Second Player";
    static constexpr const char *kSecondPlayerDesktopFile = "kesmira-second-player.desktop";
    QList<QByteArray> secondPlayerTargets(int count, int timeoutMs = 15000) const;

    // The data folder ($XDG_DATA_HOME) programs started with this home use.
    QString dataPath() const;
    // Their runtime folder ($XDG_RUNTIME_DIR), private to this home; they
    // have no session bus.
    QString runtimePath() const;

    // How many times a handler has started so far.
    int startedCount() const;

    // Forgets what was received.
    void clear();

    // The handlers end with this status from now on, as a player that starts
    // and then fails to play.
    void setExitStatus(int status);

    // From now on each handler also shows a window of its own with this
    // geometry, titled kPlayerWindowTitle, as a player does; a null
    // rectangle stops that.
    static constexpr const char *kPlayerWindowTitle = "Kesmira test player";
    void setPlayerWindow(const QRect &geometry);

    // Where a program started with this home keeps its settings.
    QString settingsPath() const;

    QString capturePath() const;
    QString secondCapturePath() const;

private:
    QString exitStatusPath() const;
    QString playerWindowPath() const;

    QTemporaryDir m_home;
    bool m_valid = false;
    QList<QPair<QByteArray, QByteArray>> m_savedEnvironment;
};
