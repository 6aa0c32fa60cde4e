#include "orders/OrderColumns.h"

#include <QtGlobal>
#include <array>

namespace oa {
namespace {

using C = OrderColumn;

const QList<OrderColumnInfo>& Rows() {
    static const QList<OrderColumnInfo> rows = {
        {C::kProductName, QStringLiteral("宝贝名称"), QStringLiteral("宝贝名称"), 360},
        // Wide enough for "已打印 2013-12-01 10:00:00".
        {C::kWaybillPrintState, QStringLiteral("快递单打印状态"), QStringLiteral("快递单打印状态"), 170},
        {C::kDeliveryNotePrintState, QStringLiteral("发货单打印状态"), QStringLiteral("发货单打印状态"), 170},
        {C::kBuyer, QStringLiteral("买家会员名"), QStringLiteral("买家会员名"), 80},
        {C::kReceiver, QStringLiteral("收货人信息"), QStringLiteral("收货人信息"), 320},
        {C::kPaidTime, QStringLiteral("付款时间"), QStringLiteral("付款时间"), 160, false, 2},
        {C::kShippedTime, QStringLiteral("卖家发货时间"), QStringLiteral("卖家发货时间"), 160, false, 2},
        {C::kQuantity, QStringLiteral("数量"), QStringLiteral("数量"), 50, false, 3},
        {C::kLineCount, QStringLiteral("交易笔数"), QStringLiteral("交易笔数"), 50, false, 3},
        {C::kTotal, QStringLiteral("商品总价"), QStringLiteral("商品总价"), 80, false, 4},
        {C::kFreight, QStringLiteral("邮费"), QStringLiteral("邮费"), 50, false, 4},
        {C::kTradeType, QStringLiteral("交易类型"), QString(), 0},
        {C::kShippingMethod, QStringLiteral("发货方式"), QString(), 0},
        {C::kCarrier, QStringLiteral("物流公司"), QStringLiteral("物流公司"), 80},
        {C::kWaybillNumber, QStringLiteral("运单号"), QStringLiteral("运单号"), 160},
        {C::kBuyerMessage, QStringLiteral("买家留言"), QStringLiteral("买家留言"), 200},
        {C::kSellerMemo, QStringLiteral("卖家备注"), QStringLiteral("卖家备注"), 200},
        {C::kOrderNumber, QStringLiteral("订单号"), QStringLiteral("订单号"), 160},
        {C::kLineIds, QStringLiteral("子订单号"), QStringLiteral("子订单号"), 0},
        {C::kLinePrices, QStringLiteral("子价格"), QStringLiteral("子单价"), 0},
        {C::kLineQuantities, QStringLiteral("子数量"), QStringLiteral("子数量"), 0},
        {C::kLineDiscounts, QStringLiteral("子优惠"), QStringLiteral("子优惠"), 0},
        {C::kCustom1, QStringLiteral("卖家自定义1"), QStringLiteral("卖家自定义1"), 200},
        {C::kCustom2, QStringLiteral("卖家自定义2"), QStringLiteral("卖家自定义2"), 200},
        {C::kCustom3, QStringLiteral("卖家自定义3"), QStringLiteral("卖家自定义3"), 200},
        {C::kAttributes, QStringLiteral("销售属性"), QStringLiteral("宝贝属性"), 0},
        {C::kBuyerPhone, QStringLiteral("买家电话"), QStringLiteral("买家电话"), 0},
        {C::kBuyerMobile, QStringLiteral("买家手机"), QStringLiteral("买家手机"), 0},
        {C::kBuyerAlipay, QStringLiteral("买家支付宝"), QStringLiteral("买家支付宝"), 0},
        {C::kPictures, QStringLiteral("宝贝图片"), QStringLiteral("宝贝图片"), 0},
        {C::kProductLink, QStringLiteral("宝贝链接地址"), QStringLiteral("宝贝链接地址"), 0},
        {C::kSecondaryItemNumber, QStringLiteral("二级货号"), QStringLiteral("二级货号"), 0},
        {C::kId, QStringLiteral("ID"), QStringLiteral("ID"), 0},
        {C::kPicker, QStringLiteral("配货人"), QStringLiteral("配货人"), 60, true},
        {C::kChecker, QStringLiteral("核单人"), QStringLiteral("核单人"), 60, true},
        {C::kShop, QStringLiteral("店铺"), QStringLiteral("店铺"), 90},
    };
    return rows;
}

// The rows by column number; every column must be described exactly once.
const std::array<const OrderColumnInfo*, kListFieldCount>& ByColumn() {
    static const auto table = [] {
        std::array<const OrderColumnInfo*, kListFieldCount> by_column{};
        for (const OrderColumnInfo& row : Rows()) {
            const int column = Col(row.column);
            Q_ASSERT_X(!by_column[static_cast<size_t>(column)], "OrderColumnAt", "a column described twice");
            by_column[static_cast<size_t>(column)] = &row;
        }
        for (const OrderColumnInfo* row : by_column)
            Q_ASSERT_X(row, "OrderColumnAt", "a column not described");
        return by_column;
    }();
    return table;
}

}  // namespace

const OrderColumnInfo& OrderColumnAt(int column) {
    return *ByColumn()[static_cast<size_t>(qBound(0, column, kListFieldCount - 1))];
}

}  // namespace oa
