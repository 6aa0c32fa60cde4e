#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "gui/shell/Sound.h"

class QSystemTrayIcon;

namespace oa {

class AppSession;
struct AutoDownloadRun;
class DesktopNotices;

// The shop in the desktop's tray, where it has one: the orders waiting to ship in the icon's tip, a notice
// "新订单 N 条" with a short sound when an automatic download brings orders, a failed run's reason in the
// tip. Clicking the notice or the icon brings the main window up on 待发货. Without a tray the notice goes to
// the desktop's notification service.
class ShopTray : public QObject {
    Q_OBJECT
  public:
    ShopTray(AppSession& session, std::function<void()> show_waiting, QObject* parent = nullptr);
    ~ShopTray() override;

    // The number in the tip; the last failure stays beside it until a run succeeds.
    void SetWaiting(qint64 waiting);
    // What an automatic run brought: a notice for new orders, the reason of a failure, and one message box
    // when three runs failed in a row.
    void Report(const AutoDownloadRun& run);

    QString ToolTip() const { return tip_; }
    QString LastNotice() const { return notice_; }
    bool Visible() const;

  private:
    void UpdateTip();
    void Chime();

    AppSession& session_;
    std::function<void()> show_waiting_;
    DesktopNotices* notices_;
    QSystemTrayIcon* icon_ = nullptr;
    std::unique_ptr<Sound> sound_;
    qint64 waiting_ = 0;
    QString failure_;
    QString tip_;
    QString notice_;
};

}  // namespace oa
