#pragma once

#include <QString>
#include <functional>

#include "platform/ApiSignature.h"
#include "platform/Json.h"

namespace oa {

class HttpClient;
struct Endpoints;

// A call counts as successful when its answer parses and says success: true (in its result, or at the top).
bool AnswerSucceeded(const QString& answer);

// The envelope of list answers: result -> total, result -> toReturn. An answer that is not JSON or lacks
// "result" reads as zero records.
struct ListPage {
    qint64 total = 0;
    JsonNode records;
    bool parsed = false;
};
ListPage ReadListPage(const QString& answer);

// Signed business calls to the open-API gateway.
class OpenApiClient {
  public:
    OpenApiClient(HttpClient& http, const Endpoints& endpoints);

    // The call's address: gateway + "/openapi/" + path + "?" + the non-empty pairs in the caller's order +
    // the signature. Values are percent-encoded on the wire; the signature is over the raw values.
    QString RequestUrl(const QString& api_name, const QString& app_key, const QString& app_secret,
                       ParamList params, const QString& name_space = QStringLiteral("cn.alibaba.open")) const;
    // The answer text; empty when the gateway cannot be reached.
    QString CallOpenApi(const QString& api_name, const QString& app_key, const QString& app_secret,
                        const ParamList& params,
                        const QString& name_space = QStringLiteral("cn.alibaba.open"));

    // Calls of any APIs, at most `parallelism` at once, started in list order; answers in list order.
    struct Call {
        QString api_name;
        ParamList params;
    };
    // `each` hears of every answer as it comes in.
    using EachAnswer = std::function<void(qsizetype index, const QString& answer)>;
    QStringList CallOpenApiBatch(const QString& app_key, const QString& app_secret, const QList<Call>& calls,
                                 int parallelism, const EachAnswer& each = {});
    // Calls kept `parallelism` deep, where each answer may bring further calls (see
    // HttpClient::DownloadPool); indexes count the calls in the order they were handed in.
    using MoreCalls = std::function<QList<Call>(qsizetype index, const QString& answer)>;
    void CallOpenApiPool(const QString& app_key, const QString& app_secret, const QList<Call>& first,
                         int parallelism, const MoreCalls& each);
    // The same call for several parameter lists, at most `parallelism` at once; answers in list order.
    QStringList CallOpenApiAll(const QString& api_name, const QString& app_key, const QString& app_secret,
                               const QList<ParamList>& params, int parallelism);

  private:
    HttpClient& http_;
    const Endpoints& endpoints_;
};

// name=value&… with both sides percent-encoded.
QString EncodedQuery(const ParamList& params);

}  // namespace oa
