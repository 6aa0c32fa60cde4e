#include "common/NumberText.h"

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

}  // namespace oa
