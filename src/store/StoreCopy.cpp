#include "store/StoreCopy.h"

#include <QSet>
#include <QStringList>

#include "store/OrderStore.h"
#include "store/Schema.h"
#include "store/SqlText.h"

namespace oa {
namespace {

constexpr int kBatch = 500;

QStringList CopiedColumns(const QString& table) {
    QStringList columns;
    for (const ColumnDefinition& column : FindTable(table)->columns)
        if (column.name != QLatin1String("ID")) columns.append(column.name);
    return columns;
}

QSet<QString> Values(OrderStore& store, const QString& table, const QString& column, bool* ok) {
    QSet<QString> values;
    RecordCursor cursor =
        store.Query(QStringLiteral("SELECT %1 FROM %2").arg(QuoteIdentifier(column), QuoteIdentifier(table)));
    *ok = cursor.Ok();
    while (cursor.Next()) values.insert(cursor.ValueAt(0).toString());
    return values;
}

// Copies the rows of one table whose key the target lacks, in batches; returns how many were new. A key that
// is not unique (an order's lines) copies every row of it.
bool CopyTable(OrderStore& source, OrderStore& target, const QString& table, const QString& key,
               const std::function<void(qint64, qint64)>& progress, qint64* copied, QString* error,
               bool unique_key = true, const QString& own_shop_as = {}) {
    bool ok = false;
    const QSet<QString> present = Values(target, table, key, &ok);
    if (!ok) {
        *error = target.LastError();
        return false;
    }
    const QStringList columns = CopiedColumns(table);
    QStringList names, marks;
    for (const QString& column : columns) {
        names.append(QuoteIdentifier(column));
        marks.append(QStringLiteral("?"));
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(QuoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    RecordCursor rows = source.Query(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(names.join(QLatin1Char(',')), QuoteIdentifier(table),
                 table == QStringLiteral("订单详表") ? QStringLiteral("ID") : QuoteIdentifier(key)));
    if (!rows.Ok()) {
        *error = source.LastError();
        return false;
    }
    const int key_at = static_cast<int>(columns.indexOf(key));
    const int shop_at =
        own_shop_as.isEmpty() ? -1 : static_cast<int>(columns.indexOf(QStringLiteral("店铺")));
    QSet<QString> seen = present;
    QList<QVariantList> batch;
    qint64 done = 0;
    auto flush = [&] {
        if (batch.isEmpty()) return true;
        OrderStore::Transaction transaction(target);
        if (!transaction.Active() || !target.ExecuteEach(insert, batch) || !transaction.Commit()) {
            *error = target.LastError();
            return false;
        }
        *copied += batch.size();
        batch.clear();
        return true;
    };
    while (rows.Next()) {
        ++done;
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i) values.append(rows.ValueAt(i));
        if (shop_at >= 0 && values[shop_at].toString().isEmpty()) values[shop_at] = own_shop_as;
        const QString value = values.value(key_at).toString();
        // In the target already, or twice in the source.
        if (present.contains(value) || (unique_key && seen.contains(value))) continue;
        seen.insert(value);
        batch.append(values);
        if (batch.size() >= kBatch) {
            if (!flush()) return false;
            if (progress) progress(done, -1);
        }
    }
    return flush();
}

}  // namespace

StoreCopyResult CopyStore(OrderStore& source, OrderStore& target,
                          const std::function<void(qint64 done, qint64 total)>& progress,
                          const QString& own_shop_as) {
    StoreCopyResult result;
    bool ok = false;
    const QSet<QString> source_orders =
        Values(source, QStringLiteral("订单详表"), QStringLiteral("订单号"), &ok);
    if (!ok) {
        result.error = source.LastError();
        return result;
    }
    result.source_orders = source_orders.size();
    const auto report = [&progress, &result](qint64 done, qint64) {
        if (progress) progress(done, result.source_orders);
    };
    if (!CopyTable(source, target, QStringLiteral("订单详表"), QStringLiteral("订单号"), report,
                   &result.copied_orders, &result.error, true, own_shop_as) ||
        !CopyTable(source, target, QStringLiteral("宝贝档口对应表"), QStringLiteral("宝贝名称"), {},
                   &result.products, &result.error) ||
        !CopyTable(source, target, QStringLiteral("供货商明细"), QStringLiteral("供货商"), {},
                   &result.suppliers, &result.error) ||
        // The orders' lines as rows go along, so the statistics read them as they were.
        !CopyTable(source, target, QStringLiteral("订单商品"), QStringLiteral("订单号"), {}, &result.lines,
                   &result.error, false))
        return result;
    result.kept_orders = result.source_orders - result.copied_orders;
    const QSet<QString> target_orders =
        Values(target, QStringLiteral("订单详表"), QStringLiteral("订单号"), &ok);
    if (!ok) {
        result.error = target.LastError();
        return result;
    }
    const qint64 missing = (source_orders - target_orders).size();
    if (missing > 0) {
        result.error = QStringLiteral("复制后核对失败：目标库缺少 %1 单").arg(missing);
        return result;
    }
    if (progress) progress(result.source_orders, result.source_orders);
    result.ok = true;
    return result;
}

}  // namespace oa
