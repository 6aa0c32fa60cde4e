/*
 * Reads and edits the tables behind the picking list: the [拿货单查询] query over the current print
 * list, the supplier table, and the product table rows that carry a product's supplier and short
 * name.
 */
#include "printing/PickingList.h"

#include "store/OrderStore.h"

namespace oa {

bool ReadPickingList(OrderStore& store, QList<PickingRow>* rows) {
    // Cleared first, so a failed query leaves the caller an empty list.
    rows->clear();
    RecordCursor cursor =
        store.Query(QStringLiteral("SELECT * FROM [拿货单查询] ORDER BY 供货商, 宝贝简称, 销售属性"));
    if (!cursor.Ok()) return false;
    while (cursor.Next()) {
        rows->append({cursor.Text(QStringLiteral("宝贝名称")), cursor.Text(QStringLiteral("宝贝简称")),
                      cursor.Text(QStringLiteral("销售属性")), cursor.Integer(QStringLiteral("数量之总计")),
                      cursor.Text(QStringLiteral("供货商")), cursor.Text(QStringLiteral("供货商货号"))});
    }
    return true;
}

QStringList SupplierChoices(OrderStore& store) {
    QStringList names;
    // Descending order, with duplicates skipped at their first occurrence by a linear contains
    // check.
    RecordCursor cursor = store.Query(QStringLiteral("SELECT 供货商 FROM [供货商明细] ORDER BY 供货商 DESC"));
    while (cursor.Next()) {
        const QString name = cursor.Text(QStringLiteral("供货商"));
        if (!names.contains(name)) names.append(name);
    }
    return names;
}

bool AssignSupplier(OrderStore& store, const QString& product_name, const QString& short_name,
                    const QString& supplier) {
    // An upsert keyed on 宝贝名称 that overwrites both supplier and short name of an existing row.
    return store.Execute(
        QStringLiteral("INSERT INTO [宝贝档口对应表] (宝贝名称, 宝贝简称, 供货商) VALUES (?, ?, ?) "
                       "ON CONFLICT(宝贝名称) DO UPDATE SET 供货商=excluded.供货商, "
                       "宝贝简称=excluded.宝贝简称"),
        {product_name, short_name, supplier});
}

qint64 PickingTotal(const QList<PickingRow>& rows) {
    qint64 total = 0;
    // Summed in 64 bits, matching the per-row quantity type.
    for (const PickingRow& row : rows) total += row.quantity;
    return total;
}

}  // namespace oa
