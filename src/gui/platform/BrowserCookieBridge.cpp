/*
 * Copies cookies both ways between one shop's jar and the embedded browser. Hooks hands the
 * browser callbacks that pass its store's gains and losses into the jar. Attach pushes the jar's
 * cookies into the browser, first those it holds, then each one a reply sets.
 */
#include "gui/platform/BrowserCookieBridge.h"

#include <QNetworkCookie>

#include "platform/SharedCookieJar.h"

namespace oa {
namespace {

QUrl OriginOf(const QNetworkCookie& cookie, const QUrl& fallback) {
    QString domain = cookie.domain();
    while (domain.startsWith(QLatin1Char('.'))) domain.remove(0, 1);
    // A cookie with no domain left takes the fallback: the reply's URL, or an empty QUrl for the
    // cookies Attach copies at once.
    if (domain.isEmpty()) return fallback;
    QUrl origin;
    origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(domain);
    return origin;
}

}  // namespace

BrowserCookieBridge::BrowserCookieBridge(SharedCookieJar& jar, const QString& shop, QObject* parent)
    : QObject(parent), jar_(jar), shop_(shop) {}

BrowserCookieHooks BrowserCookieBridge::Hooks() const {
    SharedCookieJar* jar = &jar_;
    return {[jar](const QNetworkCookie& cookie) { jar->TakeFromBrowser(cookie); },
            [jar](const QNetworkCookie& cookie) { jar->ForgetFromBrowser(cookie); }};
}

void BrowserCookieBridge::Attach(BrowserWindows& browser) {
    connect(&jar_, &SharedCookieJar::cookieSetByReply, this,
            [&browser, shop = shop_](const QNetworkCookie& cookie, const QUrl& url) {
                browser.SetCookie(cookie, OriginOf(cookie, url), shop);
            });
    for (const QNetworkCookie& cookie : jar_.AllCookies())
        browser.SetCookie(cookie, OriginOf(cookie, QUrl()), shop_);
}

}  // namespace oa
