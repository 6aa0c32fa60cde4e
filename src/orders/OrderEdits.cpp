#include "orders/OrderEdits.h"

#include "common/DateTimeText.h"
#include "common/NumberText.h"
#include "config/ShortNameFile.h"
#include "orders/OrderLineRows.h"
#include "orders/OrderLineText.h"
#include "orders/OrderStatus.h"
#include "store/OrderStore.h"
#include "store/SqlText.h"

namespace oa {

bool StoredOrder::Shipped() const {
    return Found() && IsShippedList(ListForStatus(status));
}

namespace {

// Rows of the orders whose column is one of values, 400 at a time, each value's first row by id.
template <typename Key>
QHash<Key, StoredOrder> StoredRows(OrderStore& store, const QString& column, const QList<Key>& keys) {
    constexpr qsizetype kChunk = 400;
    QHash<Key, StoredOrder> found;
    for (qsizetype at = 0; at < keys.size(); at += kChunk) {
        const QList<Key> chunk = keys.mid(at, kChunk);
        RecordCursor rows = store.Query(
            QStringLiteral("SELECT ID, 订单号, 订单状态, 平台, 店铺 FROM 订单详表 WHERE %1 IN (%2) "
                           "ORDER BY ID")
                .arg(column, Placeholders(chunk.size())),
            QVariantList(chunk.cbegin(), chunk.cend()));
        while (rows.Next()) {
            const Key key = rows.Value(column).template value<Key>();
            if (!found.contains(key))
                found.insert(key, {rows.Integer(QStringLiteral("ID")), rows.Text(QStringLiteral("订单状态")),
                                   rows.Text(QStringLiteral("平台")), rows.Text(QStringLiteral("店铺"))});
        }
    }
    return found;
}

}  // namespace

QHash<qint64, StoredOrder> StoredOrdersOf(OrderStore& store, const QList<qint64>& ids) {
    return StoredRows(store, QStringLiteral("ID"), ids);
}

QHash<QString, StoredOrder> StoredOrdersOf(OrderStore& store, const QStringList& order_numbers) {
    return StoredRows(store, QStringLiteral("订单号"), order_numbers);
}

StoredOrder StoredOrderOf(OrderStore& store, qint64 id) {
    return StoredOrdersOf(store, QList<qint64>{id}).value(id);
}

StoredOrder StoredOrderOf(OrderStore& store, const QString& order_number) {
    return StoredOrdersOf(store, QStringList{order_number}).value(order_number);
}

QString PrintedWaybillText(const QDateTime& now) {
    return QStringLiteral("已打印 ") + DateTimeText(now);
}

QString PrintedDeliveryNoteText(const QDateTime& now) {
    const QDate d = now.date();
    return QStringLiteral("已打印%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

bool MarkStatus(OrderStore& store, const QList<qint64>& ids, const QString& status) {
    OrderStore::Transaction transaction(store);
    for (const qint64 id : ids) {
        if (!store.Execute(QStringLiteral("UPDATE [订单详表] SET 订单状态=? WHERE ID=?"), {status, id}))
            return false;
    }
    return transaction.Commit();
}

bool SetWaybillFlag(OrderStore& store, const QString& order_number, const QString& text) {
    return store.Execute(QStringLiteral("UPDATE [订单详表] SET 快递单打印状态=? WHERE 订单号=?"),
                         {text, order_number});
}

bool SetDeliveryNoteFlag(OrderStore& store, const QString& order_number, const QString& text) {
    return store.Execute(QStringLiteral("UPDATE [订单详表] SET 发货单打印状态=? WHERE 订单号=?"),
                         {text, order_number});
}

bool SaveShipped(OrderStore& store, const QString& order_number, const QDateTime& day) {
    return store.Execute(
        QStringLiteral("UPDATE [订单详表] SET 卖家发货时间=?, 订单状态='waitbuyerreceive' WHERE 订单号=?"),
        {DateTimeText(day), order_number});
}

bool DeleteOrders(OrderStore& store, const QStringList& order_numbers) {
    OrderStore::Transaction transaction(store);
    for (const QString& number : order_numbers) {
        if (!store.Execute(QStringLiteral("DELETE FROM [订单详表] WHERE 订单号=?"), {number})) return false;
    }
    return transaction.Commit();
}

bool SaveOrderEdit(OrderStore& store, qint64 id, const OrderEdit& edit) {
    return store.Execute(
        QStringLiteral("UPDATE [订单详表] SET 收货人信息=?, 物流公司=?, 运单号=?, 买家留言=?, 卖家备注=?, "
                       "卖家自定义1=?, 卖家自定义2=?, 卖家自定义3=? WHERE ID=?"),
        {edit.receiver, edit.carrier, edit.waybill_number, edit.buyer_message, edit.seller_memo, edit.custom1,
         edit.custom2, edit.custom3, id});
}

bool SaveSellerMemo(OrderStore& store, qint64 id, const QString& memo) {
    return store.Execute(QStringLiteral("UPDATE [订单详表] SET 卖家备注=? WHERE ID=?"), {memo, id});
}

bool SaveQuantities(OrderStore& store, qint64 id, const QString& line_quantities, qint64 total) {
    OrderStore::Transaction transaction(store);
    if (!transaction.Active() ||
        !store.Execute(QStringLiteral("UPDATE [订单详表] SET 子数量=?, 数量=? WHERE ID=?"),
                       {line_quantities, total, id}))
        return false;
    RecordCursor order = store.Query(QStringLiteral("SELECT 订单号 FROM [订单详表] WHERE ID=?"), {id});
    const QString number = order.Next() ? order.Text(QStringLiteral("订单号")) : QString();
    order.Close();
    return order.Ok() && (number.isEmpty() || WriteOrderLines(store, {number})) && transaction.Commit();
}

bool SaveWaybillPrint(OrderStore& store, qint64 id, const QString& flag, const QString& carrier,
                      const std::optional<QString>& waybill_number) {
    if (!waybill_number)
        return store.Execute(QStringLiteral("UPDATE [订单详表] SET 快递单打印状态=?, 物流公司=? WHERE ID=?"),
                             {flag, carrier, id});
    return store.Execute(
        QStringLiteral("UPDATE [订单详表] SET 快递单打印状态=?, 物流公司=?, 运单号=? WHERE ID=?"),
        {flag, carrier, *waybill_number, id});
}

bool DeleteOrderRow(OrderStore& store, qint64 id) {
    return store.Execute(QStringLiteral("DELETE FROM [订单详表] WHERE ID=?"), {id});
}

bool SaveRefreshedOrder(OrderStore& store, qint64 id, const QString& status, const QString& message,
                        const QVariant& memo) {
    return store.Execute(
        QStringLiteral(
            "UPDATE [订单详表] SET 买家留言=?, 卖家备注=COALESCE(?, 卖家备注), 订单状态=? WHERE ID=?"),
        {message, memo, status, id});
}

bool SaveRefreshedUnlessMarked(OrderStore& store, const QString& order_number, const QString& status,
                               const QString& message, const QVariant& memo) {
    return store.Execute(
        QStringLiteral(
            "UPDATE [订单详表] SET 订单状态=?, 卖家备注=COALESCE(?, 卖家备注), 买家留言=? WHERE 订单号=? "
            "AND 订单状态 NOT IN (?, ?)"),
        {status, memo, message, order_number, kStatusHeldBack, kStatusPartlyShipped});
}

bool SaveShortName(OrderStore& store, const QString& short_name_ini, const QString& product_name,
                   const QString& short_name) {
    bool stored = true;
    QString compact = short_name;
    compact.remove(QLatin1Char(' '));
    if (!compact.isEmpty()) {
        stored =
            store.Execute(QStringLiteral("INSERT INTO [宝贝档口对应表] (宝贝名称, 宝贝简称) VALUES (?, ?) "
                                         "ON CONFLICT(宝贝名称) DO UPDATE SET 宝贝简称=excluded.宝贝简称"),
                          {product_name, short_name});
    }
    // The file takes the text as typed, an empty one too.
    return ShortNameFile::Write(short_name_ini, product_name, short_name) && stored;
}

QList<OrderLine> SplitOrderLines(const QString& names, const QString& prices, const QString& quantities,
                                 const QString& discounts, const QString& attributes, const QString& line_ids,
                                 const std::function<QString(const QString&)>& short_name_of) {
    const QStringList name_list = SplitLines(names);
    const QStringList price_list = SplitLines(prices);
    const QStringList quantity_list = SplitLines(quantities);
    const QStringList discount_list = SplitLines(discounts);
    const QStringList attribute_list = SplitLines(attributes);
    const QStringList id_list = line_ids.split(QLatin1Char(';'));
    QList<OrderLine> lines;
    if (names.isEmpty()) return lines;
    const bool attributes_match = attribute_list.size() == name_list.size();
    for (qsizetype i = 0; i < name_list.size(); ++i) {
        OrderLine line;
        line.name = name_list[i];
        line.short_name = short_name_of ? short_name_of(line.name) : QString();
        if (attributes_match) line.attribute = QString(attribute_list[i]).remove(QLatin1Char('|'));
        line.price = price_list.value(i);
        line.quantity = quantity_list.value(i);
        line.discount = discount_list.value(i);
        line.line_id = id_list.value(i);
        lines.append(line);
    }
    return lines;
}

QString JoinQuantities(const QStringList& quantities, qint64* total) {
    *total = 0;
    for (const QString& quantity : quantities)
        *total = SaturatingAdd(*total, quantity.trimmed().toLongLong());
    return quantities.join(kLineJoint);
}

}  // namespace oa
