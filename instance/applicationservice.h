#pragma once

#include "instance/request.h"

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The launcher on the session bus, as desktops and gdbus activate programs:
// org.freedesktop.Application under the application ID, at the object path
// the ID names. Calls from another user are refused.
namespace instance {

class ApplicationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // With `watch`, a later start of ours that asks is answered once the
    // window has come forward, or told that the desktop did not bring it.
    ApplicationService(QString applicationId, RequestHandler handler, ForwardWatch watch = {}, QObject *parent = nullptr);

    // Exports the object and asks for the name without waiting for the bus;
    // false when there is no session bus.
    bool publish();

    // "example.kesmira.Kesmira" is at "/example/kesmira/Kesmira".
    static QString objectPath(const QString &applicationId);

    // For a later start: hands the request to the launcher that owns the
    // name. Nothing when there is no session bus or no launcher on it, or
    // the launcher there does not answer this interface yet.
    static std::optional<Reply> forward(const QString &applicationId, const Request &request);

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData);
    Q_SCRIPTABLE void ActivateAction(const QString &actionName, const QVariantList &parameter,
                                     const QVariantMap &platformData);

private:
    // Answers the call from the handler's reply; false for another user's.
    bool fromThisUser();
    void carryOut(const Request &request, const QVariantMap &platformData);

    QString m_applicationId;
    RequestHandler m_handler;
    ForwardWatch m_watch;
};

}  // namespace instance
