#pragma once

#include <QDateTime>
#include <QString>

namespace oa {

// YYYY-MM-DD.
QString DateText(const QDateTime& time);
QString DateText(const QDate& date);
// YYYY-MM-DD HH:MM:SS, 24-hour clock.
QString DateTimeText(const QDateTime& time);
// The store's own date-time text (the same form as DateTimeText); empty or unreadable reads invalid.
QDateTime ReadDateTimeText(const QString& text);

// 2013年5月1日9时5分30秒: no leading zeros; zero seconds are left out, zero minutes and seconds too,
// and the whole time part at midnight.
QString ChineseDateTimeText(const QDateTime& time);
// Reads ChineseDateTimeText (and DateTimeText) back. An empty or unreadable text reads as LongPast(),
// so that anything timed by it looks expired.
QDateTime ReadChineseDateTimeText(const QString& text);
QDateTime LongPast();

}  // namespace oa
