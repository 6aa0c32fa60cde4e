#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace oa {

// The one cookie store of the HTTP transports. It tells when a reply set cookies, so the embedded
// browser's store can take them, and takes the browser's cookies in turn: a login done in a browser
// window then authenticates later requests, and the other way round.
class SharedCookieJar : public QNetworkCookieJar {
    Q_OBJECT
  public:
    using QNetworkCookieJar::QNetworkCookieJar;

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;
    // A cookie from the browser: stored without being announced back.
    void TakeFromBrowser(const QNetworkCookie& cookie);
    void ForgetFromBrowser(const QNetworkCookie& cookie);
    QList<QNetworkCookie> AllCookies() const { return allCookies(); }

  signals:
    void cookieSetByReply(const QNetworkCookie& cookie, const QUrl& url);
};

}  // namespace oa
