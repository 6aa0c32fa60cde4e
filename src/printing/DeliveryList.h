#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "printing/WaybillList.h"

namespace oa {

class OrderListModel;
class OrderStore;
class RunDirectory;

// What a delivery note needs of one selected order: the waybill's fields plus the lines' prices, discounts
// and pictures and the order's totals.
struct DeliveryOrder {
    WaybillOrder order;
    QString line_prices;     // " + "-joined
    QString line_discounts;  // " + "-joined
    QString pictures;        // " + "-joined addresses
    QString goods_total;
    QString freight;

    static DeliveryOrder FromRow(const OrderListModel& list, int row);
};

using ShortNameOf = std::function<QString(const QString& product_name)>;

// The short name of a product from the product table, looked up once per product name.
ShortNameOf ProductTableShortNames(OrderStore& store);

// The 销售属性 of a line: every "0|", then every "|" removed; nothing for exactly "0|".
QString SalesAttribute(const QString& entry);

// The picture addresses of the list's rows, one per order line in row order (empty for a line without one).
QStringList DeliveryPictureAddresses(const QList<DeliveryOrder>& orders);

// BuildDeliveryList: empties [打印列表] and writes one row per order line, orders in selection order and
// lines in stored order, every value bound. pictures[k] (when given) is the picture of row k. One
// transaction: a failure leaves the list as it was.
bool BuildDeliveryList(OrderStore& store, const QList<DeliveryOrder>& orders,
                       const ShortNameOf& short_name_of, const QList<QByteArray>& pictures = {});

// Empties [打印列表] (a closed delivery-note window leaves no list behind).
bool ClearDeliveryList(OrderStore& store);

// The grouping of the notes: one per order, or in merge mode one per buyer and recipient.
QString DeliveryGrouping(bool merge);

// What the delivery-note window remembers in the user's settings.
struct DeliveryNoteSettings {
    QString printer;
    bool merge = false;
    bool pictures = false;  // the notes with each product's picture

    static DeliveryNoteSettings Load(const RunDirectory& run_dir, const QString& user);
    bool SavePrinter(const RunDirectory& run_dir, const QString& user) const;
    bool SaveMerge(const RunDirectory& run_dir, const QString& user) const;
    bool SavePictures(const RunDirectory& run_dir, const QString& user) const;
};

}  // namespace oa
