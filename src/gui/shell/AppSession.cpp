#include "gui/shell/AppSession.h"

#include <QWebEngineProfile>

#include "account/AccountServer.h"
#include "account/AccountService.h"
#include "gui/platform/BrowserCookieBridge.h"
#include "gui/platform/PlatformLoginWindow.h"
#include "platform/HttpClient.h"
#include "platform/SharedCookieJar.h"
#include "platform/TokenService.h"

namespace oa {

AppSession::AppSession() : cookie_jar_(new SharedCookieJar) {
    network.setCookieJar(cookie_jar_);
}

AppSession::~AppSession() {
    // Browser pages must go before their profile.
    delete platform_login_.data();
    cookie_bridge_.reset();
    web_profile_.reset();
}

HttpClient& AppSession::Http() {
    if (!http_)
        http_ = std::make_unique<HttpClient>(
            network, message_boxes,
            HttpLimits{endpoints.timeout_ms, endpoints.deadline_ms, endpoints.max_answer_bytes});
    return *http_;
}

TokenService& AppSession::Tokens() {
    if (!tokens_) tokens_ = std::make_unique<TokenService>(Http(), endpoints, run_dir, *clock, message_boxes);
    return *tokens_;
}

AccountService& AppSession::Accounts() {
    if (!accounts_) accounts_ = std::make_unique<AccountService>(run_dir, AccountSettings::Load(run_dir));
    return *accounts_;
}

QWebEngineProfile& AppSession::WebProfile() {
    if (!web_profile_) {
        web_profile_ =
            std::make_unique<QWebEngineProfile>();  // off the record: cookies live with the process
        web_profile_->setHttpUserAgent(QString::fromLatin1(HttpClient::kUserAgent));
        cookie_bridge_ = std::make_unique<BrowserCookieBridge>(*web_profile_, *cookie_jar_);
    }
    return *web_profile_;
}

PlatformLoginWindow* AppSession::ShowPlatformLogin() {
    if (!platform_login_) {
        platform_login_ = new PlatformLoginWindow(WebProfile(), endpoints.work_bench);
        platform_login_->setAttribute(Qt::WA_DeleteOnClose);
    }
    platform_login_->show();
    platform_login_->raise();
    platform_login_->activateWindow();
    return platform_login_;
}

}  // namespace oa
