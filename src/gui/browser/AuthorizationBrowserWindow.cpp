#include "gui/browser/AuthorizationBrowserWindow.h"

#include <QWebEngineView>

#include "gui/browser/PlatformLoginWindow.h"

namespace oa {

AuthorizationBrowserWindow::AuthorizationBrowserWindow(QWebEngineProfile& profile,
                                                       const QString& authorization_url, CodeOf code_of,
                                                       QWidget* parent)
    : QDialog(parent), code_of_(std::move(code_of)) {
    setWindowTitle(QStringLiteral("网络授权"));
    resize(900, 600);
    auto* browser = new QWebEngineView(this);
    FillWithBrowser(this, browser, profile);
    connect(browser, &QWebEngineView::urlChanged, this, &AuthorizationBrowserWindow::Watch);
    browser->load(QUrl(authorization_url));
}

void AuthorizationBrowserWindow::Watch(const QUrl& address) {
    const std::optional<QString> code = code_of_(address);
    if (!code) return;
    code_ = *code;
    accept();
}

}  // namespace oa
