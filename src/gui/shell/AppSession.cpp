/*
 * Holds the process-wide services, each built the first time its getter is called. A getter builds
 * what it needs through the other getters: Shop calls Http and Tokens, and Tokens calls Http. The
 * constructor creates the cookie jar and hands it to the network manager. Browser loads the
 * embedded browser once and keeps a bridge that syncs its cookies with that jar. ShowPlatformLogin
 * reuses or creates login windows, giving each shop its own browser profile bridge. The destructor
 * tears everything down in a fixed order.
 */
#include "gui/shell/AppSession.h"

#include <QCoreApplication>
#include <QWidget>

#include "account/AccountServer.h"
#include "account/AccountService.h"
#include "common/PrivateLibrary.h"
#include "gui/platform/BrowserCookieBridge.h"
#include "gui/shell/BrowserLoader.h"
#include "platform/HttpClient.h"
#include "platform/SharedCookieJar.h"
#include "platform/TokenService.h"
#include "session/ShopSession.h"
#include "store/OrderStore.h"

namespace oa {

// The network manager takes ownership of the jar, so the raw pointer is never deleted here.
AppSession::AppSession() : cookie_jar_(new SharedCookieJar) {
    network.setCookieJar(cookie_jar_);
}

AppSession::~AppSession() {
    // Browser pages must go before their profiles, and the profiles before the shops' jars they feed.
    delete platform_login_.data();
    // A window the user already closed and Qt deleted leaves a null QPointer, and deleting null
    // does nothing.
    for (auto& [shop, window] : shop_logins_) delete window.data();
    shop_bridges_.clear();
    cookie_bridge_.reset();
    browser_.reset();
    // As the last declared member, shop_ would otherwise be destroyed first, so it is released
    // here explicitly after the browser.
    shop_.reset();
}

HttpClient& AppSession::Http() {
    // The limits are copied from endpoints at the first call, so later changes to endpoints do not
    // reach this client.
    if (!http_)
        http_ = std::make_unique<HttpClient>(
            network, message_boxes,
            HttpLimits{endpoints.timeout_ms, endpoints.deadline_ms, endpoints.max_answer_bytes});
    return *http_;
}

TokenService& AppSession::Tokens() {
    if (!tokens_)
        tokens_ = std::make_unique<TokenService>(Http(), endpoints, run_dir, clock_in_force_, message_boxes);
    return *tokens_;
}

ShopSession& AppSession::Shop() {
    if (!shop_)
        shop_ = std::make_unique<ShopSession>(run_dir, endpoints, Http(), Tokens(), user, clock_in_force_);
    return *shop_;
}

AccountService& AppSession::Accounts() {
    if (!accounts_) accounts_ = std::make_unique<AccountService>(run_dir, AccountSettings::Load(run_dir));
    return *accounts_;
}

BrowserWindows* AppSession::Browser() {
    if (!browser_) {
        // The bridge is made before loading so its hooks can go to the browser. It is kept only on
        // success, and a failed load leaves browser_ null so the next call tries again.
        auto bridge = std::make_unique<BrowserCookieBridge>(*cookie_jar_, QString());
        QString why;
        browser_ = LoadBrowserWindows(
            PrivateLibraryPath(QCoreApplication::applicationDirPath(), QStringLiteral("browser")),
            HttpClient::kUserAgent, bridge->Hooks(), &why);
        if (!browser_) {
            message_boxes.OwnerMessageBox(QStringLiteral("无法打开内置浏览器：") + why, MessageButtons::kOk,
                                          QStringLiteral("提示"));
            return nullptr;
        }
        bridge->Attach(*browser_);
        cookie_bridge_ = std::move(bridge);
    }
    return browser_.get();
}

QWidget* AppSession::ShowPlatformLogin(const QString& shop) {
    // An empty key selects the platform's own window. Any other key creates its map entry on first
    // use, holding a null pointer until a window is made.
    QPointer<QWidget>& window = shop.isEmpty() ? platform_login_ : shop_logins_[shop];
    if (!window) {
        BrowserWindows* browser = Browser();
        if (!browser) return nullptr;
        // A shop's profile bridge is added only once, so reopening a closed shop window reuses the
        // same profile.
        if (!shop.isEmpty() && !shop_bridges_.count(shop)) {
            // The shop's pages log in on a profile of their own, in step with the jar its memo calls use.
            QString why;
            SharedCookieJar* jar = Shop().WebCookiesOf(shop, &why);
            // Nothing is registered on failure, so a later call for this shop tries again.
            if (!jar) {
                message_boxes.OwnerMessageBox(why, MessageButtons::kOk, QStringLiteral("提示"));
                return nullptr;
            }
            auto bridge = std::make_unique<BrowserCookieBridge>(*jar, shop);
            browser->AddShopProfile(shop, bridge->Hooks());
            bridge->Attach(*browser);
            shop_bridges_.emplace(shop, std::move(bridge));
        }
        window = browser->NewPlatformLoginWindow(endpoints.work_bench, shop);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace oa
