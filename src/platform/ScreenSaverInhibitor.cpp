#include "platform/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tavrolin {

namespace {

const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ObjectPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage ScreenSaverCall(const QString& Method)
{
    return QDBusMessage::createMethodCall(Service, ObjectPath, Service, Method);
}

}  // namespace

struct TScreenSaverInhibitor::TRequest {
    QDBusConnection Bus;
    bool Released = false;
    bool HaveCookie = false;
    uint Cookie = 0;

    void Release()
    {
        if (HaveCookie)
            Bus.asyncCall(ScreenSaverCall(QStringLiteral("UnInhibit")) << Cookie);
        HaveCookie = false;
    }
};

TScreenSaverInhibitor::TScreenSaverInhibitor(const QString& Reason, const QDBusConnection& Bus)
    : Request(std::make_shared<TRequest>(TRequest{Bus}))
{
    if (!Bus.isConnected())
        return;
    // Asked without waiting: a slow or hung service must not hold the window up.
    const QDBusPendingCall Call =
        Request->Bus.asyncCall(ScreenSaverCall(QStringLiteral("Inhibit")) << QCoreApplication::applicationName() << Reason);
    auto* Watcher = new QDBusPendingCallWatcher(Call);
    QObject::connect(Watcher, &QDBusPendingCallWatcher::finished,
                     [Shared = Request](QDBusPendingCallWatcher* Done) {
                         const QDBusPendingReply<uint> Reply = *Done;
                         Done->deleteLater();
                         if (Reply.isError())
                             return;
                         Shared->Cookie = Reply.value();
                         Shared->HaveCookie = true;
                         if (Shared->Released)  // ended before the answer came
                             Shared->Release();
                     });
}

TScreenSaverInhibitor::~TScreenSaverInhibitor()
{
    Request->Released = true;
    Request->Release();
}

}  // namespace tavrolin
