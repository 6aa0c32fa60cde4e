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

AppSession::AppSession() : cookie_jar_(new SharedCookieJar) {
    network.setCookieJar(cookie_jar_);
}

AppSession::~AppSession() {
    shop_.reset();
    // Browser pages must go before their profile.
    delete platform_login_.data();
    cookie_bridge_.reset();
    browser_.reset();
}

HttpClient& AppSession::Http() {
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
        auto bridge = std::make_unique<BrowserCookieBridge>(*cookie_jar_);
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

QWidget* AppSession::ShowPlatformLogin() {
    if (!platform_login_) {
        BrowserWindows* browser = Browser();
        if (!browser) return nullptr;
        platform_login_ = browser->NewPlatformLoginWindow(endpoints.work_bench);
    }
    platform_login_->show();
    platform_login_->raise();
    platform_login_->activateWindow();
    return platform_login_;
}

}  // namespace oa
