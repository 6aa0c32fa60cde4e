#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace oa {

// What a marketplace's order detail adds to an order: five fields, in this order.
struct OrderDetail {
    QString message;  // the buyer's message
    QString memo;     // the seller's own remark
    QString buyer_mobile;
    QString buyer_phone;
    QString status;          // the program's status (see orders/OrderStatus): the refund state when one is
                             // running, else waiting when any line waits, else the first line's state
    bool memo_known = true;  // false when the answer held no remarks: a stored memo then stays

    // Empty status means the detail could not be read: nothing of it may overwrite stored values.
    bool Fetched() const { return !status.isEmpty(); }
    // The memo to store: null when the answer held no remarks, so the stored one stays.
    QVariant MemoValue() const { return memo_known ? QVariant(memo) : QVariant(); }
    // message|memo|mobile|phone|status|
    QString ToText() const;
};

// One marketplace order folded into one [订单详表] row: its lines joined from the last taken line to the
// first.
struct FoldedOrder {
    QString order_number;
    QString line_ids;       // 子订单号, joined by ";"
    QString titles;         // 宝贝名称, joined by " + "
    QString attributes;     // 宝贝属性: per line its attribute texts and "|", joined by " + "
    QString pictures;       // 宝贝图片
    QString prices;         // 子单价, yuan
    QString quantities;     // 子数量
    QString discounts;      // 子优惠, yuan
    qint64 quantity = 0;    // 数量
    qint64 line_count = 0;  // 交易笔数: every line of the order, taken or not
    double total = 0;       // 商品总价, yuan
    double freight = 0;     // 邮费, yuan
    QDateTime paid;         // 付款时间, the creation time when there is none
    QString buyer;
    QString receiver;       // 收货人信息
    QString receiver_name;  // the five receiver fields; "0" means the marketplace gave none
    QString receiver_mobile;
    QString receiver_phone;
    QString receiver_area;
    QString receiver_post;
    QStringList product_names;  // every taken line's title, for the style numbers
    OrderDetail detail;
};

enum class FoldMode {
    kWaiting,  // the order download: only lines waiting for shipment, line discounts
    kRefund,   // the refund download: every line, the order's discount
};

// The receiver summary in its three forms by which phones the marketplace gave ("0" for none).
QString ReceiverSummary(const QString& name, const QString& mobile, const QString& phone, const QString& area,
                        const QString& post);

}  // namespace oa
