// The browser library: the embedded-browser windows over Qt WebEngine, made through the one function it
// exports. The program loads it when the first browser window opens.
#include <QNetworkCookie>
#include <QQuickWindow>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <map>
#include <memory>

#include "gui/browser/AuthorizationBrowserWindow.h"
#include "gui/browser/PlatformLoginWindow.h"
#include "gui/platform/BrowserWindows.h"

namespace oa {
namespace {

// An off-the-record profile: its cookies live with the process, and its store's changes go to the hooks.
std::unique_ptr<QWebEngineProfile> NewProfile(const QByteArray& user_agent, const BrowserCookieHooks& hooks) {
    auto profile = std::make_unique<QWebEngineProfile>();
    profile->setHttpUserAgent(QString::fromLatin1(user_agent));
    QWebEngineCookieStore* store = profile->cookieStore();
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, profile.get(), hooks.added);
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, profile.get(), hooks.removed);
    store->loadAllCookies();
    return profile;
}

class WebBrowserWindows : public BrowserWindows {
  public:
    WebBrowserWindows(const QByteArray& user_agent, const BrowserCookieHooks& hooks)
        : user_agent_(user_agent), profile_(NewProfile(user_agent, hooks)) {}

    ~WebBrowserWindows() override {
        shop_profiles_.clear();
        profile_.reset();
    }

    void SetCookie(const QNetworkCookie& cookie, const QUrl& origin, const QString& shop) override {
        Profile(shop).cookieStore()->setCookie(cookie, origin);
    }

    void AddShopProfile(const QString& shop, BrowserCookieHooks hooks) override {
        if (!shop.isEmpty() && !shop_profiles_.count(shop))
            shop_profiles_.emplace(shop, NewProfile(user_agent_, hooks));
    }

    QWidget* NewPlatformLoginWindow(const QString& work_bench_url, const QString& shop) override {
        auto* window = new PlatformLoginWindow(Profile(shop), work_bench_url);
        // Which shop's login the window takes, said before the words every login window carries.
        if (!shop.isEmpty())
            window->setWindowTitle(QStringLiteral("【店铺 %1】").arg(shop) + window->windowTitle());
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
    QWebEngineProfile& Profile(const QString& shop) {
        const auto it = shop_profiles_.find(shop);
        return it == shop_profiles_.end() ? *profile_ : *it->second;
    }

    QByteArray user_agent_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::map<QString, std::unique_ptr<QWebEngineProfile>> shop_profiles_;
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
    return new oa::WebBrowserWindows(user_agent, hooks);
}
