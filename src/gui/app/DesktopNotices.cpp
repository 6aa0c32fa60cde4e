#include "gui/app/DesktopNotices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

namespace oa {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

DesktopNotices::DesktopNotices(std::function<void()> opened, QObject* parent, QDBusConnection bus)
    : QObject(parent), opened_(std::move(opened)), bus_(std::move(bus)) {
    if (bus_.isConnected())
        bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(ActionInvoked(uint, QString)));
}

bool DesktopNotices::Show(const QString& summary, const QString& body) {
    QDBusConnection& bus = bus_;
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Ordivo订单助理") << uint(0) << QStringLiteral("orderassistant") << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("打开订单列表")}
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("orderassistant")}} << int(8000);
    // Asked without waiting: the answer is the notice's id, which its click names.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isValid()) last_id_ = reply.value();
        done->deleteLater();
    });
    return true;
}

void DesktopNotices::ActionInvoked(uint id, const QString& action) {
    Q_UNUSED(action);
    if (id != 0 && id == last_id_ && opened_) opened_();
}

}  // namespace oa
