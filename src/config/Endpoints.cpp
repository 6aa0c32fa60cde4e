#include "config/Endpoints.h"

namespace oa {

Endpoints Endpoints::Defaults() {
    Endpoints endpoints;
    endpoints.gateway = QStringLiteral("https://gw.open.1688.com");
    endpoints.waybill_gateway = QStringLiteral("https://eco.taobao.com/router/rest");
    endpoints.trade_web = QStringLiteral("https://trade.1688.com");
    endpoints.work_bench = QStringLiteral("https://work.1688.com/#app=salemanagement&menu=&channel=");
    endpoints.ip_echo = QStringLiteral("http://127.0.0.1:8610/ip");
    endpoints.fallback_ip = QStringLiteral("127.0.0.1");
    endpoints.update_folder = QStringLiteral("https://update.ordivo.example/");
    endpoints.web_site = QStringLiteral("https://www.ordivo.example/");
    endpoints.support_account = QStringLiteral("ordivo售后");
    return endpoints;
}

}  // namespace oa
