#include "orders/OrderLineText.h"

namespace oa {
namespace {

constexpr QChar kJoiner(0x2060);

}  // namespace

QString EscapeLine(const QString& line) {
    QString escaped;
    for (qsizetype i = 0; i < line.size(); ++i) {
        escaped += line[i];
        // A plus with a blank before it and a blank or the line's end after it could be read as the joint.
        if (line[i] == QLatin1Char('+') && i > 0 && line[i - 1] == QLatin1Char(' ') &&
            (i + 1 == line.size() || line[i + 1] == QLatin1Char(' ')))
            escaped += kJoiner;
    }
    return escaped;
}

QString UnescapeLine(QStringView part) {
    QString line = part.toString();
    for (qsizetype i = line.indexOf(kJoiner); i >= 0; i = line.indexOf(kJoiner, i)) {
        if (i > 0 && line[i - 1] == QLatin1Char('+'))
            line.remove(i, 1);
        else
            ++i;
    }
    return line;
}

QStringList SplitLines(const QString& joined) {
    QStringList lines = joined.split(kLineJoint);
    if (joined.contains(kJoiner))
        for (QString& line : lines) line = UnescapeLine(line);
    return lines;
}

}  // namespace oa
