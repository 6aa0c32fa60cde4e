#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace oa {

class OrderListModel;
class OrderStore;

// What a waybill needs of one selected order, read from its list row.
struct WaybillOrder {
    qint64 id = -1;
    QString order_number;
    QString buyer;
    QString receiver;  // 收货人信息
    QString merge_key;
    QString product_names;    // " + "-joined
    QString line_quantities;  // " + "-joined
    QString attributes;       // "| + "-joined
    QString quantity;
    QString message;
    QString memo;
    QString custom1;
    QString custom2;
    QString custom3;
    QString buyer_phone;
    QString buyer_mobile;
    QString carrier;
    QString waybill_number;
    QString shop;  // the shop's key

    static WaybillOrder FromRow(const OrderListModel& list, int row);
};

// The ids and the order numbers of orders, in their order: what a print run claims them by.
struct OrderKeys {
    QList<qint64> ids;
    QStringList order_numbers;
};
OrderKeys KeysOf(const QList<WaybillOrder>& orders);

// WaybillGoodsText: one order's goods, "short name attribute(n件) " per line with the separator after each,
// the lines in the reverse of their stored order, trimmed; and the pieces counted. A product without a short
// name shows the start of its title (20 GBK bytes).
struct GoodsText {
    QString text;
    qint64 pieces = 0;
};
GoodsText WaybillGoodsText(const WaybillOrder& order, const QString& separator,
                           const std::function<QString(const QString&)>& short_name_of);

// The waybills of a selection: one per order, or in merge mode one per distinct merge key in order of first
// appearance. Each waybill lists the positions (in the selection) of its orders.
QList<QList<int>> WaybillGroups(const QList<WaybillOrder>& orders, bool merge);

// The receiver text of a waybill: in merge mode the merge key's half, which every order of the group shares;
// else the last order's own. A view into the orders.
QStringView WaybillReceiver(const QList<WaybillOrder>& orders, const QList<int>& group, bool merge);

// The orders whose address would put a parcel at risk: no mobile and no phone, no province or city, or no
// street. Each as "订单号 收货人信息", in selection order.
QStringList IncompleteAddresses(const QList<WaybillOrder>& orders);

// The carrier's routing texts of an electronic waybill: 大头笔 (sortation), 集包地 (consolidation), 三段码
// (route code).
struct WaybillRouting {
    QString sortation;
    QString consolidation;
    QString route_code;
};

// What an electronic waybill's list adds: each waybill's routing, and the receiver's privacy (the name
// shortened to its first character, the phone numbers with four digits masked).
struct WaybillListExtras {
    QList<WaybillRouting> routing;
    bool privacy = false;
};

// BuildWaybillList: empties [快递单打印列表] and writes one row per waybill, every value bound; in merge mode
// the group's values are joined and every "☆" is dropped. Waybill k gets numbers[k] (when there are
// numbers) in 运单号. One transaction: a failure leaves the list as it was.
bool BuildWaybillList(OrderStore& store, const QList<WaybillOrder>& orders, bool merge,
                      const QStringList& numbers, const QString& separator,
                      const std::function<QString(const QString&)>& short_name_of,
                      const WaybillListExtras& extras = {});

}  // namespace oa
