#include "config/EwaybillConfig.h"

namespace oa {

const EwaybillCarrier* EwaybillConfig::Carrier(const QString& cp_code, const QString& shop) const {
    const EwaybillCarrier* shared = nullptr;
    for (const EwaybillCarrier& carrier : carriers) {
        if (carrier.cp_code != cp_code) continue;
        if (carrier.shop == shop) return &carrier;
        if (carrier.shop.isEmpty()) shared = &carrier;
    }
    return shared;
}

const EwaybillCarrier* EwaybillConfig::AnyCarrier(const QString& cp_code) const {
    if (const EwaybillCarrier* shared = Carrier(cp_code)) return shared;
    for (const EwaybillCarrier& carrier : carriers)
        if (carrier.cp_code == cp_code) return &carrier;
    return nullptr;
}

QStringList EwaybillConfig::CarrierCodes() const {
    QStringList codes;
    for (const EwaybillCarrier& carrier : carriers)
        if (!codes.contains(carrier.cp_code)) codes.append(carrier.cp_code);
    return codes;
}

QString EwaybillConfig::CarrierName(const QString& cp_code) const {
    if (carrier_names.contains(cp_code)) return carrier_names.value(cp_code);
    // The carriers of 快递公司.ini as the e-waybill service codes them.
    static const QMap<QString, QString> known = {{QStringLiteral("ZTO"), QStringLiteral("中通快递")},
                                                 {QStringLiteral("YTO"), QStringLiteral("圆通速递")},
                                                 {QStringLiteral("STO"), QStringLiteral("申通快递")},
                                                 {QStringLiteral("YUNDA"), QStringLiteral("韵达快递")},
                                                 {QStringLiteral("SF"), QStringLiteral("顺丰速运")}};
    return known.value(cp_code);
}

}  // namespace oa
