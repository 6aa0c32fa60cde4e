#pragma once

#include <QList>
#include <QString>

namespace oa {

// Widths of the first order list's columns, kept in section "订单显示" of the global settings file
// under "列0", "列1", …. A stored 0 or a text that is not a number reads as 0, which means "not applied".
QList<int> ReadColumnWidths(const QString& settings_ini, int column_count);
bool SaveColumnWidths(const QString& settings_ini, const QList<int>& widths);

}  // namespace oa
