#include "orders/OrderColumns.h"

namespace oa {

const OrderColumnInfo& OrderColumnAt(int column) {
    static const QList<OrderColumnInfo> columns = {
        {QStringLiteral("宝贝名称"), 360, false},
        {QStringLiteral("快递单打印状态"), 170, false},  // wide enough for "已打印 2013-12-01 10:00:00"
        {QStringLiteral("发货单打印状态"), 170, false},
        {QStringLiteral("买家会员名"), 80, false},
        {QStringLiteral("收货人信息"), 320, false},
        {QStringLiteral("付款时间"), 160, false, 2},
        {QStringLiteral("卖家发货时间"), 160, false, 2},
        {QStringLiteral("数量"), 50, false, 3},
        {QStringLiteral("交易笔数"), 50, false, 3},
        {QStringLiteral("商品总价"), 80, false, 4},
        {QStringLiteral("邮费"), 50, false, 4},
        {QStringLiteral("交易类型"), 0, false},
        {QStringLiteral("发货方式"), 0, false},
        {QStringLiteral("物流公司"), 80, false},
        {QStringLiteral("运单号"), 160, false},
        {QStringLiteral("买家留言"), 200, false},
        {QStringLiteral("卖家备注"), 200, false},
        {QStringLiteral("订单号"), 160, false},
        {QStringLiteral("子订单号"), 0, false},
        {QStringLiteral("子价格"), 0, false},
        {QStringLiteral("子数量"), 0, false},
        {QStringLiteral("子优惠"), 0, false},
        {QStringLiteral("卖家自定义1"), 200, false},
        {QStringLiteral("卖家自定义2"), 200, false},
        {QStringLiteral("卖家自定义3"), 200, false},
        {QStringLiteral("销售属性"), 0, false},
        {QStringLiteral("买家电话"), 0, false},
        {QStringLiteral("买家手机"), 0, false},
        {QStringLiteral("买家支付宝"), 0, false},
        {QStringLiteral("宝贝图片"), 0, false},
        {QStringLiteral("宝贝链接地址"), 0, false},
        {QStringLiteral("二级货号"), 0, false},
        {QStringLiteral("ID"), 0, false},
        {QStringLiteral("配货人"), 60, true},
        {QStringLiteral("核单人"), 60, true},
    };
    return columns.at(qBound(0, column, static_cast<int>(columns.size()) - 1));
}

}  // namespace oa
