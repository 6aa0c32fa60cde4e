#include "orders/PrintClaim.h"

#include "orders/OrderColumns.h"
#include "orders/OrderListModel.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

QString StateColumn(bool waybill) {
    return waybill ? QStringLiteral("快递单打印状态") : QStringLiteral("发货单打印状态");
}

}  // namespace

bool RefreshPrintStates(OrderStore& store, OrderListModel& list) {
    for (int row = 0; row < list.rowCount(); ++row) {
        if (!list.IsChecked(row)) continue;
        RecordCursor cursor =
            store.Query(QStringLiteral("SELECT 快递单打印状态, 发货单打印状态 FROM 订单详表 WHERE ID=?"),
                        {list.RowId(row)});
        if (!cursor.Ok()) return false;
        if (!cursor.Next()) continue;  // deleted elsewhere: the print run finds it gone
        list.SetCell(row, Col(OrderColumn::kWaybillPrintState),
                     cursor.Text(QStringLiteral("快递单打印状态")));
        list.SetCell(row, Col(OrderColumn::kDeliveryNotePrintState),
                     cursor.Text(QStringLiteral("发货单打印状态")));
        cursor.Close();
    }
    return true;
}

QList<int> ClaimPrinted(OrderStore& store, bool waybill, const QList<PrintClaim>& orders, const QString& flag,
                        bool* ok) {
    *ok = false;
    QList<int> taken;
    OrderStore::Transaction transaction(store);
    if (!transaction.Active()) return {};
    const QString sql =
        QStringLiteral("UPDATE 订单详表 SET %1=? WHERE ID=? AND %1=?").arg(StateColumn(waybill));
    for (int i = 0; i < orders.size(); ++i) {
        if (!store.Execute(sql, {flag, orders[i].id, orders[i].seen})) return {};
        if (store.RowsAffected() == 0) taken.append(i);
    }
    *ok = transaction.Commit();
    return *ok ? taken : QList<int>();
}

bool ClaimAgain(OrderStore& store, bool waybill, const QList<PrintClaim>& orders, const QString& flag,
                QList<PrintClaim>* claimed) {
    OrderStore::Transaction transaction(store);
    if (!transaction.Active()) return false;
    const QString column = StateColumn(waybill);
    QList<PrintClaim> result;
    for (const PrintClaim& order : orders) {
        RecordCursor cursor =
            store.Query(QStringLiteral("SELECT %1 FROM 订单详表 WHERE ID=?").arg(column), {order.id});
        if (!cursor.Ok()) return false;
        const QString seen = cursor.Next() ? cursor.Text(column) : QString();
        cursor.Close();
        if (!store.Execute(QStringLiteral("UPDATE 订单详表 SET %1=? WHERE ID=?").arg(column),
                           {flag, order.id}))
            return false;
        result.append({order.id, seen});
    }
    if (!transaction.Commit()) return false;
    *claimed = result;
    return true;
}

void ReleaseClaim(OrderStore& store, bool waybill, const QList<PrintClaim>& orders, const QString& flag) {
    const QString sql =
        QStringLiteral("UPDATE 订单详表 SET %1=? WHERE ID=? AND %1=?").arg(StateColumn(waybill));
    for (const PrintClaim& order : orders) store.Execute(sql, {order.seen, order.id, flag});
}

}  // namespace oa
