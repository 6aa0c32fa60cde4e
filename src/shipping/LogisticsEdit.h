#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace oa {

// The distinct merge keys, in order of first appearance.
QStringList DistinctKeys(const QStringList& merge_keys);

// The number each order gets from the number list: entry i one by one, or in merge mode the entry of its
// key's position among the distinct keys. No number for any order when the list is empty.
QList<std::optional<QString>> AssignedNumbers(const QStringList& merge_keys, const QStringList& numbers,
                                              bool merge);

// "当前值" / "修改后": carrier + "(" + number + ")".
QString CarrierAndNumber(const QString& carrier, const QString& number);

}  // namespace oa
