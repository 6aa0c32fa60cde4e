#include "refdata/CarrierListUpdate.h"

#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "platform/Json.h"
#include "platform/OpenApi.h"
#include "platform/UserContext.h"

namespace oa {

CarrierUpdate ApplyCarrierList(const QString& answer, const RunDirectory& run_dir) {
    if (answer.isEmpty()) return {false, 0, QStringLiteral("网络不通，平台没有回答"), {}};
    const JsonNode result = JsonNode::Parse(answer).Member("result");
    const JsonNode list = result.Member("toReturn");
    if (!result.IsObject() || !list.IsArray())
        return {false, 0, QStringLiteral("平台的回答里没有快递公司列表"), {}};
    const qsizetype count = std::min<qsizetype>(result.Member("total").Int64(), list.Size());
    IniDocument ini = IniDocument::Load(run_dir.CarrierIni());
    CarrierUpdate update;
    for (qsizetype i = 0; i < count; ++i) {
        const JsonNode carrier = list.At(i);
        const QString name = carrier.Member("companyName").Text();
        // A name the file could not read back as itself would write into another carrier's section.
        if (!IsIniSafeName(name)) {
            update.skipped.append(name.isEmpty() ? QStringLiteral("（没有名字）") : name);
            continue;
        }
        for (const char* key : {"companyName", "companyPhone", "id", "companyNo"})
            ini.SetValue(name, QString::fromLatin1(key), carrier.Member(key).Text());
        ++update.written;
    }
    if (update.written > 0 && !ini.Save(run_dir.CarrierIni()))
        return {false, 0, QStringLiteral("无法写入 ") + run_dir.CarrierIni(), {}};
    update.ok = true;
    return update;
}

QString CarrierUpdate::Text() const {
    QString text = QStringLiteral("快递公司信息更新完毕");
    if (!skipped.isEmpty()) {
        // Control characters shown as their code, so the seller sees what the platform sent.
        QStringList names;
        for (const QString& name : skipped) {
            QString shown;
            for (const QChar c : name)
                shown += c.unicode() < 0x20 || c.unicode() == 0x7F
                             ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                             : QString(c);
            names.append(shown);
        }
        text += QStringLiteral("，%1家名称无法保存，已跳过：").arg(skipped.size()) +
                names.join(QStringLiteral("、"));
    }
    return text;
}

CarrierUpdate UpdateCarrierList(OpenApiClient& api, const UserContext& user, const RunDirectory& run_dir) {
    const QString answer = api.CallOpenApi(
        QStringLiteral("trade.logisticsCompany.logisticsCompanyList.get"), user.app_key, user.app_secret,
        {{QStringLiteral("memberId"), user.user_name}, {QStringLiteral("access_token"), user.access_token}});
    return ApplyCarrierList(answer, run_dir);
}

}  // namespace oa
