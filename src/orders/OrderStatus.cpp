#include "orders/OrderStatus.h"

namespace oa {

OrderListId ListForStatus(const QString& status) {
    if (status == QLatin1String("waitsellersend")) return OrderListId::kWaiting;
    if (status == QLatin1String("waitselleragree")) return OrderListId::kRefunding;
    if (status == QLatin1String("waitbuyerreceive") || status == QLatin1String("alreadysend"))
        return OrderListId::kShipped;
    if (status == QStringLiteral("暂不发货")) return OrderListId::kHeldBack;
    if (status == QLatin1String("success")) return OrderListId::kSucceeded;
    if (status == QStringLiteral("部分已发货")) return OrderListId::kPartlyShipped;
    return OrderListId::kClosed;
}

QString OrderListObjectName(OrderListId list) {
    return QStringLiteral("超级列表框%1").arg(static_cast<int>(list) + 1);
}

QString DesignedCaption(OrderListId list) {
    static const QString captions[kOrderListCount] = {
        QStringLiteral("等待发货"),   QStringLiteral("退款中"),   QStringLiteral("已发货"),
        QStringLiteral("暂时不发货"), QStringLiteral("交易成功"), QStringLiteral("交易关闭"),
        QStringLiteral("部分发货")};
    return captions[static_cast<int>(list)];
}

QString CountedCaption(OrderListId list, int count) {
    static const QString prefixes[kOrderListCount] = {
        QStringLiteral("待发货("),     QStringLiteral("退款中("),   QStringLiteral("已发货("),
        QStringLiteral("暂时不发货("), QStringLiteral("交易成功("), QStringLiteral("交易关闭("),
        QStringLiteral("部分发货(")};
    return prefixes[static_cast<int>(list)] + QString::number(count) + QLatin1Char(')');
}

}  // namespace oa
