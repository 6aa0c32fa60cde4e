#pragma once

#include <QString>

#include "config/GlobalSettings.h"

namespace oa {

// StyleNumberRule: the first N GBK bytes of a product name, or the last N when position is "后". N larger
// than the name gives the whole name; N of 0 or less gives nothing. A cut that would split a character
// stops before that character, so no half character is ever stored.
QString StyleNumberRule(const QString& product_name, int n, const QString& position);

}  // namespace oa
