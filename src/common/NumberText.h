#pragma once

#include <QString>

namespace oa {

// A decimal number in the general format with precision 13: at most 13 significant digits, no trailing
// zeros and no trailing decimal point (12.50 -> "12.5", 10.00 -> "10").
QString NumberText(double value);

}  // namespace oa
