#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace oa {

class OrderStore;

// The flag texts of a printed waybill ("已打印 2013-05-01 09:05:00") and delivery note
// ("已打印2013年5月1日").
QString PrintedWaybillText(const QDateTime& now);
QString PrintedDeliveryNoteText(const QDateTime& now);
inline const QString kNotPrinted = QStringLiteral("未打印");

// An order's row as the store holds it now: its ID (0 when there is none) and status. The one home of "is
// this order shipped in the store": its status lists it under 已发货 or 交易成功.
struct StoredOrder {
    qint64 id = 0;
    QString status;
    QString market;  // 平台
    QString shop;    // 店铺: empty for the seller's own
    bool Found() const { return id > 0; }
    bool Shipped() const;
};
StoredOrder StoredOrderOf(OrderStore& store, qint64 id);
StoredOrder StoredOrderOf(OrderStore& store, const QString& order_number);
// The same for many orders in a few statements: by id, and by order number (its first row, as above). An
// order missing from the answer is not stored, or the store failed.
QHash<qint64, StoredOrder> StoredOrdersOf(OrderStore& store, const QList<qint64>& ids);
QHash<QString, StoredOrder> StoredOrdersOf(OrderStore& store, const QStringList& order_numbers);

// Local status marks: the rows move to their new pages at the next fill.
bool MarkStatus(OrderStore& store, const QList<qint64>& ids, const QString& status);
bool SetWaybillFlag(OrderStore& store, const QString& order_number, const QString& text);
bool SetDeliveryNoteFlag(OrderStore& store, const QString& order_number, const QString& text);
// An order the platform accepted as shipped: 订单状态 "waitbuyerreceive", 卖家发货时间 the day given.
bool SaveShipped(OrderStore& store, const QString& order_number, const QDateTime& day);
bool DeleteOrders(OrderStore& store, const QStringList& order_numbers);
// A printed waybill, or logistics set by hand: its flag text, the carrier and, when there is one, the waybill
// number of the order (without one, the stored number stays).
bool SaveWaybillPrint(OrderStore& store, qint64 id, const QString& flag, const QString& carrier,
                      const std::optional<QString>& waybill_number);
bool DeleteOrderRow(OrderStore& store, qint64 id);
// A status, buyer message and memo read again from the platform; a null memo keeps the stored one.
bool SaveRefreshedOrder(OrderStore& store, qint64 id, const QString& status, const QString& message,
                        const QVariant& memo);
// The same by order number, for an order the seller has not held back or marked partly shipped by hand.
bool SaveRefreshedUnlessMarked(OrderStore& store, const QString& order_number, const QString& status,
                               const QString& message, const QVariant& memo);

// What "修改" saves from the detail panel.
struct OrderEdit {
    QString receiver;
    QString carrier;
    QString waybill_number;
    QString buyer_message;
    QString seller_memo;
    QString custom1;
    QString custom2;
    QString custom3;
};
bool SaveOrderEdit(OrderStore& store, qint64 id, const OrderEdit& edit);
bool SaveSellerMemo(OrderStore& store, qint64 id, const QString& memo);
bool SaveQuantities(OrderStore& store, qint64 id, const QString& line_quantities, qint64 total);
// The short name of a product, in the product table and in the user's short-name file.
bool SaveShortName(OrderStore& store, const QString& short_name_ini, const QString& product_name,
                   const QString& short_name);

// One order line as the detail panel lists it.
struct OrderLine {
    QString name;
    QString short_name;
    QString attribute;
    QString price;
    QString quantity;
    QString discount;
    QString line_id;
};
// The joined line fields split into lines; a field with fewer entries than names leaves its cells empty.
QList<OrderLine> SplitOrderLines(const QString& names, const QString& prices, const QString& quantities,
                                 const QString& discounts, const QString& attributes, const QString& line_ids,
                                 const std::function<QString(const QString&)>& short_name_of);
// New 子数量 and 数量 after a line's quantity changed: the texts joined by " + " and their whole-number sum.
QString JoinQuantities(const QStringList& quantities, qint64* total);

}  // namespace oa
