#pragma once

#include <QString>
#include <QtGlobal>

namespace oa {

// A decimal number in the general format with precision 13: at most 13 significant digits, no trailing
// zeros and no trailing decimal point (12.50 -> "12.5", 10.00 -> "10").
QString NumberText(double value);

// The leading number of a text ("5毫米" is 5, "-1.5" is -1.5), 0 when it starts with none: how the forms read
// the numbers typed into them.
double LeadingNumber(const QString& text);

// a + b, held at the largest or smallest 64-bit value instead of overflowing: quantities from outside may
// be anything.
qint64 SaturatingAdd(qint64 a, qint64 b);

// The text as a whole number, blanks at its ends allowed, 0 when it is none: QString::toLongLong's reading,
// with plain digits read directly (a list build reads one per product line).
qint64 WholeNumber(QStringView text);

}  // namespace oa
