#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace platform {

// What a report names about a target it could not open: the scheme of an
// address ("rtsp"), or the content type of a file ("audio/x-ms-asx"). Never
// the target itself, which may carry a password.
QString schemeOf(const QByteArray &address);

// What the opener tells the window's thread. One object, made by the
// first call on that thread (prepareReports() or openerEvents()); views
// connect to it. A program whose nothingCanOpen has no receiver (the catalog
// tool) gets the report on standard error instead.
class OpenerEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether a view listens for nothingCanOpen.
    bool reportsHeard() const;

signals:
    // No program can open a target: `what` names its scheme or file type.
    void nothingCanOpen(const QString &what);
    // A target has been handed to a program.
    void handedOver();
};

// The opener's events, on the window's thread; null before that thread has
// an application or after it has gone.
OpenerEvents *openerEvents();

// Tells the window's thread that no program can open a target, naming the
// scheme or file type (`what`). Callable from any thread.
void reportNothingCanOpen(const QString &what);

// Called on the window's thread before work goes to another thread, so that
// its reports reach this application for as long as it exists.
void prepareReports();

// The text a view shows for such a report. It names the kind of program
// that is missing: a mail program for "mailto", a web browser for web pages,
// a player for the rest.
QString nothingCanOpenText(const QString &what);

// Runs `work` on the window's thread, if the application still exists.
// Callable from any thread.
void runOnWindowThread(std::function<void()> work);

// Tells the window's thread that a target has been handed to a program:
// handedOver is emitted there, then `then` runs. Callable from any thread.
void reportHandedOver(std::function<void()> then = {});

}  // namespace platform
