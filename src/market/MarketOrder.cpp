#include "market/MarketOrder.h"

namespace oa {

QString OrderDetail::ToText() const {
    return message + QLatin1Char('|') + memo + QLatin1Char('|') + buyer_mobile + QLatin1Char('|') +
           buyer_phone + QLatin1Char('|') + status + QLatin1Char('|');
}

QString ReceiverSummary(const QString& name, const QString& mobile, const QString& phone, const QString& area,
                        const QString& post) {
    const QString zero = QStringLiteral("0");
    QString summary;
    if (mobile != zero && phone != zero) {
        summary =
            name + QStringLiteral(", ") + mobile + QStringLiteral(", ") + phone + QStringLiteral(", ") + area;
    } else if (mobile != zero) {
        summary = name + QStringLiteral(", ") + mobile + QStringLiteral(",  , ") + area;
    } else {
        summary = name + QStringLiteral(", , ") + phone + QStringLiteral(", ") + area;
    }
    summary += QLatin1Char('(') + post + QLatin1Char(')');
    return summary.remove(QStringLiteral("\r\n"));
}

}  // namespace oa
