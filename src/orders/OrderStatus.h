#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace oa {

// The order statuses the program reads and writes, and the two local ones the seller sets by hand. Each
// marketplace maps its own codes to these in its folder (market/<name>/). The words are the ones stores have
// always held, so stores of every version read alike.
inline const QString kStatusWaiting = QStringLiteral("waitsellersend");
inline const QString kStatusRefunding = QStringLiteral("waitselleragree");
inline const QString kStatusShipped = QStringLiteral("waitbuyerreceive");
inline const QString kStatusShippedOffline = QStringLiteral("alreadysend");
inline const QString kStatusRefunded = QStringLiteral("refundsuccess");
inline const QString kStatusSucceeded = QStringLiteral("success");
inline const QString kStatusCancelled = QStringLiteral("cancel");
inline const QString kStatusHeldBack = QStringLiteral("暂不发货");
inline const QString kStatusPartlyShipped = QStringLiteral("部分已发货");

// The seven order lists, one per tab page, in page order.
enum class OrderListId : int {
    kWaiting = 0,        // "超级列表框1", waitsellersend
    kRefunding = 1,      // "超级列表框2", waitselleragree
    kShipped = 2,        // "超级列表框3", waitbuyerreceive and alreadysend
    kHeldBack = 3,       // "超级列表框4", 暂不发货
    kSucceeded = 4,      // "超级列表框5", success
    kClosed = 5,         // "超级列表框6", cancel, refundsuccess and every status not named elsewhere
    kPartlyShipped = 6,  // "超级列表框7", 部分已发货
};
inline constexpr int kOrderListCount = 7;

// The list an order of this status is shown in; statuses compare as exact texts.
OrderListId ListForStatus(const QString& status);
OrderListId ListForStatus(QByteArrayView utf8_status);
// The lists of an order the platform has as sent: 已发货 and 交易成功. Such an order is never sent again.
// What an order's status says of packing or shipping it: nothing, a refund (running or done), shipped
// already, or closed or held back.
enum class StatusStop { kNone, kRefund, kShipped, kClosed };
StatusStop StopOf(const QString& status);
// An order that is over for the seller: succeeded, cancelled or refunded. The refund runs drop it.
bool IsFinishedStatus(const QString& status);

bool IsShippedList(OrderListId list);
// The stored statuses of those lists, for a query.
const QStringList& ShippedStatuses();
// "超级列表框1" … "超级列表框7".
QString OrderListObjectName(OrderListId list);
// The page caption before the first fill ("等待发货") and after it with a count ("待发货(12)").
QString DesignedCaption(OrderListId list);
QString CountedCaption(OrderListId list, int count);

}  // namespace oa
