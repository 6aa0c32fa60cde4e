// The browser library: the embedded-browser windows over Qt WebEngine, made through the one function it
// exports. The program loads it when the first browser window opens.
#include <QNetworkCookie>
#include <QQuickWindow>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <memory>

#include "gui/browser/AuthorizationBrowserWindow.h"
#include "gui/browser/PlatformLoginWindow.h"
#include "gui/platform/BrowserWindows.h"

namespace oa {
namespace {

class WebBrowserWindows : public BrowserWindows {
  public:
    WebBrowserWindows(const QByteArray& user_agent, BrowserCookieHooks hooks)
        : profile_(std::make_unique<QWebEngineProfile>()) {  // off the record: cookies live with the process
        profile_->setHttpUserAgent(QString::fromLatin1(user_agent));
        QWebEngineCookieStore* store = profile_->cookieStore();
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, profile_.get(), hooks.added);
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, profile_.get(), hooks.removed);
        store->loadAllCookies();
    }

    void SetCookie(const QNetworkCookie& cookie, const QUrl& origin) override {
        profile_->cookieStore()->setCookie(cookie, origin);
    }

    QWidget* NewPlatformLoginWindow(const QString& work_bench_url) override {
        auto* window = new PlatformLoginWindow(*profile_, work_bench_url);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    }

    QString RunAuthorization(const QString& authorization_url,
                             const std::function<std::optional<QString>(const QUrl&)>& code_of,
                             QWidget* parent) override {
        AuthorizationBrowserWindow window(*profile_, authorization_url, code_of, parent);
        window.exec();
        return window.Code();
    }

  private:
    std::unique_ptr<QWebEngineProfile> profile_;
};

}  // namespace
}  // namespace oa

extern "C" Q_DECL_EXPORT oa::BrowserWindows* OaNewBrowserWindows(const QByteArray& user_agent,
                                                                 oa::BrowserCookieHooks hooks) {
    // Qt WebEngine asks Qt Quick for OpenGL when it is loaded before the application is built; loaded
    // later, it is asked here, before the first view.
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return new oa::WebBrowserWindows(user_agent, std::move(hooks));
}
