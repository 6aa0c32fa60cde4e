#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <functional>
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

// How long and how much a call may take.
struct HttpLimits {
    int stall_ms = 30000;                        // without progress
    int deadline_ms = 120000;                    // in all
    qint64 max_answer_bytes = 64 * 1024 * 1024;  // of answer body
};

// The three HTTP transports over one network manager and its cookie jar. Every call is synchronous: it
// waits in a local event loop, so windows keep repainting, and it gives up after its limits: a time without
// progress, a total deadline, an answer size. A failure to connect or to transfer, or a call stopped at a
// limit, gives an empty result; LastFailure() says why.
class HttpClient {
  public:
    HttpClient(QNetworkAccessManager& network, Notifier& notifier, HttpLimits limits);
    HttpClient(QNetworkAccessManager& network, Notifier& notifier, int stall_ms)
        : HttpClient(network, notifier, HttpLimits{stall_ms}) {}

    static const QByteArray kUserAgent;

    // GET; the body bytes whatever the status code.
    QByteArray SimpleDownload(const QString& url);
    // Several GETs with at most `parallelism` in flight at once; the bodies come back in the order of the
    // addresses, an empty one for each that failed. `each` hears of every one as it ends, so a caller can act
    // on it before the others are in.
    using EachBody = std::function<void(qsizetype index, const QByteArray& body)>;
    QList<QByteArray> SimpleDownloadAll(const QStringList& urls, int parallelism, const EachBody& each = {});
    // A pool of GETs kept `parallelism` deep: `each` hears of every one as it ends (an empty body for a
    // failure), one at a time and never inside another, and may hand back further addresses, which join the
    // queue. Returns when the queue is done and nothing is in flight.
    using MoreAfter = std::function<QStringList(qsizetype index, const QByteArray& body)>;
    void DownloadPool(const QStringList& first, int parallelism, const MoreAfter& each);
    // The same pool for requests that may be form POSTs: a request with a form posts it
    // (application/x-www-form-urlencoded), one without is a GET.
    struct PoolRequest {
        QString url;
        std::optional<QByteArray> form;
    };
    using MoreRequests = std::function<QList<PoolRequest>(qsizetype index, const QByteArray& body)>;
    // A slot is refilled from the queue before the answer that freed it is handled, so the handling
    // overlaps the next calls' wait. stopped, asked before each request starts, ends the pool early: no
    // request starts after it says true, and the ones out are waited for and answered as usual.
    void RequestPool(const QList<PoolRequest>& first, int parallelism, const MoreRequests& each,
                     const std::function<bool()>& stopped = {});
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
    // What another client beside this one (over a network of its own) is made with.
    Notifier& Notices() const { return notifier_; }
    const HttpLimits& Limits() const { return limits_; }
    // Why the last failed call failed, in words for the user; empty when it was the server's own answer.
    QString LastFailure() const { return last_failure_; }

  private:
    QNetworkReply* Wait(QNetworkReply* reply);
    // Holds the reply to the deadline and the size limit: either aborts it and marks it failed.
    void Guard(QNetworkReply* reply);
    bool Failed(const QNetworkReply* reply);
    QNetworkRequest Request(const QUrl& url) const;

    QNetworkAccessManager& network_;
    Notifier& notifier_;
    HttpLimits limits_;
    QString last_failure_;
};

}  // namespace oa
