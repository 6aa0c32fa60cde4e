#include "platform/SharedCookieJar.h"

#include <QNetworkCookie>

namespace oa {

bool SharedCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) {
    const bool stored = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    for (const QNetworkCookie& cookie : cookies) emit cookieSetByReply(cookie, url);
    return stored;
}

void SharedCookieJar::TakeFromBrowser(const QNetworkCookie& cookie) {
    if (!insertCookie(cookie)) updateCookie(cookie);
}

void SharedCookieJar::ForgetFromBrowser(const QNetworkCookie& cookie) {
    deleteCookie(cookie);
}

}  // namespace oa
