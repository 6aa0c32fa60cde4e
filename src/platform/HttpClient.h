#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <optional>

namespace oa {

class Notifier;

// The parts of a web address as the web-page transport reads it.
struct WebAddress {
    QString url;   // with "http://" put in front when no scheme was given
    QString host;  // lower case, without port
    QString path;  // from the first "/" after the host, query included; "/" when none
    int port = 80;
};

struct WebPageResult {
    QByteArray body;  // raw bytes
    QString text;     // the body converted as asked: 1 UTF-8, 2 Big5 to simplified; empty otherwise
    QString headers;  // the raw response headers, CRLF-separated, at most 2,048 characters
};

// The three HTTP transports over one network manager and its cookie jar. Every call is synchronous: it
// waits in a local event loop, so windows keep repainting, and it gives up after the configured time
// without progress. A failure to connect or to transfer gives an empty result.
class HttpClient {
  public:
    HttpClient(QNetworkAccessManager& network, Notifier& notifier, int timeout_ms);

    static const QByteArray kUserAgent;

    // GET; the body bytes whatever the status code.
    QByteArray SimpleDownload(const QString& url);
    // Several GETs with at most `parallelism` in flight at once; the bodies come back in the order of the
    // addresses, an empty one for each that failed.
    QList<QByteArray> SimpleDownloadAll(const QStringList& urls, int parallelism);
    // POST with an empty body (the parameters travel in the query); the body read as UTF-8.
    QString XmlHttpPost(const QString& url);
    // GET (method 0 or none) or POST (1) with the extra headers completed as the platform's web pages expect.
    WebPageResult WebPageAccess(const QString& url, std::optional<int> method, const QString& extra_headers,
                                const QString& body, const QString& proxy, int conversion);

    static WebAddress ParseWebAddress(const QString& url);
    // The extra headers with Accept, Referer and Accept-Language added where missing, and for a POST with a
    // body Content-Type and Content-Length.
    static QString CompleteHeaders(const QString& extra_headers, const QString& url, bool post,
                                   const QByteArray& body);

    QNetworkAccessManager& Network() { return network_; }

  private:
    QNetworkReply* Wait(QNetworkReply* reply);
    QNetworkRequest Request(const QUrl& url) const;

    QNetworkAccessManager& network_;
    Notifier& notifier_;
    int timeout_ms_;
};

}  // namespace oa
