#pragma once

// Orders written straight into a store, the way a download would leave them.
#include <QDateTime>

#include "store/OrderStore.h"

inline bool AddOrder(oa::OrderStore& store, const QString& number, const QString& status,
                     const QDateTime& paid, oa::ColumnValues extra = {}) {
    oa::ColumnValues values = {
        {QStringLiteral("订单号"), number},
        {QStringLiteral("订单状态"), status},
        {QStringLiteral("付款时间"), paid},
        {QStringLiteral("宝贝名称"), QString(QStringLiteral("商品") + number)},
        {QStringLiteral("买家会员名"), QString(QStringLiteral("buyer") + number)},
        {QStringLiteral("收货人信息"),
         QStringLiteral("张三, 13800000000, , 浙江省 杭州市 西湖区 文三路1号(310012)")},
        {QStringLiteral("快递单打印状态"), QStringLiteral("未打印")},
        {QStringLiteral("发货单打印状态"), QStringLiteral("未打印")},
        {QStringLiteral("数量"), 1},
        {QStringLiteral("商品总价"), 12.5}};
    for (const auto& pair : extra) {
        bool replaced = false;
        for (auto& value : values) {
            if (value.first == pair.first) {
                value.second = pair.second;
                replaced = true;
            }
        }
        if (!replaced) values.append(pair);
    }
    return store.Append(QStringLiteral("订单详表"), values);
}
