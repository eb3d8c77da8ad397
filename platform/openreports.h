#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace platform {

// What a report names about a target it could not open: the scheme of an
// address ("rtsp"), or the content type of a file ("audio/x-ms-asx"). Never
// the target itself, which may carry a password.
QString schemeOf(const QByteArray &address);

// Tells the user that no program can open a target, naming the scheme or
// file type (`what`) and that a player registered for it must be installed.
// Callable from any thread: the box is shown on the window's thread, one at
// a time (further reports while a box is up add nothing new for the user).
void reportNothingCanOpen(const QString &what);

// Called on the window's thread before work goes to another thread, so that
// its reports reach this application for as long as it exists.
void prepareReports();

// The text of that box. It names the kind of program that is missing: a
// mail program for "mailto", a web browser for web pages, a player for the
// rest.
QString nothingCanOpenText(const QString &what);

// Runs `work` on the window's thread, if the application still exists.
// Callable from any thread.
void runOnWindowThread(std::function<void()> work);

// Tells the window's thread that a target has been handed to a program,
// and runs `then` there after the listeners below. Callable from any thread.
void reportHandedOver(std::function<void()> then = {});

// Runs `handler` on the window's thread after each hand-over, for as long as
// `context` exists.
void onHandedOver(QObject *context, std::function<void()> handler);

}  // namespace platform
