#include "packing/ShipmentQueue.h"

#include "common/DateTimeText.h"
#include "orders/OrderEdits.h"
#include "orders/OrderStatus.h"
#include "packing/Parcel.h"
#include "store/OrderStore.h"

namespace oa {

QList<QueuedParcel> ShipmentQueue::Listed(OrderStore& store, const QString& station, const QDateTime& now) {
    QList<QueuedParcel> parcels;
    RecordCursor row = store.Query(
        QStringLiteral(
            "SELECT ID, 订单号, 运单号, 收货人, 核单时间, 状态, 原因, 已看 FROM 发货队列 "
            "WHERE 站点=? AND (核单时间>=? OR (状态=2 AND 已看=0)) ORDER BY 核单时间 DESC, ID DESC"),
        {station, DateTimeText(now.date().startOfDay())});
    while (row.Next()) {
        QueuedParcel parcel;
        parcel.id = row.Integer(QStringLiteral("ID"));
        parcel.order_number = row.Text(QStringLiteral("订单号"));
        parcel.waybill = row.Text(QStringLiteral("运单号"));
        parcel.receiver = row.Text(QStringLiteral("收货人"));
        parcel.checked_at = row.Text(QStringLiteral("核单时间"));
        parcel.state = static_cast<QueuedParcel::State>(row.Integer(QStringLiteral("状态")));
        parcel.reason = row.Text(QStringLiteral("原因"));
        parcel.seen = row.Integer(QStringLiteral("已看")) != 0;
        parcels.append(parcel);
    }
    return parcels;
}

int ShipmentQueue::WaitingCount(OrderStore& store) {
    RecordCursor row = store.Query(QStringLiteral("SELECT COUNT(*) AS n FROM 发货队列 WHERE 状态=0"));
    if (!row.Ok() || !row.Next()) return -1;
    return static_cast<int>(row.Integer(QStringLiteral("n")));
}

bool ShipmentQueue::MarkSeen(OrderStore& store, qint64 id) {
    return store.Execute(QStringLiteral("UPDATE 发货队列 SET 已看=1 WHERE ID=?"), {id});
}

QueuePass ShipmentQueue::Ship(const BatchShipment::Context& context) {
    QueuePass pass;
    QList<ShipmentOrder> orders;
    QList<qint64> queue_ids;
    RecordCursor row = context.store.Query(QStringLiteral(
        "SELECT q.ID AS 队列ID, o.订单号 AS 订单号, o.子订单号 AS 子订单号, o.物流公司 AS 物流公司, "
        "o.运单号 AS 运单号, o.买家会员名 AS 买家会员名, o.订单状态 AS 订单状态 FROM 发货队列 q "
        "JOIN 订单详表 o ON o.ID=q.订单ID WHERE q.状态=0 ORDER BY q.ID"));
    QList<QPair<qint64, QString>> stopped;
    while (row.Next()) {
        // A refund or a closing that came after the check stops the parcel here.
        const QString status = row.Text(QStringLiteral("订单状态"));
        const StatusStop stop = StopOf(status);
        if (stop == StatusStop::kRefund || stop == StatusStop::kClosed) {
            stopped.append({row.Integer(QStringLiteral("队列ID")),
                            QStringLiteral("验货后订单状态变为%1，没有发货").arg(status)});
            continue;
        }
        orders.append({row.Text(QStringLiteral("订单号")), row.Text(QStringLiteral("子订单号")),
                       row.Text(QStringLiteral("物流公司")), row.Text(QStringLiteral("运单号")),
                       row.Text(QStringLiteral("买家会员名"))});
        queue_ids.append(row.Integer(QStringLiteral("队列ID")));
    }
    row.Close();
    for (const auto& [id, reason] : stopped) {
        ++pass.refused;
        context.store.Execute(QStringLiteral("UPDATE 发货队列 SET 状态=2, 原因=?, 已看=0 WHERE ID=?"),
                              {reason, id});
    }
    if (orders.isEmpty()) return pass;
    BatchShipment shipment(context);
    shipment.Run(orders, {});
    // The platform's refusals go to Log.txt, as a batch shipment's do.
    shipment.WriteLog();
    pass.sent = shipment.Progress().total;
    const QHash<QString, QString>& refusals = shipment.Refusals();
    for (qsizetype i = 0; i < orders.size(); ++i) {
        if (StoredOrderOf(context.store, orders[i].order_number).Shipped()) {
            ++pass.shipped;
            context.store.Execute(QStringLiteral("UPDATE 发货队列 SET 状态=1, 原因='' WHERE ID=?"),
                                  {queue_ids[i]});
        } else if (const auto it = refusals.find(orders[i].order_number); it != refusals.end()) {
            ++pass.refused;
            context.store.Execute(QStringLiteral("UPDATE 发货队列 SET 状态=2, 原因=?, 已看=0 WHERE ID=?"),
                                  {it.value(), queue_ids[i]});
        } else {
            ++pass.waiting;
        }
    }
    return pass;
}

}  // namespace oa
