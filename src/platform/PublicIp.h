#pragma once

#include <QString>

namespace oa {

class HttpClient;
struct Endpoints;

// The machine's public IP as the IP-echo page shows it between "您的IP地址是：[" and "]"; the fallback
// address when the page cannot be read.
QString ReadPublicIp(const QString& page_text, const QString& fallback);
QString FetchPublicIp(HttpClient& http, const Endpoints& endpoints);

}  // namespace oa
