#include "config/Endpoints.h"

namespace oa {

Endpoints Endpoints::Defaults() {
    Endpoints endpoints;
    endpoints.gateway = QStringLiteral("https://gw.open.1688.com");
    endpoints.trade_web = QStringLiteral("https://trade.1688.com");
    endpoints.work_bench = QStringLiteral("https://work.1688.com/#app=salemanagement&menu=&channel=");
    endpoints.ip_echo = QStringLiteral("http://127.0.0.1:8610/ip");
    endpoints.fallback_ip = QStringLiteral("127.0.0.1");
    endpoints.update_folder = QStringLiteral("http://127.0.0.1:8610/update/");
    // A public key is no secret: packages signed by the vendor's private key alone are installed.
    endpoints.update_public_key =
        QStringLiteral("3147369849db974ea1ebd4bd1b9db820831edac0850d9efe4c04cd5879dcc2f7");
    endpoints.web_site = QStringLiteral("https://www.ordivo.example/");
    endpoints.support_account = QStringLiteral("ordivo售后");
    return endpoints;
}

}  // namespace oa
