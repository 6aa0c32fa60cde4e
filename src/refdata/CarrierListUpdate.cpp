#include "refdata/CarrierListUpdate.h"

#include "config/CarrierFile.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "market/Marketplace.h"

namespace oa {

CarrierUpdate ApplyCarrierList(const CarrierList& list, const RunDirectory& run_dir) {
    if (!list.ok) return {false, 0, list.error, {}};
    CarrierFile file = CarrierFile::Load(run_dir);
    CarrierUpdate update;
    for (const MarketCarrier& carrier : list.carriers) {
        // A name the file could not read back as itself would write into another carrier's section.
        if (!IsIniSafeName(carrier.name)) {
            update.skipped.append(carrier.name.isEmpty() ? QStringLiteral("（没有名字）") : carrier.name);
            continue;
        }
        file.SetListed(carrier.name, carrier.phone, carrier.id, carrier.code);
        ++update.written;
    }
    if (update.written > 0 && !file.Save())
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

CarrierUpdate UpdateCarrierList(Marketplace& market, const RunDirectory& run_dir) {
    return ApplyCarrierList(market.Carriers(), run_dir);
}

}  // namespace oa
