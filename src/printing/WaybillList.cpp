#include "printing/WaybillList.h"

#include <QHash>

#include "common/NumberText.h"
#include "common/TextCodec.h"
#include "common/TextUtil.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderColumns.h"
#include "orders/OrderListModel.h"
#include "orders/ReceiverInfo.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

// A product title in place of a missing short name: 20 GBK bytes, ten Chinese characters.
constexpr qsizetype kTitleBytesOnWaybill = 20;

const QString kPlus = QStringLiteral(" + ");
const QString kKeySeparator = QStringLiteral("☆  |@+@| ");
constexpr QChar kStar = QChar(0x2606);  // ☆

const QString kInsert = QStringLiteral(
    "INSERT INTO [快递单打印列表] (订单号, 收件人姓名, 收件人电话, 收件人手机, 收件人省, 收件人市, "
    "收件人区县, "
    "收件人地址, 收件人邮编, 买家会员名, 收件人自定义1, 收件人自定义2, 收件人自定义3, 宝贝简称属性, 数量, "
    "买家留言, "
    "卖家备注, 买家电话, 买家手机, 运单号, 大头笔, 集包地, 三段码) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Values joined with " + " between them only: a group of one gives that one value.
QString Joined(const QList<int>& group, const QList<WaybillOrder>& orders, QString WaybillOrder::*field) {
    if (group.size() == 1) return orders[group.front()].*field;
    QStringList values;
    for (int i : group) values.append(orders[i].*field);
    return values.join(kPlus);
}

QString MaskedPhone(const QString& phone) {
    const QString digits = phone.trimmed();
    if (digits.size() < 7) return digits;
    // The middle four of a mobile number (138****5678); of a longer or shorter one, the four before the last
    // four.
    const qsizetype start = digits.size() == 11 ? 3 : digits.size() - 8;
    return digits.left(start) + QStringLiteral("****") + digits.mid(start + 4);
}

QString MaskedName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.size() <= 1) return trimmed;
    return trimmed.left(1) + QString(trimmed.size() - 1, QLatin1Char('*'));
}

// The buyer and the receiver a merge key joins.
std::pair<QStringView, QStringView> KeyParts(const QString& key) {
    const qsizetype at = key.indexOf(kKeySeparator);
    if (at < 0) return {key, QStringView()};
    return {QStringView(key).left(at), QStringView(key).sliced(at + kKeySeparator.size())};
}

}  // namespace

WaybillOrder WaybillOrder::FromRow(const OrderListModel& list, int row) {
    WaybillOrder order;
    order.id = list.RowId(row);
    order.order_number = list.Cell(row, OrderColumn::kOrderNumber);
    order.buyer = list.Cell(row, OrderColumn::kBuyer);
    order.receiver = list.Cell(row, OrderColumn::kReceiver);
    order.merge_key = MergeKey(order.buyer, order.receiver);
    order.product_names = list.Cell(row, OrderColumn::kProductName);
    order.line_quantities = list.Cell(row, OrderColumn::kLineQuantities);
    order.attributes = list.Cell(row, OrderColumn::kAttributes);
    order.quantity = list.Cell(row, OrderColumn::kQuantity);
    order.message = list.Cell(row, OrderColumn::kBuyerMessage);
    order.memo = list.Cell(row, OrderColumn::kSellerMemo);
    order.custom1 = list.Cell(row, OrderColumn::kCustom1);
    order.custom2 = list.Cell(row, OrderColumn::kCustom2);
    order.custom3 = list.Cell(row, OrderColumn::kCustom3);
    order.buyer_phone = list.Cell(row, OrderColumn::kBuyerPhone);
    order.buyer_mobile = list.Cell(row, OrderColumn::kBuyerMobile);
    order.carrier = list.Cell(row, OrderColumn::kCarrier);
    order.waybill_number = list.Cell(row, OrderColumn::kWaybillNumber);
    return order;
}

OrderKeys KeysOf(const QList<WaybillOrder>& orders) {
    OrderKeys keys;
    for (const WaybillOrder& order : orders) {
        keys.ids.append(order.id);
        keys.order_numbers.append(order.order_number);
    }
    return keys;
}

GoodsText WaybillGoodsText(const WaybillOrder& order, const QString& separator,
                           const std::function<QString(const QString&)>& short_name_of) {
    const TextParts names = SplitParts(order.product_names, kPlus);
    const TextParts quantities = SplitParts(order.line_quantities, kPlus);
    const TextParts attributes = SplitParts(order.attributes, u"| + ");
    GoodsText goods;
    QString text;
    text.reserve(order.product_names.size() + order.attributes.size() +
                 (12 + separator.size()) * names.size());
    // The last product comes first on the waybill.
    for (qsizetype i = names.size(); i-- > 0;) {
        // A packer must tell the products apart: without a short name the title stands in, cut to fit.
        QString short_name = short_name_of ? short_name_of(names[i].toString()) : QString();
        if (short_name.isEmpty()) short_name = GbkByteFront(names[i].trimmed(), kTitleBytesOnWaybill);
        const QStringView attribute = i < attributes.size() ? attributes[i] : QStringView();
        const QStringView quantity = i < quantities.size() ? quantities[i] : QStringView();
        text += short_name;
        if (attribute == u"0|") {
            text += u" -(";
        } else {
            QString plain = attribute.toString();
            plain.remove(QLatin1Char('|')).remove(QStringLiteral("颜色：")).remove(QStringLiteral("尺码："));
            text += QLatin1Char(' ') + plain + QLatin1Char('(');
        }
        text += quantity;
        text += u"件) ";
        text += separator;
        goods.pieces = SaturatingAdd(goods.pieces, quantity.trimmed().toLongLong());
    }
    goods.text = text.trimmed();
    return goods;
}

QList<QList<int>> WaybillGroups(const QList<WaybillOrder>& orders, bool merge) {
    QList<QList<int>> groups;
    QHash<QString, qsizetype> by_key;
    for (int i = 0; i < orders.size(); ++i) {
        if (!merge) {
            groups.append(QList<int>{i});
            continue;
        }
        const auto found = by_key.constFind(orders[i].merge_key);
        if (found != by_key.constEnd()) {
            groups[*found].append(i);
        } else {
            by_key.insert(orders[i].merge_key, groups.size());
            groups.append(QList<int>{i});
        }
    }
    return groups;
}

QString WaybillReceiver(const QList<WaybillOrder>& orders, const QList<int>& group, bool merge) {
    const WaybillOrder& last = orders[group.back()];
    return merge ? KeyParts(last.merge_key).second.toString() : last.receiver;
}

QStringList IncompleteAddresses(const QList<WaybillOrder>& orders) {
    QStringList incomplete;
    for (const WaybillOrder& order : orders) {
        const ReceiverInfo to = ReceiverInfoParse(order.receiver);
        auto blank = [](const QString& text) {
            return text.trimmed().isEmpty() || text.trimmed() == QLatin1String("0");
        };
        if ((blank(to.mobile) && blank(to.phone)) || blank(to.province) || blank(to.city) || blank(to.street))
            incomplete.append(order.order_number + QLatin1Char(' ') + order.receiver);
    }
    return incomplete;
}

bool BuildWaybillList(OrderStore& store, const QList<WaybillOrder>& orders, bool merge,
                      const QStringList& numbers, const QString& separator,
                      const std::function<QString(const QString&)>& short_name_of,
                      const WaybillListExtras& extras) {
    OrderStore::Transaction transaction(store);
    if (!transaction.Active() || !store.Execute(QStringLiteral("DELETE FROM [快递单打印列表]"))) return false;
    const QList<QList<int>> groups = WaybillGroups(orders, merge);
    // Each waybill's row is made as it is written.
    const auto fill = [&](qsizetype k, QList<QString>& texts) {
        const QList<int>& group = groups[k];
        const WaybillOrder& last = orders[group.back()];
        QStringList goods;
        qint64 pieces = 0;
        QString numbers_text;
        for (int i : group) {
            const GoodsText text = WaybillGoodsText(orders[i], separator, short_name_of);
            goods.append(text.text);
            pieces = SaturatingAdd(pieces, text.pieces);
            numbers_text += QLatin1Char(' ') + orders[i].order_number;
        }
        const QString receiver = WaybillReceiver(orders, group, merge);
        ReceiverInfo to = ReceiverInfoParse(receiver);
        if (extras.privacy) {
            to.name = MaskedName(to.name);
            to.mobile = MaskedPhone(to.mobile);
            to.phone = MaskedPhone(to.phone);
        }
        const WaybillRouting routing = extras.routing.value(k);
        QString row[] = {merge ? numbers_text.remove(QLatin1Char('+')) : last.order_number,
                         std::move(to.name),
                         std::move(to.phone),
                         std::move(to.mobile),
                         std::move(to.province),
                         std::move(to.city),
                         std::move(to.district),
                         std::move(to.street),
                         std::move(to.postcode),
                         merge ? KeyParts(last.merge_key).first.toString() : last.buyer,
                         Joined(group, orders, &WaybillOrder::custom1),
                         Joined(group, orders, &WaybillOrder::custom2),
                         Joined(group, orders, &WaybillOrder::custom3),
                         merge ? goods.join(QLatin1Char(' ')) : goods.front(),
                         merge ? QString::number(pieces) : last.quantity,
                         Joined(group, orders, &WaybillOrder::message),
                         Joined(group, orders, &WaybillOrder::memo),
                         last.buyer_phone,
                         last.buyer_mobile,
                         numbers.value(k),
                         routing.sortation,
                         routing.consolidation,
                         routing.route_code};
        texts.resize(std::size(row));  // its room stays from the first row on
        for (qsizetype c = 0; c < texts.size(); ++c) {
            if (merge) row[c].remove(kStar);
            texts[c] = std::move(row[c]);
        }
    };
    return store.ExecuteEachText(kInsert, groups.size(), fill) && transaction.Commit();
}

}  // namespace oa
