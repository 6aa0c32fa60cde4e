/*
 * Builds, signs and sends calls to the e-waybill gateway, and reads its JSON bodies into TopAnswer
 * values. TopForm puts the fixed system parameters in front of the business ones, signs the list
 * with TopSignature and percent-encodes it. AskAll builds one such form per call and hands them
 * all to the HTTP client's pool. Each body that comes back goes through ReadTopAnswer before the
 * caller's callback sees it. Ask is AskAll with a single call and a parallelism of one.
 */
#include "ewaybill/TopGateway.h"

#include <QCryptographicHash>
#include <QUrl>
#include <algorithm>

#include "common/Clock.h"
#include "platform/HttpClient.h"

namespace oa {

QString TopAnswer::ErrorText() const {
    // Not reached: the message is the parse text for a malformed body, or the client's failure
    // text that AskAll puts in for an empty one; if there is neither, a fixed no-answer text is
    // used.
    if (!reached) return msg.isEmpty() ? QStringLiteral("电子面单服务没有回答") : msg;
    const QString text = sub_msg.isEmpty() ? msg : sub_msg;
    const QString codes = sub_code.isEmpty() ? code : code + QLatin1Char('/') + sub_code;
    // Example: code "40", sub_code "s", sub_msg "y" gives "y（40/s）"; with no sub_msg the msg is
    // used, and with no codes the text stands alone.
    return codes.isEmpty() ? text : text + QStringLiteral("（") + codes + QStringLiteral("）");
}

QString TopSignature(const ParamList& params, const QString& secret) {
    ParamList sorted = params;
    // Only the signature sees the parameters sorted; the form keeps list order. With secret s,
    // {b=2, a=1, c=""} hashes "sa1b2s", because an empty value is skipped.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QByteArray text = secret.toUtf8();
    for (const auto& [name, value] : sorted)
        if (name != QLatin1String("sign") && !name.isEmpty() && !value.isEmpty())
            text += name.toUtf8() + value.toUtf8();
    text += secret.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

QString TopTimestamp(const QDateTime& now) {
    // The gateway reads the time as Beijing time whatever zone the computer keeps.
    return now.toOffsetFromUtc(8 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray TopForm(const QString& method, const ParamList& business, const TopCredentials& credentials,
                   const QDateTime& now) {
    ParamList params = {{QStringLiteral("method"), method},
                        {QStringLiteral("app_key"), credentials.app_key},
                        {QStringLiteral("session"), credentials.session},
                        {QStringLiteral("timestamp"), TopTimestamp(now)},
                        {QStringLiteral("format"), QStringLiteral("json")},
                        {QStringLiteral("v"), QStringLiteral("2.0")},
                        {QStringLiteral("sign_method"), QStringLiteral("md5")}};
    params += business;
    // DropEmptyParams runs before signing, so the list that is signed is the same list that is
    // sent.
    DropEmptyParams(&params);
    params.append({QStringLiteral("sign"), TopSignature(params, credentials.app_secret)});
    QByteArray form;
    for (const auto& [name, value] : params) {
        if (!form.isEmpty()) form += '&';
        form += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return form;
}

TopAnswer ReadTopAnswer(const QByteArray& body, const QString& method) {
    TopAnswer answer;
    // An empty body leaves reached, ok and msg all unset; AskAll then fills msg with the client's
    // last failure.
    if (body.isEmpty()) return answer;
    const JsonNode root = JsonNode::Parse(QString::fromUtf8(body));
    if (!root.IsObject()) {
        answer.msg = QStringLiteral("电子面单服务的回答无法读取");
        return answer;
    }
    const JsonNode error = root.Member("error_response");
    if (error.IsObject()) {
        answer.reached = true;
        answer.code = error.Member("code").Text();
        answer.msg = error.Member("msg").Text();
        if (error.Has("sub_code")) answer.sub_code = error.Member("sub_code").Text();
        if (error.Has("sub_msg")) answer.sub_msg = error.Member("sub_msg").Text();
        return answer;
    }
    // The success member is named after the method with each dot turned into an underscore:
    // "a.b.c" is read as "a_b_c_response".
    const QByteArray name =
        QString(method).replace(QLatin1Char('.'), QLatin1Char('_')).toUtf8() + "_response";
    answer.body = root.Member(name.constData());
    if (!answer.body.IsObject()) {
        answer.msg = QStringLiteral("电子面单服务的回答无法读取");
        return answer;
    }
    answer.reached = answer.ok = true;
    return answer;
}

JsonNode TopList(const JsonNode& wrapped) {
    // The simplified form is already the array. A wrapped list must be an object with exactly one
    // member, and that member an array; anything else gives an empty node.
    if (wrapped.IsArray()) return wrapped;
    if (wrapped.IsObject()) {
        const auto members = wrapped.Members();
        if (members.size() == 1 && members.front().second.IsArray()) return members.front().second;
    }
    return {};
}

TopGateway::TopGateway(HttpClient& http, TopCredentials credentials, const Clock& clock)
    : http_(http), credentials_(std::move(credentials)), clock_(clock) {}

TopAnswer TopGateway::Ask(const QString& method, const ParamList& params) {
    TopAnswer answer;
    // With one call the callback runs once, so answer ends up holding that call's result.
    AskAll({{method, params}}, 1, [&answer](qsizetype, const TopAnswer& got) { answer = got; });
    return answer;
}

void TopGateway::AskAll(const QList<Call>& calls, int parallelism,
                        const std::function<void(qsizetype index, const TopAnswer& answer)>& each,
                        const std::function<bool()>& stopped) {
    QList<HttpClient::PoolRequest> requests;
    for (const Call& call : calls)
        requests.append(
            {credentials_.gateway, TopForm(call.method, call.params, credentials_, clock_.Now())});
    http_.RequestPool(
        requests, parallelism,
        [&](qsizetype index, const QByteArray& body) {
            TopAnswer answer = ReadTopAnswer(body, calls[index].method);
            if (body.isEmpty()) answer.msg = http_.LastFailure();
            each(index, answer);
            // The empty list queues no follow-up request for this answer.
            return QList<HttpClient::PoolRequest>();
        },
        stopped);
}

}  // namespace oa
