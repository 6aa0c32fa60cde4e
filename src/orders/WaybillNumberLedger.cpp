#include "orders/WaybillNumberLedger.h"

#include "orders/WaybillNumbers.h"
#include "store/OrderStore.h"

namespace oa {

bool WaybillNumberLedger::Reserve(const QString& template_name, const QStringList& numbers,
                                  const QList<QList<qint64>>& owners, QString* why) {
    QString conflict;
    const bool ok = RetryStoreWork(
        store_, wait_,
        [&] {
            conflict.clear();
            QStringList added;
            OrderStore::Transaction transaction(store_, OrderStore::Isolation::kReadCommitted);
            if (!transaction.Active()) return false;
            for (qsizetype k = 0; k < numbers.size(); ++k) {
                const QList<qint64>& ids = owners.value(k);
                const QSet<qint64> run(ids.begin(), ids.end());
                const qint64 owner = ids.value(0);
                if (!store_.Execute(QStringLiteral("INSERT OR IGNORE INTO 运单号分配 (运单号, 模板, 订单ID) "
                                                   "VALUES (?, ?, ?)"),
                                    {numbers[k], template_name, owner}))
                    return false;
                if (store_.RowsAffected() > 0) added.append(numbers[k]);
                // Given out before, to another waybill: by this ledger, or carried by an order stored
                // before the ledger kept it.
                RecordCursor holder = store_.Query(
                    QStringLiteral(
                        "SELECT o.订单号 AS 订单号, o.ID AS ID FROM 运单号分配 n JOIN 订单详表 o ON "
                        "o.ID = n.订单ID WHERE n.运单号=? UNION ALL SELECT 订单号, ID FROM 订单详表 "
                        "WHERE 运单号=?"),
                    {numbers[k], numbers[k]});
                if (!holder.Ok()) return false;
                while (holder.Next()) {
                    if (run.contains(holder.Integer(QStringLiteral("ID")))) continue;
                    conflict = QStringLiteral("单号 %1 已经用于订单 %2，没有打印")
                                   .arg(numbers[k], holder.Text(QStringLiteral("订单号")));
                    return true;  // the rollback drops what this try added
                }
            }
            if (!transaction.Commit()) return false;
            reserved_ = added;
            return true;
        },
        why);
    if (!ok) return false;
    if (!conflict.isEmpty()) {
        if (why) *why = conflict;
        return false;
    }
    return true;
}

void WaybillNumberLedger::GiveBack() {
    for (const QString& number : std::as_const(reserved_))
        store_.Execute(QStringLiteral("DELETE FROM 运单号分配 WHERE 运单号=?"), {number});
    reserved_.clear();
}

QString WaybillNumberLedger::Next(OrderStore& store, const QString& template_name, int step) {
    RecordCursor last =
        store.Query(QStringLiteral("SELECT 运单号 FROM 运单号分配 WHERE 模板=? ORDER BY ID DESC LIMIT 1"),
                    {template_name});
    if (!last.Next()) return {};
    return WaybillIncrement(last.Text(QStringLiteral("运单号")), step);
}

}  // namespace oa
