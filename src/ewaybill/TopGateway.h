#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

#include "platform/ApiSignature.h"
#include "platform/Json.h"

namespace oa {

class Clock;
class HttpClient;

// Who calls the e-waybill gateway: its address, the application's key and secret, and the seller's session.
struct TopCredentials {
    QString gateway;
    QString app_key;
    QString app_secret;
    QString session;
};

// A gateway answer: the "<method>_response" object, or the "error_response" with its code and message.
struct TopAnswer {
    bool reached = false;  // the gateway answered in its own shape (a success or an error_response)
    bool ok = false;
    JsonNode body;
    QString code;
    QString msg;
    QString sub_code;
    QString sub_msg;

    // The reason in the service's words: the business message when there is one, with the codes.
    QString ErrorText() const;
};

// The signature of the gateway's request form: MD5 of secret + each name and value (sorted by name, the
// signature itself and empty values left out) + secret, as upper-case hex.
QString TopSignature(const ParamList& params, const QString& secret);

// The whole signed form of a call (method, app_key, session, timestamp, format=json, v=2.0, sign_method=md5,
// the business parameters, sign), percent-encoded as a form body.
// The request time as the gateway requires it: GMT+8, "yyyy-MM-dd HH:mm:ss".
QString TopTimestamp(const QDateTime& now);
QByteArray TopForm(const QString& method, const ParamList& business, const TopCredentials& credentials,
                   const QDateTime& now);

// Reads an answer of method; an empty body (no connection) or a body of another shape is not reached.
TopAnswer ReadTopAnswer(const QByteArray& body, const QString& method);

// Lists in the gateway's JSON come wrapped in an object named for the element type ({"x_list":{"x":[…]}});
// the simplified form has the array itself. Either way, the array.
JsonNode TopList(const JsonNode& wrapped);

// Signed calls to the e-waybill gateway, several at once through the client's pool.
class TopGateway {
  public:
    TopGateway(HttpClient& http, TopCredentials credentials, const Clock& clock);

    struct Call {
        QString method;
        ParamList params;
    };
    TopAnswer Ask(const QString& method, const ParamList& params);
    // At most parallelism calls at once; each hears of every answer as it comes, in no fixed order, never
    // inside another. Once stopped says true no further call starts; the calls out are answered.
    void AskAll(const QList<Call>& calls, int parallelism,
                const std::function<void(qsizetype index, const TopAnswer& answer)>& each,
                const std::function<bool()>& stopped = {});
    const TopCredentials& Credentials() const { return credentials_; }

  private:
    HttpClient& http_;
    TopCredentials credentials_;
    const Clock& clock_;
};

}  // namespace oa
