#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "orders/OrderStatus.h"

namespace oa {

class OrderStore;

// One line of a parcel as the packer checks it: what it is, how many pieces, how many are counted.
struct ParcelLine {
    QString order_number;
    QString name;
    QString short_name;
    QString attribute;
    QString picture;  // the product picture's address, for the picture cache
    QString code;     // the product's code where the order has one
    int pieces = 0;
    int counted = 0;

    bool Done() const { return counted >= pieces; }
    // A scanned code names this line: its product code where it has one; else its short name, its product
    // name, or the style number in the name (a word of letters and digits, "A1207").
    bool Matches(const QString& scanned) const;
};

// Every order sent under one waybill number (merged orders share it), as the bench shows it.
struct Parcel {
    QString waybill;
    QList<qint64> order_ids;
    QStringList order_numbers;
    QStringList statuses;
    QString receiver;  // name, phones and address in one text
    QString buyer_message;
    QString seller_memo;
    QString checker;     // 核单人 as stored
    QString shipped_at;  // 卖家发货时间 as stored
    QList<ParcelLine> lines;

    bool Empty() const { return order_ids.isEmpty(); }
    bool AllCounted() const;
};

// The parcel under a scanned waybill number (form or electronic); empty when no order carries it. False with
// the store's reason when it could not be read.
bool FindParcel(OrderStore& store, const QString& waybill, Parcel* parcel, QString* why);

}  // namespace oa
