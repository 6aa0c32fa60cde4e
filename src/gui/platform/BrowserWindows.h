#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QNetworkCookie;
class QUrl;
class QWidget;

namespace oa {

// The embedded browser's side of the cookie exchange: what its store gained and lost.
struct BrowserCookieHooks {
    std::function<void(const QNetworkCookie&)> added;
    std::function<void(const QNetworkCookie&)> removed;
};

// The windows that hold the embedded browser, on off-the-record profiles: the own shop's, and one of its own
// for each added shop whose seller pages are logged in, so one shop's login never replaces another's. They
// live in a library of their own, loaded when the first of them opens (BrowserLoader), so a start that
// never opens one neither loads Qt WebEngine nor makes the OpenGL context it shares.
class BrowserWindows {
  public:
    virtual ~BrowserWindows() = default;

    // Puts a transport's cookie into a profile's store: the own shop's for an empty shop key.
    virtual void SetCookie(const QNetworkCookie& cookie, const QUrl& origin, const QString& shop) = 0;
    // Makes an added shop's profile, once; hooks hear of its store's changes.
    virtual void AddShopProfile(const QString& shop, BrowserCookieHooks hooks) = 0;
    // The platform's seller work-bench on a shop's profile (the own shop's for an empty key), non-modal; it
    // deletes itself when closed.
    virtual QWidget* NewPlatformLoginWindow(const QString& work_bench_url, const QString& shop) = 0;
    // "网络授权", modal over the parent: follows every navigation and ends at the first address code_of
    // finds a code in. The code; empty when the window was closed without one.
    virtual QString RunAuthorization(const QString& authorization_url,
                                     const std::function<std::optional<QString>(const QUrl&)>& code_of,
                                     QWidget* parent) = 0;
};

// The function the browser library exports under kNewBrowserWindowsSymbol.
using NewBrowserWindowsFunction = BrowserWindows* (*)(const QByteArray& user_agent, BrowserCookieHooks hooks);
inline constexpr char kNewBrowserWindowsSymbol[] = "OaNewBrowserWindows";

}  // namespace oa
