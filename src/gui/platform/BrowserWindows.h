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

// The windows that hold the embedded browser, on one off-the-record profile. They live in a library of
// their own, loaded when the first of them opens (BrowserLoader), so a start that never opens one neither
// loads Qt WebEngine nor makes the OpenGL context it shares.
class BrowserWindows {
  public:
    virtual ~BrowserWindows() = default;

    // Puts a transport's cookie into the browser's store.
    virtual void SetCookie(const QNetworkCookie& cookie, const QUrl& origin) = 0;
    // The platform's seller work-bench, non-modal; it deletes itself when closed.
    virtual QWidget* NewPlatformLoginWindow(const QString& work_bench_url) = 0;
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
