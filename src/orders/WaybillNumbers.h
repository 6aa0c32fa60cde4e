#pragma once

#include <QString>
#include <QStringList>

namespace oa {

// WaybillIncrement: the waybill number advanced by step. The digits of the text, read as one number
// without leading zeros, plus the step, take the place of their first occurrence ("ZT000999" + 1 is
// "ZT1000", "99" + 2 is "101"). A text without digits, or whose digits are not one unbroken run
// ("SF12A34"), stays as it is. The sum is exact at any length: a 20-digit number advances by its last digit
// like a short one.
QString WaybillIncrement(const QString& waybill, int step);

// WaybillNumbers: count numbers from start (trimmed), each the previous advanced by step; none for an
// empty start.
QStringList WaybillNumbers(const QString& start, int step, int count);
// The numbers as the preview box shows them, each followed by a line break.
QString NumberPreviewText(const QStringList& numbers);

}  // namespace oa
