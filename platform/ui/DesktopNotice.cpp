#include "platform/ui/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {
// The service's name, object and interface, and the "expire as the server decides" timeout.
const char* const NoticeService = "org.freedesktop.Notifications";
const char* const NoticePath = "/org/freedesktop/Notifications";
constexpr int ServerTimeout = -1;
} // namespace

bool ShowDesktopNotice(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(NoticeService, NoticePath, NoticeService, "Notify");
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout.
    call << QString("Lumvex") << 0u << QString("lumvex") << summary << body << QStringList()
         << QVariantMap() << ServerTimeout;
    return bus.send(call);
}
