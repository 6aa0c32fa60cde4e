#pragma once

// The orders the list and search benchmarks store: a shop's mix of statuses, two-line orders, 750
// two-character receiver names (a name finds a few hundred orders), paid over spread_days before now.
#include <QDateTime>
#include <QStringList>
#include <QVariantList>

#include "store/OrderStore.h"

namespace bench {

inline const QStringList& OrderRowColumns() {
    static const QStringList columns = {
        QStringLiteral("订单号"),         QStringLiteral("订单状态"),       QStringLiteral("付款时间"),
        QStringLiteral("宝贝名称"),       QStringLiteral("宝贝属性"),       QStringLiteral("子单价"),
        QStringLiteral("子数量"),         QStringLiteral("子订单号"),       QStringLiteral("数量"),
        QStringLiteral("交易笔数"),       QStringLiteral("商品总价"),       QStringLiteral("邮费"),
        QStringLiteral("买家会员名"),     QStringLiteral("收货人信息"),     QStringLiteral("买家留言"),
        QStringLiteral("快递单打印状态"), QStringLiteral("发货单打印状态"), QStringLiteral("运单号")};
    return columns;
}

inline QVariantList OrderRow(int i, int orders, int spread_days, const QDateTime& now) {
    static const QString surnames =
        QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张孔曹严华金魏");
    static const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玲");
    static const QStringList statuses = {QStringLiteral("waitsellersend"), QStringLiteral("waitbuyerreceive"),
                                         QStringLiteral("success"), QStringLiteral("waitselleragree"),
                                         QStringLiteral("cancel")};
    const QString n = QString::number(i);
    return {QString(QStringLiteral("23010000") + n),
            statuses[i % statuses.size()],
            now.addSecs(-(static_cast<qint64>(i) * spread_days * 86400) / orders - 60),
            QString(QStringLiteral("A12") + n.right(2) +
                    QStringLiteral(" 韩版宽松圆领毛衣女 + B2210 高腰阔腿牛仔裤")),
            QStringLiteral("米白| + M|"),
            QStringLiteral("58 + 69"),
            QStringLiteral("1 + 2"),
            QString(n + QStringLiteral("1;") + n + QStringLiteral("2")),
            3,
            2,
            196.0,
            8.0,
            QString(QStringLiteral("buyer") + n),
            QString(surnames.at(i % surnames.size()) + given.at((i / surnames.size()) % given.size()) +
                    QStringLiteral(", 138") + n + QStringLiteral(", , 浙江省 杭州市 西湖区 文三路") + n +
                    QStringLiteral("号(310012)")),
            i % 7 == 0 ? QStringLiteral("请尽快发货，谢谢！") : QString(),
            QStringLiteral("未打印"),
            QStringLiteral("未打印"),
            QString(QStringLiteral("YT9") + n)};
}

// Stores orders first to first + count - 1 of orders, one transaction per few thousand.
inline bool StoreOrderRows(oa::OrderStore& store, int first, int count, int orders, int spread_days,
                           const QDateTime& now) {
    QStringList marks;
    for (qsizetype c = 0; c < OrderRowColumns().size(); ++c) marks.append(QStringLiteral("?"));
    const QString insert = QStringLiteral("INSERT INTO 订单详表 (") +
                           OrderRowColumns().join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                           marks.join(QLatin1Char(',')) + QLatin1Char(')');
    for (int start = first; start < first + count; start += 5000) {
        QList<QVariantList> rows;
        for (int i = start; i < std::min(first + count, start + 5000); ++i)
            rows.append(OrderRow(i, orders, spread_days, now));
        oa::OrderStore::Transaction transaction(store);
        if (!store.ExecuteEach(insert, rows) || !transaction.Commit()) return false;
    }
    return true;
}

}  // namespace bench
