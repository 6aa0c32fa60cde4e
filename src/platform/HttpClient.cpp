#include "platform/HttpClient.h"

#include <QEventLoop>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

#include "common/Notifier.h"
#include "common/TextCodec.h"

namespace oa {
namespace {

constexpr int kMaxHeaderText = 2048;

bool HasHeader(const QString& headers, const QString& name) {
    for (const QString& line : headers.split(QStringLiteral("\r\n"))) {
        if (line.section(QLatin1Char(':'), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString RawHeaders(const QNetworkReply* reply) {
    QString text = QStringLiteral("HTTP/1.1 %1 %2\r\n")
                       .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                       .arg(QString::fromLatin1(
                           reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    for (const auto& [name, value] : reply->rawHeaderPairs())
        text += QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value) +
                QStringLiteral("\r\n");
    return text.left(kMaxHeaderText);
}

// A proxy given as "host:port".
std::optional<QNetworkProxy> ProxyOf(const QString& text) {
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    if (compact.isEmpty()) return std::nullopt;
    const QString host = compact.section(QLatin1Char(':'), 0, 0);
    const int port = compact.section(QLatin1Char(':'), 1, 1).toInt();
    return QNetworkProxy(QNetworkProxy::HttpProxy, host, static_cast<quint16>(port > 0 ? port : 80));
}

constexpr char kStopped[] = "oa_stopped";  // the reason a guard stopped the reply

bool Usable(const QUrl& address) {
    return address.isValid() && !address.scheme().isEmpty();
}

}  // namespace

const QByteArray HttpClient::kUserAgent =
    QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");

HttpClient::HttpClient(QNetworkAccessManager& network, Notifier& notifier, HttpLimits limits)
    : network_(network), notifier_(notifier), limits_(limits) {}

void HttpClient::Guard(QNetworkReply* reply) {
    auto stop = [reply](const QString& reason) {
        if (reply->isFinished() || reply->property(kStopped).isValid()) return;
        reply->setProperty(kStopped, reason);
        reply->abort();
    };
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [stop, this] {
        stop(QStringLiteral("网络请求超过%1秒未完成").arg(limits_.deadline_ms / 1000.0));
    });
    deadline->start(limits_.deadline_ms);
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [stop, this](qint64 received, qint64 total) {
            if (received > limits_.max_answer_bytes || total > limits_.max_answer_bytes)
                stop(QStringLiteral("服务器的回答超过%1字节，已放弃").arg(limits_.max_answer_bytes));
        });
}

// An HTTP error status still has a body worth returning; a transport failure or a call stopped at a limit
// has none.
bool HttpClient::Failed(const QNetworkReply* reply) {
    if (const QVariant stopped = reply->property(kStopped); stopped.isValid()) {
        last_failure_ = stopped.toString();
        return true;
    }
    // An answer that arrived whole before its progress was looked at is held to the size limit here.
    if (reply->bytesAvailable() > limits_.max_answer_bytes) {
        last_failure_ = QStringLiteral("服务器的回答超过%1字节，已放弃").arg(limits_.max_answer_bytes);
        return true;
    }
    if (reply->error() != QNetworkReply::NoError &&
        !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        last_failure_ = QStringLiteral("网络错误：") + reply->errorString();
        return true;
    }
    return false;
}

QNetworkRequest HttpClient::Request(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setRawHeader("Accept", "*/*");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(limits_.stall_ms);
    return request;
}

QNetworkReply* HttpClient::Wait(QNetworkReply* reply) {
    Guard(reply);
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return reply;
}

QByteArray HttpClient::SimpleDownload(const QString& url) {
    const QUrl address(url);
    if (!Usable(address)) return {};
    std::unique_ptr<QNetworkReply> reply(Wait(network_.get(Request(address))));
    if (Failed(reply.get())) return {};
    return reply->readAll();
}

void HttpClient::DownloadPool(const QStringList& first, int parallelism, const MoreAfter& each) {
    QList<PoolRequest> requests;
    for (const QString& url : first) requests.append({url, {}});
    RequestPool(requests, parallelism, [&each](qsizetype index, const QByteArray& body) {
        QList<PoolRequest> more;
        if (each)
            for (const QString& url : each(index, body)) more.append({url, {}});
        return more;
    });
}

void HttpClient::RequestPool(const QList<PoolRequest>& first, int parallelism, const MoreRequests& each,
                             const std::function<bool()>& stopped) {
    QList<PoolRequest> requests = first;
    qsizetype next = 0;
    int running = 0;
    bool in_callback = false;
    bool handling_posted = false;
    QList<QPair<qsizetype, QByteArray>> arrived;
    QEventLoop loop;
    std::function<void()> start_more;
    // Answers are handled one at a time, never inside another; a callback that lets events run (a progress
    // bar) leaves what arrives meanwhile to the loop of the handling below it.
    const auto handle_arrived = [&] {
        handling_posted = false;
        if (in_callback) return;
        while (!arrived.isEmpty()) {
            const auto [done, body] = arrived.takeFirst();
            in_callback = true;
            const QList<PoolRequest> more = each ? each(done, body) : QList<PoolRequest>();
            in_callback = false;
            requests += more;
            start_more();
        }
        if (running == 0 && next >= requests.size()) loop.quit();
    };
    start_more = [&] {
        while (running < std::max(1, parallelism) && next < requests.size()) {
            if (stopped && stopped()) {
                next = requests.size();
                break;
            }
            const qsizetype index = next++;
            const QUrl address(requests[index].url);
            if (!Usable(address)) {
                arrived.append(qMakePair(index, QByteArray()));
                continue;
            }
            QNetworkReply* reply = nullptr;
            if (requests[index].form) {
                QNetworkRequest request = Request(address);
                request.setHeader(QNetworkRequest::ContentTypeHeader,
                                  QByteArrayLiteral("application/x-www-form-urlencoded;charset=utf-8"));
                reply = network_.post(request, *requests[index].form);
            } else {
                reply = network_.get(Request(address));
            }
            Guard(reply);
            ++running;
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, index] {
                arrived.append(qMakePair(index, Failed(reply) ? QByteArray() : reply->readAll()));
                reply->deleteLater();
                --running;
                // The freed slot takes the next queued request at once, and the answer is handled after
                // every answer already in has had its slot refilled: the handling (storing, laying labels
                // out) overlaps the next calls' wait instead of adding to it.
                start_more();
                if (!std::exchange(handling_posted, true))
                    QMetaObject::invokeMethod(&loop, handle_arrived, Qt::QueuedConnection);
            });
        }
    };
    start_more();
    handle_arrived();  // addresses that could not be asked at all are answered at once, and may bring more
    if (running > 0 || handling_posted) loop.exec();
}

QList<QByteArray> HttpClient::SimpleDownloadAll(const QStringList& urls, int parallelism,
                                                const EachBody& each) {
    QList<QByteArray> bodies(urls.size());
    DownloadPool(urls, parallelism, [&](qsizetype index, const QByteArray& body) {
        bodies[index] = body;
        if (each) each(index, body);
        return QStringList();
    });
    return bodies;
}

QString HttpClient::XmlHttpPost(const QString& url) {
    const QUrl address(url);
    if (!Usable(address)) return {};
    QNetworkRequest request = Request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    std::unique_ptr<QNetworkReply> reply(Wait(network_.post(request, QByteArray())));
    if (Failed(reply.get())) return {};
    return QString::fromUtf8(reply->readAll());
}

WebAddress HttpClient::ParseWebAddress(const QString& url) {
    WebAddress address;
    address.url = url.trimmed();
    if (!address.url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        address.url.prepend(QLatin1String("http://"));
    const QString rest = address.url.mid(address.url.indexOf(QLatin1String("//")) + 2);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? rest : rest.left(slash);
    address.path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    const qsizetype colon = authority.indexOf(QLatin1Char(':'));
    address.host = (colon < 0 ? authority : authority.left(colon)).toLower();
    if (colon >= 0) {
        bool ok = false;
        const int port = authority.mid(colon + 1).toInt(&ok);
        if (ok && port > 0) address.port = port;
    }
    return address;
}

QString HttpClient::CompleteHeaders(const QString& extra_headers, const QString& url, bool post,
                                    const QByteArray& body) {
    QString headers = extra_headers;
    if (!headers.isEmpty() && !headers.endsWith(QLatin1String("\r\n"))) headers += QLatin1String("\r\n");
    if (!HasHeader(headers, QStringLiteral("Accept")))
        headers += QStringLiteral(
            "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, "
            "application/x-shockwave-flash, "
            "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n");
    if (!HasHeader(headers, QStringLiteral("Referer")))
        headers += QStringLiteral("Referer: ") + url + QStringLiteral("\r\n");
    if (!HasHeader(headers, QStringLiteral("Accept-Language")))
        headers += QStringLiteral("Accept-Language: zh-cn\r\n");
    if (post && !body.isEmpty()) {
        headers += QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n");
        headers += QStringLiteral("Content-Length: %1\r\n").arg(body.size());
    }
    return headers;
}

WebPageResult HttpClient::WebPageAccess(const QString& url, std::optional<int> method,
                                        const QString& extra_headers, const QString& body,
                                        const QString& proxy, int conversion) {
    const int verb = method.value_or(0);
    if (verb != 0 && verb != 1) {
        notifier_.Notify(QStringLiteral("【网页_访问】命令的第二个【访问方式】参数有误,请返回修改"),
                         QStringLiteral("友情提醒"));
        return {};
    }
    const bool post = verb == 1;
    const WebAddress address = ParseWebAddress(url);
    QUrl target(address.url);
    if (!target.isValid()) return {};

    const QByteArray payload = body.toUtf8();
    // The completed headers replace the common ones (Accept among them).
    QNetworkRequest request = Request(target);
    for (const QString& line :
         CompleteHeaders(extra_headers, address.url, post, payload).split(QStringLiteral("\r\n"))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0) continue;
        request.setRawHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toUtf8());
    }

    // A proxy applies to this call only; the cookie jar stays the shared one.
    std::unique_ptr<QNetworkAccessManager> proxied;
    QNetworkAccessManager* network = &network_;
    if (const std::optional<QNetworkProxy> through = ProxyOf(proxy)) {
        proxied = std::make_unique<QNetworkAccessManager>();
        proxied->setProxy(*through);
        QNetworkCookieJar* jar = network_.cookieJar();
        QObject* owner = jar->parent();
        proxied->setCookieJar(jar);
        jar->setParent(owner);
        network = proxied.get();
    }
    std::unique_ptr<QNetworkReply> reply(
        Wait(post ? network->post(request, payload) : network->get(request)));
    if (Failed(reply.get())) return {};

    WebPageResult result;
    result.body = reply->readAll();
    result.headers = RawHeaders(reply.get());
    if (conversion == 1) result.text = QString::fromUtf8(result.body);
    if (conversion == 2) result.text = Big5ToGbkSimplified(result.body);
    return result;
}

}  // namespace oa
