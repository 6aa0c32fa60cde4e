/*
 * Owns the order list models, which all share one SortState, and fills them from a single query:
 * each row, read raw with the fields of OrderListFields, goes to the list that ListForStatus picks
 * from its trailing status text. The free functions build the queries Fill is given: paid since a
 * day, optionally limited to one shop, or matching a keyword. They also count and find orders for
 * the list captions and for new-order checks.
 */
#include "orders/OrderLists.h"

#include <utility>

#include "common/DateTimeText.h"
#include "common/TextCodec.h"
#include "store/OrderStore.h"
#include "store/Schema.h"
#include "store/SqlText.h"

namespace oa {
namespace {

// The lists show orders paid after the start of the day that many days back.
QString StartOfDayText(const QDateTime& now, int days) {
    // Midnight of the day `days` days before now, as DateText writes the date; 0 days gives
    // today's midnight.
    return DateText(now.addDays(-days)) + QStringLiteral(" 00:00:00");
}

}  // namespace

OrderLists::OrderLists(QObject* parent) : QObject(parent) {
    for (int i = 0; i < kOrderListCount; ++i) {
        // The shipped list is built with kShippedListColumnCount view columns and the others with
        // kOrderColumnCount. All are children of this object and share sort_state_, so the sort
        // direction alternates across every list.
        const int columns = static_cast<OrderListId>(i) == OrderListId::kShipped ? kShippedListColumnCount
                                                                                 : kOrderColumnCount;
        lists_[static_cast<size_t>(i)] = new OrderListModel(columns, sort_state_, this);
    }
}

QStringList OrderListFields() {
    QStringList columns;
    for (int c = 0; c < kListFieldCount; ++c) {
        const QString& field = OrderColumnAt(c).field;
        // "-" holds the place of a column with no field, so positions still match the list
        // columns.
        columns.append(field.isEmpty() ? QStringLiteral("-") : field);
    }
    // The status comes last, where Fill finds it. Append keeps only the first kListFieldCount
    // texts, so the status is used for routing and never stored.
    columns.append(QStringLiteral("订单状态"));
    return columns;
}

bool OrderLists::Fill(OrderStore& store, const QString& sql, const QVariantList& values) {
    // Each list fills the memory of the rows it showed before the last fill.
    std::array<OrderRowTexts, kOrderListCount> rows;
    // The rows retired by the previous fill are no longer shown; the rows shown now stay in place
    // until SetRows.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].ReuseBlocks(lists_[i]->TakeRetired());
    const QStringList columns = OrderListFields();
    const qsizetype status_at = columns.size() - 1;
    const bool ok =
        store.ReadRawRows(sql, values, columns, [&rows, status_at](const QList<QByteArrayView>& texts) {
            rows[static_cast<size_t>(ListForStatus(texts[status_at]))].Append(texts);
        });
    // Runs whether or not the read succeeded, and the lists then take whatever rows arrived before
    // any failure. filled() is emitted in either case, and the result is returned last.
    store.ReleaseReadMemory();
    // The store reads newest first; the lists show the oldest first.
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].DropSpareBlocks();
        lists_[i]->SetRows(std::move(rows[i]), true);
    }
    filled_ = true;
    emit filled();
    return ok;
}

void OrderLists::SetShops(const QHash<QString, QString>& names, bool shown,
                          const QHash<QString, QString>& colours) {
    for (OrderListModel* list : lists_) list->SetShops(names, shown, colours);
}

QString OrderLists::Caption(OrderListId id) const {
    // Before the first fill the designed caption is used; after it, the count of rows still shown.
    return filled_ ? CountedCaption(id, List(id).rowCount()) : DesignedCaption(id);
}

QString OrderLists::ShopCountsText(OrderListId id) const {
    const OrderListModel& list = List(id);
    // Empty before the first fill and while the shop column is hidden. Entries follow shop-name
    // order, joined by two spaces.
    if (!filled_ || !list.ShopShown()) return {};
    QStringList parts;
    const QMap<QString, int> counts = list.ShopCounts();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts.append(it.key() + QStringLiteral("：") + QString::number(it.value()));
    return parts.join(QStringLiteral("  "));
}

int TimeFilterDays(int item) {
    static const int days[] = {1, 3, 7, 15, 30, 60};
    // Maps a time-filter item to days back; an item out of range gives 0, which starts at today's
    // midnight.
    return item >= 0 && item < 6 ? days[item] : 0;
}

QString PaidSinceSql() {
    // Strictly after the bound and newest first; Fill reverses the order for display.
    return QStringLiteral("SELECT * FROM [订单详表] WHERE 付款时间 > ? ORDER BY 付款时间 DESC");
}

void LimitToShop(const QString& market, const QString& shop, QString* sql, QVariantList* values) {
    const QString order_by = QStringLiteral(" ORDER BY ");
    const qsizetype at = sql->lastIndexOf(order_by);
    // Inserted before the last ORDER BY, else appended at the end. The text starts with AND, so
    // the query needs a WHERE. Its two values are appended last, which matches only while no
    // placeholder follows ORDER BY.
    sql->insert(at < 0 ? sql->size() : at, QStringLiteral(" AND 平台 = ? AND 店铺 = ?"));
    values->append(market);
    values->append(StoredShop(shop));
}

QVariantList PaidSinceValues(const QDateTime& now, int days) {
    return {QVariant(StartOfDayText(now, days))};
}

qint64 CountInStatus(OrderStore& store, const QString& status) {
    RecordCursor count =
        store.Query(QStringLiteral("SELECT COUNT(*) AS 数目 FROM [订单详表] WHERE 订单状态 = ?"), {status});
    // -1 when the query yields no row, so a failure is told apart from a zero count.
    return count.Next() ? count.Integer(QStringLiteral("数目")) : -1;
}

qint64 NewestOrderId(OrderStore& store) {
    RecordCursor newest = store.Query(QStringLiteral("SELECT MAX(ID) AS 最大 FROM [订单详表]"));
    return newest.Next() ? newest.Integer(QStringLiteral("最大")) : 0;
}

int CountOrdersAfter(OrderStore& store, qint64 newest_id) {
    RecordCursor added =
        store.Query(QStringLiteral("SELECT COUNT(*) AS 新增 FROM [订单详表] WHERE ID > ?"), {newest_id});
    // 0 both when the query fails and when nothing was added.
    return added.Next() ? int(added.Integer(QStringLiteral("新增"))) : 0;
}

bool KeywordSearchAllowed(const QString& keyword) {
    // Needs more than 3 by GbkByteLength.
    return GbkByteLength(keyword) > 3;
}

void KeywordQuery(const OrderStore& store, const QString& keyword, const QDateTime& now, int days,
                  QString* sql, QVariantList* values) {
    const QString since = StartOfDayText(now, days);
    // Cleared first, so both paths fill values in their placeholders' order, with the 付款时间 bound
    // always last.
    values->clear();
    // Counted in characters, not UTF-16 units: two or more go through the keyword index; a single character
    // scans the fields.
    if (keyword.toUcs4().size() >= 2) {
        *sql = QStringLiteral("SELECT * FROM [订单详表] WHERE ") + store.KeywordCondition(keyword, values) +
               QStringLiteral(" AND 付款时间 > ? ORDER BY 付款时间 DESC");
        values->append(since);
        return;
    }
    // One character scans every keyword field with an escaped LIKE pattern, the fields joined by
    // OR and bracketed, so the time condition applies to all of them.
    const QString pattern = ContainsPattern(keyword);
    QStringList conditions;
    for (const QString& field : KeywordSearchFields()) {
        conditions.append(field + QStringLiteral(" LIKE ? ESCAPE '\\'"));
        values->append(pattern);
    }
    values->append(since);
    *sql = QStringLiteral("SELECT * FROM [订单详表] WHERE (") + conditions.join(QStringLiteral(" OR ")) +
           QStringLiteral(") AND 付款时间 > ? ORDER BY 付款时间 DESC");
}

}  // namespace oa
