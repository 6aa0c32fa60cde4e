#include "orders/WaybillNumbers.h"

namespace oa {
namespace {

// A decimal digit text plus a small whole number, both without sign limits; leading zeros go.
QString AddToDigits(QString digits, int step) {
    while (digits.size() > 1 && digits.front() == QLatin1Char('0')) digits.remove(0, 1);
    QString result;
    int carry = step;
    for (qsizetype i = digits.size() - 1; i >= 0 || carry != 0; --i) {
        int value = carry + (i >= 0 ? digits[i].digitValue() : 0);
        carry = 0;
        while (value >= 10) {
            value -= 10;
            ++carry;
        }
        while (value < 0) {
            value += 10;
            --carry;
        }
        result.prepend(QChar(u'0' + value));
        if (i < 0 && carry < 0) return QStringLiteral("0");  // below zero: nothing sensible to print
    }
    while (result.size() > 1 && result.front() == QLatin1Char('0')) result.remove(0, 1);
    return result;
}

}  // namespace

QString WaybillIncrement(const QString& waybill, int step) {
    QString digits;
    for (const QChar c : waybill) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    if (digits.isEmpty()) return waybill;
    const qsizetype at = waybill.indexOf(digits);
    if (at < 0) return waybill;
    QString advanced = waybill;
    return advanced.replace(at, digits.size(), AddToDigits(digits, step));
}

QStringList WaybillNumbers(const QString& start, int step, int count) {
    QStringList numbers;
    const QString first = start.trimmed();
    if (first.isEmpty()) return numbers;
    for (int k = 0; k < count; ++k) numbers.append(k == 0 ? first : WaybillIncrement(numbers.back(), step));
    return numbers;
}

QString NumberPreviewText(const QStringList& numbers) {
    QString text;
    for (const QString& number : numbers) text += number + QStringLiteral("\r\n");
    return text;
}

}  // namespace oa
