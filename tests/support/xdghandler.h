#pragma once

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

// A handler registered with the real xdg-open in a temporary XDG home for
// every scheme and file type the launcher opens. Each time it runs it records
// its argument byte for byte. Construction points this process's environment
// at the temporary home, so children started afterwards (xdg-open among them)
// find the handler.
class XdgHandler {
public:
    XdgHandler();
    ~XdgHandler();

    bool isValid() const { return m_valid; }

    // The arguments the handler has received, oldest first, once at least
    // `count` have arrived or the timeout has passed.
    QList<QByteArray> waitForTargets(int count, int timeoutMs = 15000) const;

    // Arguments received so far.
    QList<QByteArray> targets() const;

    // Forgets what was received.
    void clear();

    QString capturePath() const;

private:
    QTemporaryDir m_home;
    bool m_valid = false;
    QList<QPair<QByteArray, QByteArray>> m_savedEnvironment;
};
