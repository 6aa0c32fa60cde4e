#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace oa {

// Notices through the desktop's notification service (D-Bus org.freedesktop.Notifications), for desktops
// without a tray (stock GNOME): a notice shows with an "打开订单列表" action, and clicking it calls opened.
// Without a session bus or a notification service nothing is shown and nothing fails.
class DesktopNotices : public QObject {
    Q_OBJECT
  public:
    explicit DesktopNotices(std::function<void()> opened, QObject* parent = nullptr,
                            QDBusConnection bus = QDBusConnection::sessionBus());

    // Sends the notice; false when no notification service answers the bus.
    bool Show(const QString& summary, const QString& body);

  private slots:
    void ActionInvoked(uint id, const QString& action);

  private:
    std::function<void()> opened_;
    QDBusConnection bus_;
    uint last_id_ = 0;
};

}  // namespace oa
