#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringTokenizer>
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

// The parts of text between separators (empty ones kept), as views into it, held on the stack when there
// are few: for the short joined fields split once per order in a bulk job.
using TextParts = QVarLengthArray<QStringView, 8>;
template <typename Separator>
TextParts SplitParts(QStringView text, Separator separator) {
    TextParts parts;
    for (QStringView part : text.tokenize(separator)) parts.append(part);
    return parts;
}

}  // namespace oa
