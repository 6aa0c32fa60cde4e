#include "config/Endpoints.h"

#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {
namespace {

const QString kSection = QStringLiteral("服务地址");
const QString kGateway = QStringLiteral("开放平台");
const QString kTradeWeb = QStringLiteral("交易网站");
const QString kWorkBench = QStringLiteral("工作台");
const QString kIpEcho = QStringLiteral("IP查询");
const QString kFallbackIp = QStringLiteral("备用IP");
const QString kUpdate = QStringLiteral("升级地址");
const QString kUpdateKey = QStringLiteral("升级公钥");
const QString kWebSite = QStringLiteral("官方网站");
const QString kSupport = QStringLiteral("售后旺旺");
const QString kTimeout = QStringLiteral("超时毫秒");
const QString kDeadline = QStringLiteral("总时限毫秒");
const QString kMaxAnswer = QStringLiteral("最大回答字节");

}  // namespace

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

Endpoints Endpoints::Load(const RunDirectory& run_dir) {
    const IniDocument settings = IniDocument::Load(run_dir.GlobalSettingsIni());
    Endpoints endpoints = Defaults();
    auto read = [&settings](const QString& key, QString* value) {
        *value = settings.Value(kSection, key, *value).trimmed();
    };
    read(kGateway, &endpoints.gateway);
    read(kTradeWeb, &endpoints.trade_web);
    read(kWorkBench, &endpoints.work_bench);
    read(kIpEcho, &endpoints.ip_echo);
    read(kFallbackIp, &endpoints.fallback_ip);
    read(kUpdate, &endpoints.update_folder);
    read(kUpdateKey, &endpoints.update_public_key);
    read(kWebSite, &endpoints.web_site);
    read(kSupport, &endpoints.support_account);
    bool ok = false;
    const int timeout = settings.Value(kSection, kTimeout).toInt(&ok);
    if (ok && timeout > 0) endpoints.timeout_ms = timeout;
    const int deadline = settings.Value(kSection, kDeadline).toInt(&ok);
    if (ok && deadline > 0) endpoints.deadline_ms = deadline;
    const qint64 max_answer = settings.Value(kSection, kMaxAnswer).toLongLong(&ok);
    if (ok && max_answer > 0) endpoints.max_answer_bytes = max_answer;
    for (QString* base : {&endpoints.gateway, &endpoints.trade_web}) {
        while (base->endsWith(QLatin1Char('/'))) base->chop(1);
    }
    return endpoints;
}

bool Endpoints::Save(const RunDirectory& run_dir) const {
    IniDocument settings = IniDocument::Load(run_dir.GlobalSettingsIni());
    settings.SetValue(kSection, kGateway, gateway);
    settings.SetValue(kSection, kTradeWeb, trade_web);
    settings.SetValue(kSection, kWorkBench, work_bench);
    settings.SetValue(kSection, kIpEcho, ip_echo);
    settings.SetValue(kSection, kFallbackIp, fallback_ip);
    settings.SetValue(kSection, kUpdate, update_folder);
    settings.SetValue(kSection, kUpdateKey, update_public_key);
    settings.SetValue(kSection, kWebSite, web_site);
    settings.SetValue(kSection, kSupport, support_account);
    settings.SetValue(kSection, kTimeout, QString::number(timeout_ms));
    settings.SetValue(kSection, kDeadline, QString::number(deadline_ms));
    settings.SetValue(kSection, kMaxAnswer, QString::number(max_answer_bytes));
    return settings.Save(run_dir.GlobalSettingsIni());
}

}  // namespace oa
