#include "orders/WaybillNumberLedger.h"

#include "orders/WaybillNumbers.h"
#include "store/OrderStore.h"
#include "store/SqlText.h"

namespace oa {

namespace {

// Numbers reserved and checked per statement: a print run costs a few round trips, not two per waybill.
constexpr qsizetype kBatch = 400;

}  // namespace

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
            qsizetype first_conflict = numbers.size();
            for (qsizetype first = 0; first < numbers.size(); first += kBatch) {
                const QStringList batch = numbers.mid(first, kBatch);
                const QString in = Placeholders(batch.size());
                QVariantList keys(batch.begin(), batch.end());
                // Already in the ledger: not this run's to give back. A number another station adds
                // meanwhile is caught below as held by another order.
                QSet<QString> known;
                RecordCursor present = store_.Query(
                    QStringLiteral("SELECT 运单号 FROM 运单号分配 WHERE 运单号 IN (%1)").arg(in), keys);
                if (!present.Ok()) return false;
                while (present.Next()) known.insert(present.Text(QStringLiteral("运单号")));
                present.Close();
                QList<QVariantList> rows;
                for (qsizetype k = first; k < first + batch.size(); ++k) {
                    if (known.contains(numbers[k])) continue;
                    known.insert(numbers[k]);  // a number twice in the run is added once
                    rows.append({numbers[k], template_name, owners.value(k).value(0)});
                    added.append(numbers[k]);
                }
                if (!store_.ExecuteEach(
                        QStringLiteral("INSERT OR IGNORE INTO 运单号分配 (运单号, 模板, 订单ID) "
                                       "VALUES (?, ?, ?)"),
                        rows))
                    return false;
                // Given out before, to another waybill: by this ledger, or carried by an order stored
                // before the ledger kept it.
                QHash<QString, QList<qsizetype>> positions;
                for (qsizetype k = first; k < first + batch.size(); ++k) positions[numbers[k]].append(k);
                RecordCursor holder = store_.Query(
                    QStringLiteral(
                        "SELECT n.运单号 AS 运单号, o.订单号 AS 订单号, o.ID AS ID FROM 运单号分配 n "
                        "JOIN 订单详表 o ON o.ID = n.订单ID WHERE n.运单号 IN (%1) UNION ALL "
                        "SELECT 运单号, 订单号, ID FROM 订单详表 WHERE 运单号 IN (%1)")
                        .arg(in),
                    keys + keys);
                if (!holder.Ok()) return false;
                while (holder.Next()) {
                    const QString number = holder.Text(QStringLiteral("运单号"));
                    const qint64 id = holder.Integer(QStringLiteral("ID"));
                    for (const qsizetype k : positions.value(number)) {
                        if (owners.value(k).contains(id) || k >= first_conflict) continue;
                        first_conflict = k;
                        conflict = QStringLiteral("单号 %1 已经用于订单 %2，没有打印")
                                       .arg(number, holder.Text(QStringLiteral("订单号")));
                    }
                }
                // The rollback drops what this try added.
                if (!conflict.isEmpty()) return true;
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
    QList<QVariantList> rows;
    for (const QString& number : std::as_const(reserved_)) rows.append({number});
    store_.ExecuteEach(QStringLiteral("DELETE FROM 运单号分配 WHERE 运单号=?"), rows);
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
