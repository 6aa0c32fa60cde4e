#include "gui/platform/AuthorizationBrowserWindow.h"

#include <QWebEngineView>

#include "gui/platform/PlatformLoginWindow.h"
#include "platform/TokenService.h"

namespace oa {

AuthorizationBrowserWindow::AuthorizationBrowserWindow(QWebEngineProfile& profile,
                                                       const QString& authorization_url,
                                                       const QString& redirect_url, QWidget* parent)
    : QDialog(parent), redirect_url_(redirect_url), browser_(new QWebEngineView(this)) {
    setWindowTitle(QStringLiteral("网络授权"));
    resize(900, 600);
    FillWithBrowser(this, browser_, profile);
    connect(browser_, &QWebEngineView::urlChanged, this, &AuthorizationBrowserWindow::Watch);
    browser_->load(QUrl(authorization_url));
}

void AuthorizationBrowserWindow::Watch(const QUrl& address) {
    const std::optional<QString> code = TokenService::CodeFromAddress(address.toString(), redirect_url_);
    if (!code) return;
    code_ = *code;
    accept();
}

}  // namespace oa
