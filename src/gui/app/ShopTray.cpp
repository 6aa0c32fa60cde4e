/*
 * Keeps a tray icon, when the desktop offers one, whose tooltip shows the waiting count and the
 * last download failure. SetWaiting and Report store that state, and UpdateTip rebuilds the tip
 * from it. Report also announces new orders, by a tray balloon or, without a tray, through
 * DesktopNotices, and plays a sound. A click on the icon, its balloon or a desktop notice calls
 * the show_waiting callback.
 */
#include "gui/app/ShopTray.h"

#include <QApplication>
#include <QFile>
#include <QSystemTrayIcon>

#include "gui/app/DesktopNotices.h"
#include "gui/shell/AppSession.h"
#include "gui/sync/AutoDownload.h"

namespace oa {

ShopTray::ShopTray(AppSession& session, std::function<void()> show_waiting, QObject* parent)
    : QObject(parent),
      session_(session),
      show_waiting_(std::move(show_waiting)),
      notices_(new DesktopNotices([this] { show_waiting_(); }, this)) {
    // Without a tray, icon_ stays null, and every later use checks for it.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
        icon_->setObjectName(QStringLiteral("托盘图标"));
        connect(icon_, &QSystemTrayIcon::messageClicked, this, [this] { show_waiting_(); });
        connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Only single and double clicks open the list; context-menu and middle clicks do
            // nothing.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) show_waiting_();
        });
        icon_->show();
    }
    UpdateTip();
}

ShopTray::~ShopTray() = default;

bool ShopTray::Visible() const {
    return icon_ && icon_->isVisible();
}

void ShopTray::SetWaiting(qint64 waiting) {
    waiting_ = waiting;
    UpdateTip();
}

void ShopTray::Report(const AutoDownloadRun& run) {
    // A successful run clears the stored failure, so its line leaves the tip.
    failure_ = run.ok ? QString() : run.why;
    UpdateTip();
    if (run.new_orders > 0) {
        notice_ = QStringLiteral("新订单 %1 条").arg(run.new_orders);
        if (icon_)
            icon_->showMessage(QStringLiteral("订单助理"), notice_, QSystemTrayIcon::Information, 8000);
        else
            // No tray (stock GNOME): the desktop's own notice, a click on it opens the list.
            notices_->Show(QStringLiteral("订单助理"), notice_);
        Chime();
    }
    // One box for a run of failures, not one per run.
    if (run.failures_in_a_row == 3)
        session_.message_boxes.Notify(QStringLiteral("自动下载订单已经连续失败3次：") + run.why +
                                          QStringLiteral("\r\n程序会继续按时重试。"),
                                      QStringLiteral("自动下载订单"));
}

// The sound device is opened at the first notice, not with every main window.
void ShopTray::Chime() {
    // The sound is created once, on the first new-order notice, and reused after that.
    if (!sound_)
        sound_ = std::make_unique<Sound>(session_.run_dir.ConfigDir() + QStringLiteral("/声音/new-order.wav"),
                                         this);
    sound_->Play();
}

void ShopTray::UpdateTip() {
    tip_ = QStringLiteral("订单助理：待发货 %1 单").arg(waiting_);
    if (!failure_.isEmpty()) tip_ += QStringLiteral("\n自动下载失败：") + failure_;
    if (icon_) icon_->setToolTip(tip_);
}

}  // namespace oa
