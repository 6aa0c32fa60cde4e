#include "sync/OrderPageStore.h"

#include "orders/OrderEdits.h"
#include "orders/OrderLineRows.h"
#include "orders/OrderStatus.h"
#include "store/OrderStore.h"
#include "store/Schema.h"

namespace oa {
namespace {

// The receiver fields are stored only when the platform gave them.
QVariant Given(const QString& value) {
    return value == QLatin1String("0") ? QVariant(QString()) : QVariant(value);
}

// Columns the platform owns are refreshed; those the user may have set are not named here, so they stay.
// A local status survives too, and a detail that was not read leaves status, message, memo and phones; an
// answer without remarks leaves the memo.
const QString kUpsert = QStringLiteral(
    "INSERT INTO [订单详表] (订单号, 子订单号, 订单状态, 宝贝名称, 宝贝属性, 宝贝图片, 子单价, 子数量, "
    "子优惠, 数量, "
    "交易笔数, 商品总价, 邮费, 付款时间, 买家会员名, 收货人信息, 收货人姓名, 收货人手机, 收货人电话, "
    "收货人地址, 收货人邮编, "
    "买家留言, 卖家备注, 买家手机, 买家电话, 快递单打印状态, 发货单打印状态, 平台, 店铺) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(平台, 店铺, 订单号) DO UPDATE SET "
    "子订单号=excluded.子订单号, 宝贝名称=excluded.宝贝名称, 宝贝属性=excluded.宝贝属性, "
    "宝贝图片=excluded.宝贝图片, "
    "子单价=excluded.子单价, 子优惠=excluded.子优惠, 交易笔数=excluded.交易笔数, 商品总价=excluded.商品总价, "
    "邮费=excluded.邮费, 付款时间=excluded.付款时间, 买家会员名=excluded.买家会员名, "
    "收货人姓名=CASE WHEN ? THEN excluded.收货人姓名 ELSE 收货人姓名 END, "
    "收货人手机=CASE WHEN ? THEN excluded.收货人手机 ELSE 收货人手机 END, "
    "收货人电话=CASE WHEN ? THEN excluded.收货人电话 ELSE 收货人电话 END, "
    "收货人地址=CASE WHEN ? THEN excluded.收货人地址 ELSE 收货人地址 END, "
    "收货人邮编=CASE WHEN ? THEN excluded.收货人邮编 ELSE 收货人邮编 END, "
    "订单状态=CASE WHEN ? = 0 OR 订单状态 IN (?, ?) THEN 订单状态 ELSE excluded.订单状态 "
    "END, "
    "买家留言=CASE WHEN ? = 0 THEN 买家留言 ELSE excluded.买家留言 END, "
    "卖家备注=CASE WHEN ? = 0 THEN 卖家备注 ELSE excluded.卖家备注 END, "
    "买家手机=CASE WHEN ? = 0 THEN 买家手机 ELSE excluded.买家手机 END, "
    "买家电话=CASE WHEN ? = 0 THEN 买家电话 ELSE excluded.买家电话 END");

}  // namespace

bool StoreOrderPage(OrderStore& store, const QList<FoldedOrder>& orders, const QString& fallback_status,
                    bool write_receiver, QStringList* refused, const QString& marketplace,
                    const QString& shop) {
    OrderStore::Transaction transaction(store);
    if (!transaction.Active()) return false;
    const qsizetype before = refused ? refused->size() : 0;
    QStringList stored;
    for (const FoldedOrder& order : orders) {
        const bool fetched = order.detail.Fetched();
        const QVariantList values = {order.order_number,
                                     order.line_ids,
                                     fetched ? order.detail.status : fallback_status,
                                     order.titles,
                                     order.attributes,
                                     order.pictures,
                                     order.prices,
                                     order.quantities,
                                     order.discounts,
                                     order.quantity,
                                     order.line_count,
                                     order.total,
                                     order.freight,
                                     order.paid,
                                     order.buyer,
                                     order.receiver,
                                     write_receiver ? Given(order.receiver_name) : QVariant(),
                                     write_receiver ? Given(order.receiver_mobile) : QVariant(),
                                     write_receiver ? Given(order.receiver_phone) : QVariant(),
                                     write_receiver ? Given(order.receiver_area) : QVariant(),
                                     write_receiver ? Given(order.receiver_post) : QVariant(),
                                     order.detail.message,
                                     order.detail.memo,
                                     order.detail.buyer_mobile,
                                     order.detail.buyer_phone,
                                     kNotPrinted,
                                     kNotPrinted,
                                     marketplace,
                                     StoredShop(shop),
                                     write_receiver ? 1 : 0,
                                     write_receiver ? 1 : 0,
                                     write_receiver ? 1 : 0,
                                     write_receiver ? 1 : 0,
                                     write_receiver ? 1 : 0,
                                     fetched ? 1 : 0,
                                     kStatusHeldBack,
                                     kStatusPartlyShipped,
                                     fetched ? 1 : 0,
                                     fetched && order.detail.memo_known ? 1 : 0,
                                     fetched ? 1 : 0,
                                     fetched ? 1 : 0};
        // An order the store cannot hold is refused alone, named: the rest of the page is stored. A failure
        // the savepoint cannot undo (the connection gone) ends the page.
        if (!store.Execute(QStringLiteral("SAVEPOINT one_order"))) return false;
        if (!store.Execute(kUpsert, values)) {
            const QString why = store.LastError();
            if (!store.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT one_order"))) return false;
            if (!refused) return false;
            refused->append(order.order_number + QStringLiteral("（") + why + QStringLiteral("）"));
        } else {
            stored.append(order.order_number);
        }
        if (!store.Execute(QStringLiteral("RELEASE SAVEPOINT one_order"))) return false;
    }
    // The line rows follow the stored rows (an edited quantity kept there included).
    if (!WriteOrderLines(store, stored)) return false;
    // Not one order taken: the store itself cannot write (a full disk, a refusing server), not the orders.
    if (refused && !orders.isEmpty() && refused->size() - before == orders.size()) return false;
    return transaction.Commit();
}

void AddAutomaticShortName(OrderStore& store, const QString& title, const QString& short_name) {
    store.Execute(QStringLiteral("INSERT OR IGNORE INTO [宝贝档口对应表] (宝贝名称, 宝贝简称) VALUES (?, ?)"),
                  {title, short_name});
}

}  // namespace oa
