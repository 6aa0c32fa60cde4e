/*
 * Works out which number each order gets, so that orders sharing a merge key share one number, and
 * formats a carrier together with its number.
 */
#include "shipping/LogisticsEdit.h"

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
        // With merge, keys ["a","b","a"] take numbers 0, 1, 0; without it, order i takes number i.
        // An index past the list gives an empty string rather than nullopt.
        const qsizetype k = merge ? keys.indexOf(merge_keys[i]) : i;
        assigned.append(numbers.value(k));
    }
    return assigned;
}

QString CarrierAndNumber(const QString& carrier, const QString& number) {
    // Nothing to show in brackets, no brackets: "()" for an order without carrier or number says nothing.
    if (number.isEmpty() || carrier.isEmpty()) return carrier + number;
    return carrier + QLatin1Char('(') + number + QLatin1Char(')');
}

}  // namespace oa
