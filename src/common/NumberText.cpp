#include "common/NumberText.h"

#include <algorithm>
#include <limits>

namespace oa {

QString NumberText(double value) {
    if (value == 0.0) return QStringLiteral("0");  // also folds -0
    return QString::number(value, 'g', 13);
}

double LeadingNumber(const QString& text) {
    QString number;
    for (QChar c : text.trimmed()) {
        if (!c.isDigit() && c != QLatin1Char('.') && !(number.isEmpty() && c == QLatin1Char('-'))) break;
        number.append(c);
    }
    return number.toDouble();
}

qint64 SaturatingAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 WholeNumber(QStringView text) {
    const QStringView digits = text.trimmed();
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    // Eighteen digits cannot overflow.
    if (digits.isEmpty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), digit))
        return digits.toLongLong();
    qint64 value = 0;
    for (QChar c : digits) value = value * 10 + (c.unicode() - '0');
    return value;
}

}  // namespace oa
