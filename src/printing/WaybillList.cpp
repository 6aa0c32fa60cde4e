#include "printing/WaybillList.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "common/NumberText.h"
#include "common/TextCodec.h"
#include "common/TextUtil.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderColumns.h"
#include "orders/OrderLineText.h"
#include "orders/OrderListModel.h"
#include "orders/ReceiverInfo.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

// A product title in place of a missing short name: 20 GBK bytes, ten Chinese characters.
constexpr qsizetype kTitleBytesOnWaybill = 20;

constexpr QChar kStar = QChar(0x2606);  // ☆

const QString kInsert = QStringLiteral(
    "INSERT INTO [快递单打印列表] (订单号, 收件人姓名, 收件人电话, 收件人手机, 收件人省, 收件人市, "
    "收件人区县, "
    "收件人地址, 收件人邮编, 买家会员名, 收件人自定义1, 收件人自定义2, 收件人自定义3, 宝贝简称属性, 数量, "
    "买家留言, "
    "卖家备注, 买家电话, 买家手机, 运单号, 大头笔, 集包地, 三段码) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Values joined with " + " between them only: a group of one gives that one value, a larger group's are
// joined into room.
QStringView Joined(const QList<int>& group, const QList<WaybillOrder>& orders, QString WaybillOrder::*field,
                   QString& room) {
    if (group.size() == 1) return orders[group.front()].*field;
    room.resize(0);
    for (qsizetype k = 0; k < group.size(); ++k) {
        if (k > 0) room += kLineJoint;
        room += orders[group[k]].*field;
    }
    return room;
}

QString MaskedPhone(QStringView phone) {
    const QStringView digits = phone.trimmed();
    if (digits.size() < 7) return digits.toString();
    // The middle four of a mobile number (138****5678); of a longer or shorter one, the four before the last
    // four.
    const qsizetype start = digits.size() == 11 ? 3 : digits.size() - 8;
    return digits.left(start) + QStringLiteral("****") + digits.mid(start + 4);
}

// Every run of exactly eleven digits that starts with 1 (a mobile number), wherever it stands in a text
// (a street, a message, a name shifted by a comma), masked as the receiver's own mobile is; false when the
// text holds none.
bool MaskMobileRuns(QStringView text, QString& masked) {
    bool found = false;
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end].isDigit()) ++end;
        if (end - i == 11 && text[i] == QLatin1Char('1')) {
            if (!found) masked = text.toString();
            found = true;
            for (qsizetype k = i + 3; k < i + 7; ++k) masked[k] = QLatin1Char('*');
        }
        i = end;
    }
    return found;
}

QString MaskedName(QStringView name) {
    const QStringView trimmed = name.trimmed();
    if (trimmed.size() <= 1) return trimmed.toString();
    return trimmed.left(1).toString() + QString(trimmed.size() - 1, QLatin1Char('*'));
}

// The buyer and the receiver a merge key joins.
std::pair<QStringView, QStringView> KeyParts(const QString& key) {
    const qsizetype at = IndexOfShort(key, kMergeKeySeparator);
    if (at < 0) return {key, QStringView()};
    QStringView receiver = QStringView(key).sliced(at + kMergeKeySeparator.size());
    const qsizetype shop = receiver.lastIndexOf(kShopKeySeparator);
    if (shop >= 0) receiver.truncate(shop);
    return {QStringView(key).left(at), receiver};
}

// Blanks (QChar::isSpace) off both ends of text from position from on, in place.
void TrimFrom(QString& text, qsizetype from) {
    qsizetype end = text.size();
    while (end > from && text[end - 1].isSpace()) --end;
    text.truncate(end);
    qsizetype start = from;
    while (start < end && text[start].isSpace()) ++start;
    if (start > from) text.remove(from, start - from);
}

// Appends one order's goods, untrimmed, to text, and gives its pieces: "short name attribute(n件) " per line
// with the separator after each, the last line first. attribute_room holds an attribute while it is cleaned,
// so a bulk job that keeps both strings allocates nothing once they have grown.
qint64 AppendGoods(const WaybillOrder& order, const QString& separator,
                   const std::function<QString(const QString&)>& short_name_of, QString& text,
                   QString& attribute_room) {
    const TextParts names = SplitParts(order.product_names, kLineJoint);
    const TextParts quantities = SplitParts(order.line_quantities, kLineJoint);
    const TextParts attributes = SplitParts(order.attributes, u"| + ");
    // A line holding " + " of its own is stored escaped (OrderLineText); rare, so read back only then.
    const bool escaped =
        IndexOfShort(order.product_names, u"\u2060") >= 0 || IndexOfShort(order.attributes, u"\u2060") >= 0;
    QString unescaped_name;
    QString unescaped_attribute;
    text.reserve(text.size() + order.product_names.size() + order.attributes.size() +
                 (12 + separator.size()) * names.size());
    qint64 pieces = 0;
    // The last product comes first on the waybill.
    for (qsizetype i = names.size(); i-- > 0;) {
        // A packer must tell the products apart: without a short name the title stands in, cut to fit.
        QStringView name = names[i];
        QStringView attribute = i < attributes.size() ? attributes[i] : QStringView();
        if (escaped) {
            unescaped_name = UnescapeLine(name);
            unescaped_attribute = UnescapeLine(attribute);
            name = unescaped_name;
            attribute = unescaped_attribute;
        }
        const QString short_name = short_name_of ? short_name_of(name.toString()) : QString();
        if (short_name.isEmpty())
            text += GbkByteFront(name.trimmed(), kTitleBytesOnWaybill);
        else
            text += short_name;
        const QStringView quantity = i < quantities.size() ? quantities[i] : QStringView();
        if (attribute == u"0|") {
            text += u" -(";
        } else {
            text += QLatin1Char(' ');
            // Most attributes hold nothing to drop and go on as they are.
            const auto droppable = [](QChar c) {
                return c == QLatin1Char('|') || c == QChar(u'颜') || c == QChar(u'尺');
            };
            if (std::none_of(attribute.begin(), attribute.end(), droppable)) {
                text += attribute;
            } else {
                attribute_room.resize(0);
                attribute_room += attribute;
                RemoveAll(attribute_room, u"|");
                RemoveAll(attribute_room, u"颜色：");
                RemoveAll(attribute_room, u"尺码：");
                text += attribute_room;
            }
            text += QLatin1Char('(');
        }
        text += quantity;
        text += u"件) ";
        text += separator;
        pieces = SaturatingAdd(pieces, WholeNumber(quantity));
    }
    return pieces;
}

// A merge key as a hash key, a view into its order. Hashed with the standard library's hash, several times
// quicker than Qt's on keys this long; a selection is the seller's own orders, a few thousand at most.
struct KeyView {
    QStringView text;
    bool operator==(const KeyView& other) const { return text == other.text; }
};
size_t qHash(const KeyView& key, size_t seed) {
    return std::hash<std::u16string_view>{}(
               std::u16string_view(reinterpret_cast<const char16_t*>(key.text.utf16()), key.text.size())) ^
           seed;
}

}  // namespace

WaybillOrder WaybillOrder::FromRow(const OrderListModel& list, int row) {
    WaybillOrder order;
    order.id = list.RowId(row);
    order.order_number = list.Cell(row, OrderColumn::kOrderNumber);
    order.buyer = list.Cell(row, OrderColumn::kBuyer);
    order.receiver = list.Cell(row, OrderColumn::kReceiver);
    order.shop = list.Cell(row, OrderColumn::kShop);
    order.merge_key = MergeKey(order.buyer, order.receiver, order.shop);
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
    GoodsText goods;
    QString attribute_room;
    goods.pieces = AppendGoods(order, separator, short_name_of, goods.text, attribute_room);
    TrimFrom(goods.text, 0);
    return goods;
}

QList<QList<int>> WaybillGroups(const QList<WaybillOrder>& orders, bool merge) {
    QList<QList<int>> groups;
    groups.reserve(orders.size());
    if (!merge) {
        for (int i = 0; i < orders.size(); ++i) groups.append(QList<int>{i});
        return groups;
    }
    // Each key to its group's position + 1.
    QHash<KeyView, qsizetype> group_of_key;
    group_of_key.reserve(orders.size());
    for (int i = 0; i < orders.size(); ++i) {
        qsizetype& group = group_of_key[KeyView{orders[i].merge_key}];
        if (group == 0) {
            groups.append(QList<int>{i});
            group = groups.size();
        } else {
            groups[group - 1].append(i);
        }
    }
    return groups;
}

QStringView WaybillReceiver(const QList<WaybillOrder>& orders, const QList<int>& group, bool merge) {
    const WaybillOrder& last = orders[group.back()];
    return merge ? KeyParts(last.merge_key).second : QStringView(last.receiver);
}

QStringList IncompleteAddresses(const QList<WaybillOrder>& orders) {
    QStringList incomplete;
    ReceiverParser parser;
    const auto blank = [](QStringView text) {
        return text.trimmed().isEmpty() || text.trimmed() == QLatin1String("0");
    };
    for (const WaybillOrder& order : orders) {
        const ReceiverParser::Parts& to = parser.Parse(order.receiver);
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
    // Each waybill's row is made as it is written, as views into the orders or into room kept from row to row
    // (a text the row makes lives in its column's room), so a row allocates nothing once the room has grown.
    enum Column {
        kOrderNumber,
        kName,
        kPhone,
        kMobile,
        kProvince,
        kCity,
        kDistrict,
        kStreet,
        kPostcode,
        kBuyer,
        kCustom1,
        kCustom2,
        kCustom3,
        kGoods,
        kQuantity,
        kMessage,
        kMemo,
        kBuyerPhone,
        kBuyerMobile,
        kWaybillNumber,
        kSortation,
        kConsolidation,
        kRouteCode,
        kColumns
    };
    std::array<QString, kColumns> room;
    QString attribute_room;
    ReceiverParser parser;
    const WaybillRouting no_routing;
    const auto fill = [&](qsizetype k, QList<QStringView>& texts) {
        const QList<int>& group = groups[k];
        const WaybillOrder& last = orders[group.back()];
        texts.resize(kColumns);
        QString& goods = room[kGoods];
        goods.resize(0);
        qint64 pieces = 0;
        if (merge) {
            QString& order_numbers = room[kOrderNumber];
            order_numbers.resize(0);
            for (qsizetype n = 0; n < group.size(); ++n) {
                const WaybillOrder& order = orders[group[n]];
                if (n > 0) goods += QLatin1Char(' ');
                const qsizetype from = goods.size();
                pieces = SaturatingAdd(pieces,
                                       AppendGoods(order, separator, short_name_of, goods, attribute_room));
                TrimFrom(goods, from);
                order_numbers += QLatin1Char(' ');
                order_numbers += order.order_number;
            }
            order_numbers.removeIf([](QChar c) { return c == QLatin1Char('+'); });
            texts[kOrderNumber] = order_numbers;
            texts[kBuyer] = KeyParts(last.merge_key).first;
            std::array<char, 24> digits;
            const char* const digits_end = std::to_chars(digits.begin(), digits.end(), pieces).ptr;
            room[kQuantity].resize(0);
            room[kQuantity] += QLatin1StringView(digits.data(), digits_end - digits.data());
            texts[kQuantity] = room[kQuantity];
        } else {
            AppendGoods(last, separator, short_name_of, goods, attribute_room);
            TrimFrom(goods, 0);
            texts[kOrderNumber] = last.order_number;
            texts[kBuyer] = last.buyer;
            texts[kQuantity] = last.quantity;
        }
        texts[kGoods] = goods;
        const QStringView receiver = WaybillReceiver(orders, group, merge);
        const ReceiverParser::Parts& to = parser.Parse(receiver);
        texts[kName] = to.name;
        texts[kPhone] = to.phone;
        texts[kMobile] = to.mobile;
        texts[kProvince] = to.province;
        texts[kCity] = to.city;
        texts[kDistrict] = to.district;
        texts[kStreet] = to.street;
        texts[kPostcode] = to.postcode;
        if (extras.privacy) {
            room[kName] = MaskedName(to.name);
            room[kMobile] = MaskedPhone(to.mobile);
            room[kPhone] = MaskedPhone(to.phone);
            texts[kName] = room[kName];
            texts[kMobile] = room[kMobile];
            texts[kPhone] = room[kPhone];
        }
        texts[kCustom1] = Joined(group, orders, &WaybillOrder::custom1, room[kCustom1]);
        texts[kCustom2] = Joined(group, orders, &WaybillOrder::custom2, room[kCustom2]);
        texts[kCustom3] = Joined(group, orders, &WaybillOrder::custom3, room[kCustom3]);
        texts[kMessage] = Joined(group, orders, &WaybillOrder::message, room[kMessage]);
        texts[kMemo] = Joined(group, orders, &WaybillOrder::memo, room[kMemo]);
        texts[kBuyerPhone] = last.buyer_phone;
        texts[kBuyerMobile] = last.buyer_mobile;
        texts[kWaybillNumber] = k < numbers.size() ? QStringView(numbers[k]) : QStringView();
        const WaybillRouting& routing = k < extras.routing.size() ? extras.routing[k] : no_routing;
        texts[kSortation] = routing.sortation;
        texts[kConsolidation] = routing.consolidation;
        texts[kRouteCode] = routing.route_code;
        if (extras.privacy) {
            // On a label whose receiver is masked no mobile number shows anywhere.
            for (const qsizetype c :
                 {kName, kPhone, kMobile, kProvince, kCity, kDistrict, kStreet, kPostcode, kBuyer, kGoods,
                  kCustom1, kCustom2, kCustom3, kMessage, kMemo, kBuyerPhone, kBuyerMobile}) {
                QString masked;
                if (!MaskMobileRuns(texts[c], masked)) continue;
                room[c] = std::move(masked);
                texts[c] = room[c];
            }
        }
        if (!merge) return;
        // The receiver's parts are cut from its text: without a star there, none of them has one.
        const bool receiver_star = receiver.contains(kStar);
        for (qsizetype c = 0; c < kColumns; ++c) {
            if (c >= kName && c <= kPostcode && !receiver_star) continue;
            if (texts[c].isEmpty() || !texts[c].contains(kStar)) continue;
            QString plain = texts[c].toString();  // the text may lie in room[c]
            room[c] = std::move(plain.remove(kStar));
            texts[c] = room[c];
        }
    };
    return store.ExecuteEachText(kInsert, groups.size(), fill) && transaction.Commit();
}

}  // namespace oa
