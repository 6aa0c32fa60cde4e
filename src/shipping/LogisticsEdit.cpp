#include "shipping/LogisticsEdit.h"

#include "store/OrderStore.h"

namespace oa {

QStringList DistinctKeys(const QStringList& merge_keys) {
    QStringList keys;
    for (const QString& key : merge_keys) {
        if (!keys.contains(key)) keys.append(key);
    }
    return keys;
}

QList<std::optional<QString>> AssignedNumbers(const QStringList& merge_keys, const QStringList& numbers,
                                              bool merge) {
    QList<std::optional<QString>> assigned;
    const QStringList keys = DistinctKeys(merge_keys);
    for (qsizetype i = 0; i < merge_keys.size(); ++i) {
        if (numbers.isEmpty()) {
            assigned.append(std::nullopt);
            continue;
        }
        const qsizetype k = merge ? keys.indexOf(merge_keys[i]) : i;
        assigned.append(numbers.value(k));
    }
    return assigned;
}

QString CarrierAndNumber(const QString& carrier, const QString& number) {
    return carrier + QLatin1Char('(') + number + QLatin1Char(')');
}

bool SaveLogistics(OrderStore& store, qint64 id, const QString& flag, const QString& carrier,
                   const std::optional<QString>& number) {
    if (number) {
        return store.Execute(
            QStringLiteral("UPDATE [订单详表] SET 快递单打印状态=?, 物流公司=?, 运单号=? WHERE ID=?"),
            {flag, carrier, *number, id});
    }
    return store.Execute(QStringLiteral("UPDATE [订单详表] SET 快递单打印状态=?, 物流公司=? WHERE ID=?"),
                         {flag, carrier, id});
}

}  // namespace oa
