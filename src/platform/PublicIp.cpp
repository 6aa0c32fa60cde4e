#include "platform/PublicIp.h"

#include "common/TextUtil.h"
#include "config/Endpoints.h"
#include "platform/HttpClient.h"

namespace oa {

QString ReadPublicIp(const QString& page_text, const QString& fallback) {
    const QString ip =
        TextBetween(page_text, QStringLiteral("您的IP地址是：["), QStringLiteral("]")).trimmed();
    return ip.isEmpty() ? fallback : ip;
}

QString FetchPublicIp(HttpClient& http, const Endpoints& endpoints) {
    return ReadPublicIp(QString::fromUtf8(http.SimpleDownload(endpoints.ip_echo)), endpoints.fallback_ip);
}

}  // namespace oa
