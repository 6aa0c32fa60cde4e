#include "gui/platform/BrowserCookieBridge.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include "platform/SharedCookieJar.h"

namespace oa {
namespace {

QUrl OriginOf(const QNetworkCookie& cookie, const QUrl& fallback) {
    QString domain = cookie.domain();
    while (domain.startsWith(QLatin1Char('.'))) domain.remove(0, 1);
    if (domain.isEmpty()) return fallback;
    QUrl origin;
    origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(domain);
    return origin;
}

}  // namespace

BrowserCookieBridge::BrowserCookieBridge(QWebEngineProfile& profile, SharedCookieJar& jar, QObject* parent)
    : QObject(parent) {
    QWebEngineCookieStore* store = profile.cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [&jar](const QNetworkCookie& cookie) { jar.TakeFromBrowser(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [&jar](const QNetworkCookie& cookie) { jar.ForgetFromBrowser(cookie); });
    connect(&jar, &SharedCookieJar::cookieSetByReply, this,
            [store](const QNetworkCookie& cookie, const QUrl& url) {
                store->setCookie(cookie, OriginOf(cookie, url));
            });
    for (const QNetworkCookie& cookie : jar.AllCookies()) store->setCookie(cookie, OriginOf(cookie, QUrl()));
    store->loadAllCookies();
}

}  // namespace oa
