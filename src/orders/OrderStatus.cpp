#include "orders/OrderStatus.h"

namespace oa {

OrderListId ListForStatus(const QString& status) {
    if (status == kStatusWaiting) return OrderListId::kWaiting;
    if (status == kStatusRefunding) return OrderListId::kRefunding;
    if (status == kStatusShipped || status == kStatusShippedOffline) return OrderListId::kShipped;
    if (status == kStatusHeldBack) return OrderListId::kHeldBack;
    if (status == kStatusSucceeded) return OrderListId::kSucceeded;
    if (status == kStatusPartlyShipped) return OrderListId::kPartlyShipped;
    return OrderListId::kClosed;
}

OrderListId ListForStatus(QByteArrayView utf8_status) {
    // The fill routes every row: compare the stored bytes without decoding them.
    if (utf8_status == "waitsellersend") return OrderListId::kWaiting;
    if (utf8_status == "waitselleragree") return OrderListId::kRefunding;
    if (utf8_status == "waitbuyerreceive" || utf8_status == "alreadysend") return OrderListId::kShipped;
    if (utf8_status == "success") return OrderListId::kSucceeded;
    if (utf8_status.size() > 0 && static_cast<unsigned char>(utf8_status.front()) >= 0x80)
        return ListForStatus(QString::fromUtf8(utf8_status));
    return OrderListId::kClosed;
}

StatusStop StopOf(const QString& status) {
    const OrderListId list = ListForStatus(status);
    if (list == OrderListId::kRefunding || status == kStatusRefunded) return StatusStop::kRefund;
    if (IsShippedList(list)) return StatusStop::kShipped;
    if (list == OrderListId::kClosed || list == OrderListId::kHeldBack) return StatusStop::kClosed;
    return StatusStop::kNone;
}

bool IsFinishedStatus(const QString& status) {
    return status == kStatusSucceeded || status == kStatusCancelled || status == kStatusRefunded;
}

bool IsShippedList(OrderListId list) {
    return list == OrderListId::kShipped || list == OrderListId::kSucceeded;
}

const QStringList& ShippedStatuses() {
    static const QStringList statuses = {kStatusShipped, kStatusShippedOffline, kStatusSucceeded};
    return statuses;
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
