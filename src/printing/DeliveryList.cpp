/*
 * Fills the [打印列表] table that the delivery-note and picking-list reports are built over, and keeps
 * the delivery-note window's settings. DeliveryOrder::FromRow gathers one order-list row.
 * BuildDeliveryList expands each order into one table row per product line, taking short names
 * from the memoising lookup that ProductTableShortNames returns. It pairs pictures by overall row
 * index, the same order in which DeliveryPictureAddresses lists their addresses. Each settings
 * Save method reloads the user's settings, changes one value and saves.
 */
#include "printing/DeliveryList.h"

#include <QHash>
#include <memory>

#include "config/RunDirectory.h"
#include "config/UserSettings.h"
#include "orders/OrderColumns.h"
#include "orders/OrderLineText.h"
#include "orders/OrderListModel.h"
#include "orders/ReceiverInfo.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

// Twenty-six placeholders in the order BuildDeliveryList assembles them: the order number, eight
// 收件人 values from ReceiverInfo::Values, then the seventeen remaining fields.
const QString kInsert = QStringLiteral(
    "INSERT INTO [打印列表] (订单号, 收件人姓名, 收件人电话, 收件人手机, 收件人省, 收件人市, 收件人区县, "
    "收件人地址, 收件人邮编, 买家会员名, 收件人自定义1, 收件人自定义2, 收件人自定义3, 宝贝名称, 宝贝简称, "
    "单价, "
    "优惠, 数量, 运费, 商品总价, 买家留言, 卖家备注, 买家电话, 买家手机, 宝贝图片, 销售属性) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

}  // namespace

DeliveryOrder DeliveryOrder::FromRow(const OrderListModel& list, int row) {
    DeliveryOrder delivery;
    delivery.order = WaybillOrder::FromRow(list, row);
    delivery.line_prices = list.Cell(row, OrderColumn::kLinePrices);
    delivery.line_discounts = list.Cell(row, OrderColumn::kLineDiscounts);
    delivery.pictures = list.Cell(row, OrderColumn::kPictures);
    delivery.goods_total = list.Cell(row, OrderColumn::kTotal);
    delivery.freight = list.Cell(row, OrderColumn::kFreight);
    return delivery;
}

// The cache is shared by every copy of the returned function and lives as long as they do. The
// store is captured by reference, so it must outlive them. A miss is cached as an empty name as
// well, so each product name is queried at most once.
ShortNameOf ProductTableShortNames(OrderStore& store) {
    auto known = std::make_shared<QHash<QString, QString>>();
    return [&store, known](const QString& product) {
        const auto found = known->constFind(product);
        if (found != known->constEnd()) return *found;
        RecordCursor cursor = store.Query(
            QStringLiteral("SELECT 宝贝简称 FROM [宝贝档口对应表] WHERE 宝贝名称=? ORDER BY ID LIMIT 1"),
            {product});
        // When several rows share the product name, the one with the lowest ID supplies the short
        // name.
        const QString short_name = cursor.Next() ? cursor.Text(QStringLiteral("宝贝简称")) : QString();
        known->insert(product, short_name);
        return short_name;
    };
}

// For example, "0|红色|XL" becomes "红色|XL" once "0|" is removed, then "红色XL" once "|" is removed.
QString SalesAttribute(const QString& entry) {
    if (entry == QLatin1String("0|")) return {};
    QString attribute = entry;
    return attribute.remove(QStringLiteral("0|")).remove(QLatin1Char('|'));
}

// The count per order follows the product-name lines, not the picture lines. With three names and
// two pictures, the third address is empty and any extra pictures are dropped, so address k
// belongs to row k of BuildDeliveryList.
QStringList DeliveryPictureAddresses(const QList<DeliveryOrder>& orders) {
    QStringList addresses;
    for (const DeliveryOrder& delivery : orders) {
        const QStringList pictures = SplitLines(delivery.pictures);
        const qsizetype lines = SplitLines(delivery.order.product_names).size();
        for (qsizetype j = 0; j < lines; ++j) addresses.append(pictures.value(j).trimmed());
    }
    return addresses;
}

bool BuildDeliveryList(OrderStore& store, const QList<DeliveryOrder>& orders,
                       const ShortNameOf& short_name_of, const QList<QByteArray>& pictures) {
    QList<QVariantList> rows;
    for (const DeliveryOrder& delivery : orders) {
        const WaybillOrder& order = delivery.order;
        const ReceiverInfo to = ReceiverInfoParse(order.receiver);
        const QStringList names = SplitLines(order.product_names);
        const QStringList prices = SplitLines(delivery.line_prices);
        const QStringList discounts = SplitLines(delivery.line_discounts);
        const QStringList quantities = SplitLines(order.line_quantities);
        const QStringList attributes = SplitLines(order.attributes);
        for (qsizetype j = 0; j < names.size(); ++j) {
            // Indexed by the running row count, not by j, so pictures line up across all orders; a
            // short or absent list gives empty bytes and a null BLOB.
            const QByteArray picture = pictures.value(rows.size());
            QVariantList values = {order.order_number};
            // These must be exactly the eight 收件人 columns, in the INSERT's order.
            values += to.Values();
            // The value(j) lookups pad with empty text when an order has fewer prices, discounts,
            // quantities or attributes than names.
            values += QVariantList{
                order.buyer,
                order.custom1,
                order.custom2,
                order.custom3,
                names[j],
                short_name_of ? short_name_of(names[j]) : QString(),
                prices.value(j),
                discounts.value(j),
                quantities.value(j),
                delivery.freight,
                delivery.goods_total,
                order.message,
                order.memo,
                order.buyer_phone,
                order.buyer_mobile,
                picture.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(picture),
                SalesAttribute(attributes.value(j))};
            rows.append(std::move(values));
        }
    }
    // The delete and all inserts share one transaction; the && chain stops at the first failure,
    // so Commit runs only after every insert succeeded.
    OrderStore::Transaction transaction(store);
    return transaction.Active() && ClearDeliveryList(store) && store.ExecuteEach(kInsert, rows) &&
           transaction.Commit();
}

bool ClearDeliveryList(OrderStore& store) {
    return store.Execute(QStringLiteral("DELETE FROM [打印列表]"));
}

// A semicolon-separated field list for the report group: in merge mode, orders with the same buyer
// and identical address fields share one note.
QString DeliveryGrouping(bool merge) {
    return merge ? QStringLiteral(
                       "买家会员名;收件人姓名;收件人手机;收件人电话;收件人省;收件人市;收件人区县;"
                       "收件人地址;收件人邮编")
                 : QStringLiteral("订单号");
}

DeliveryNoteSettings DeliveryNoteSettings::Load(const RunDirectory& run_dir, const QString& user) {
    const UserSettings own(run_dir, user);
    DeliveryNoteSettings settings;
    settings.printer = own.DeliveryNotePrinter();
    settings.merge = own.MergeDeliveryNotes();
    settings.pictures = own.DeliveryNotePictures();
    return settings;
}

// Reloads before setting, so a save writes only this one value over what is stored.
bool DeliveryNoteSettings::SavePrinter(const RunDirectory& run_dir, const QString& user) const {
    UserSettings own(run_dir, user);
    own.SetDeliveryNotePrinter(printer);
    return own.Save();
}

bool DeliveryNoteSettings::SaveMerge(const RunDirectory& run_dir, const QString& user) const {
    UserSettings own(run_dir, user);
    own.SetMergeDeliveryNotes(merge);
    return own.Save();
}

bool DeliveryNoteSettings::SavePictures(const RunDirectory& run_dir, const QString& user) const {
    UserSettings own(run_dir, user);
    own.SetDeliveryNotePictures(pictures);
    return own.Save();
}

}  // namespace oa
