#include "platform/OpenApi.h"

#include <QUrl>

#include "config/Endpoints.h"
#include "platform/HttpClient.h"

namespace oa {

bool AnswerSucceeded(const QString& answer) {
    // Read from the parsed answer: a blank after the colon is still success, and a cut-off text that happens
    // to hold the words is not.
    const JsonNode root = JsonNode::Parse(answer);
    return root.Member("result").Member("success").IsTrue() || root.Member("success").IsTrue();
}

ListPage ReadListPage(const QString& answer) {
    ListPage page;
    const JsonNode root = JsonNode::Parse(answer);
    page.parsed = root.IsObject();
    const JsonNode result = root.Member("result");
    if (!result.IsObject()) return page;
    page.total = result.Member("total").Int64();
    page.records = result.Member("toReturn");
    return page;
}

QString EncodedQuery(const ParamList& params) {
    QString query;
    for (const auto& [name, value] : params) {
        if (!query.isEmpty()) query += QLatin1Char('&');
        query += QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=') +
                 QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return query;
}

OpenApiClient::OpenApiClient(HttpClient& http, const Endpoints& endpoints)
    : http_(http), endpoints_(endpoints) {}

QString OpenApiClient::RequestUrl(const QString& api_name, const QString& app_key, const QString& app_secret,
                                  ParamList params, const QString& name_space) const {
    const QString path =
        QStringLiteral("param2/1/") + name_space + QLatin1Char('/') + api_name + QLatin1Char('/') + app_key;
    const QString signature = SignRequest(path, app_secret, &params);
    QString url = endpoints_.gateway + QStringLiteral("/openapi/") + path + QLatin1Char('?');
    const QString query = EncodedQuery(params);
    if (!query.isEmpty()) url += query + QLatin1Char('&');
    return url + signature;
}

QString OpenApiClient::CallOpenApi(const QString& api_name, const QString& app_key, const QString& app_secret,
                                   const ParamList& params, const QString& name_space) {
    return QString::fromUtf8(
        http_.SimpleDownload(RequestUrl(api_name, app_key, app_secret, params, name_space)));
}

QStringList OpenApiClient::CallOpenApiBatch(const QString& app_key, const QString& app_secret,
                                            const QList<Call>& calls, int parallelism,
                                            const EachAnswer& each) {
    QStringList urls;
    for (const Call& call : calls) urls.append(RequestUrl(call.api_name, app_key, app_secret, call.params));
    HttpClient::EachBody each_body;
    if (each)
        each_body = [&each](qsizetype index, const QByteArray& body) {
            each(index, QString::fromUtf8(body));
        };
    QStringList answers;
    for (const QByteArray& body : http_.SimpleDownloadAll(urls, parallelism, each_body))
        answers.append(QString::fromUtf8(body));
    return answers;
}

void OpenApiClient::CallOpenApiPool(const QString& app_key, const QString& app_secret,
                                    const QList<Call>& first, int parallelism, const MoreCalls& each) {
    const auto urls_of = [&](const QList<Call>& calls) {
        QStringList urls;
        for (const Call& call : calls)
            urls.append(RequestUrl(call.api_name, app_key, app_secret, call.params));
        return urls;
    };
    http_.DownloadPool(urls_of(first), parallelism, [&](qsizetype index, const QByteArray& body) {
        return urls_of(each(index, QString::fromUtf8(body)));
    });
}

QStringList OpenApiClient::CallOpenApiAll(const QString& api_name, const QString& app_key,
                                          const QString& app_secret, const QList<ParamList>& params,
                                          int parallelism) {
    QList<Call> calls;
    for (const ParamList& list : params) calls.append({api_name, list});
    return CallOpenApiBatch(app_key, app_secret, calls, parallelism);
}

}  // namespace oa
