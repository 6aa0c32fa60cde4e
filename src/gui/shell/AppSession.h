#pragma once

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

#include "account/BannerRotation.h"
#include "common/Clock.h"
#include "config/Endpoints.h"
#include "config/RunDirectory.h"
#include "gui/shell/Dialogs.h"
#include "gui/shell/MessageBoxes.h"
#include "platform/UserContext.h"

namespace oa {

class AccountServer;
class LastRun;
class AccountService;
class BrowserCookieBridge;
class BrowserWindows;
class TokenService;
class HttpClient;
class SharedCookieJar;
class ShopSession;

// The process-wide objects. The program entry owns one and hands it to the windows it opens; nothing
// of it is global, so a test builds its own with a fixed clock and an answering message box helper.
class AppSession {
  public:
    AppSession();
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    RunDirectory run_dir;
    Endpoints endpoints = Endpoints::Defaults();
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    MessageBoxes message_boxes;
    Dialogs dialogs;  // file and print dialogs
    UserContext user;
    QList<BannerAd> banner_ads;
    QNetworkAccessManager network;
    // Opens a web address in the default browser.
    std::function<void(const QUrl&)> open_url;
    // Starts another program without waiting for it (the updater), and ends this one.
    std::function<bool(const QString& program, const QStringList& arguments)> start_program;
    std::function<void()> quit;
    // Where the program runs from; empty means the running executable's folder.
    QString program_dir;
    // Where launchers go; empty means the user's desktop folder.
    QString desktop_folder;
    // The update check after the login window shows (the program's own start, not the tests').
    bool check_updates_at_start = false;
    // A distribution package's program: the package manager updates it, 在线升级 says so.
    bool updated_by_package_manager = false;
    // Why the last update failed, as the updater said when it started the program again.
    QString update_failure;
    // How the last run in this run directory ended (the program's start sets it); the main window tells the
    // seller once when it was killed or crashed, after checking the store.
    const LastRun* last_run = nullptr;
    bool last_run_told = false;
    // Templates the seller changed whose shipped version is newer (this start laid the files); told once.
    QStringList newer_templates;
    // The account server connection of the login phase (or the one a server profile confirmed); none when
    // the server could not be reached.
    std::unique_ptr<AccountServer> account_server;

    SharedCookieJar& CookieJar() { return *cookie_jar_; }
    // The transports, over the one network manager and cookie jar; made when first needed, with the
    // timeout that the endpoints name then.
    HttpClient& Http();
    // The embedded browser, loaded the first time it is asked for; its cookies stay in step with the
    // transports' jar. Null, after a message saying why, when its library cannot be loaded.
    BrowserWindows* Browser();
    // Token life and the account rules, made when first needed from the settings then in force.
    TokenService& Tokens();
    AccountService& Accounts();
    // The signed-in seller's shop: its store, marketplace and runs, made when first needed.
    ShopSession& Shop();
    // The platform login window of a shop's seller pages (the own shop's for an empty key): opened without
    // waiting, or brought to the front when already open. Null, after a message saying why, when the
    // browser cannot be loaded or this computer holds no authorisation of the shop.
    QWidget* ShowPlatformLogin(const QString& shop = {});

  private:
    // The session's clock as it stands at each reading: a test may put another clock in place.
    class ClockInForce : public Clock {
      public:
        explicit ClockInForce(const std::unique_ptr<Clock>& clock) : clock_(clock) {}
        QDateTime Now() const override { return clock_->Now(); }

      private:
        const std::unique_ptr<Clock>& clock_;
    };

    SharedCookieJar* cookie_jar_;  // owned by network
    ClockInForce clock_in_force_{clock};
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<TokenService> tokens_;
    std::unique_ptr<AccountService> accounts_;
    std::unique_ptr<BrowserCookieBridge> cookie_bridge_;
    std::unique_ptr<BrowserWindows> browser_;
    QPointer<QWidget> platform_login_;
    std::map<QString, std::unique_ptr<BrowserCookieBridge>> shop_bridges_;
    std::map<QString, QPointer<QWidget>> shop_logins_;
    std::unique_ptr<ShopSession> shop_;  // last: it holds on to the transports and tokens above
};

}  // namespace oa
