#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVarLengthArray>

namespace oa {

// The text strictly between the first left marker and the first right marker after it; empty when
// either marker is missing.
QString TextBetween(const QString& source, const QString& left, const QString& right);

using Replacement = QPair<QString, QString>;
// Applies each (from, to) pair in turn to the result of the previous one; an empty "from" changes nothing.
QString ReplaceEach(QString text, const QList<Replacement>& pairs, Qt::CaseSensitivity sensitivity);

// Every UTF-8 byte as "%" + two upper-case hex digits, letters and digits included.
QString PercentEncode(const QString& text);

// Removes leading and trailing white space, the ideographic space U+3000 included.
QString TrimBlanks(const QString& text);

// The text without invisible format characters (bidi overrides and isolates U+202A–U+202E, U+2066–U+2069,
// zero-width characters): a buyer's U+202E must not turn a printed or shown line around.
QString WithoutFormatControls(QString text);

// The short texts of an order (a receiver, a product list) are searched and split thousands of times in a
// bulk job; Qt's general string search costs more to set up than these texts take to scan, so the helpers
// below look for the needle's first character and compare the rest.

// The first needle in text at or after from, or -1 (an empty needle is found at from).
qsizetype IndexOfShort(QStringView text, QStringView needle, qsizetype from = 0);
// Removes every needle from text in place, left to right without overlaps, as QString::remove does.
void RemoveAll(QString& text, QStringView needle);

// The parts of text between separators (empty ones kept, so an empty text is one empty part), as views into
// it, held on the stack when there are few.
using TextParts = QVarLengthArray<QStringView, 8>;
TextParts SplitParts(QStringView text, QChar separator);
TextParts SplitParts(QStringView text, QStringView separator);

}  // namespace oa
