#include "common/DateTimeText.h"

#include <QRegularExpression>

namespace oa {

QString DateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateText(const QDateTime& time) {
    return DateText(time.date());
}

QString DateTimeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime ReadDateTimeText(const QString& text) {
    QDateTime time = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        time = QDateTime(QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return time;
}

QString ChineseDateTimeText(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    QString text = QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0) return text;
    text += QStringLiteral("%1时").arg(t.hour());
    if (t.minute() == 0 && t.second() == 0) return text;
    text += QStringLiteral("%1分").arg(t.minute());
    if (t.second() == 0) return text;
    return text + QStringLiteral("%1秒").arg(t.second());
}

QDateTime LongPast() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDateTime ReadChineseDateTimeText(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日(?:(\\d{1,2})时(?:(\\d{1,2})分(?:(\\d{1,2})秒)?)?)?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch()) {
        const QDateTime plain = ReadDateTimeText(trimmed);
        return plain.isValid() ? plain : LongPast();
    }
    auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid()) return LongPast();
    return QDateTime(date, time);
}

}  // namespace oa
