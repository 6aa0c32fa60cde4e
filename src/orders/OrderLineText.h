#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace oa {

// An order row keeps its lines joined in text columns (宝贝名称, 宝贝属性, 子单价, 子数量 …), " + " between
// them. A line's own " +" (a title such as "T恤 + 短裤 套装") is written with a word joiner (U+2060) after
// the plus, so the joined text splits back into exactly the lines it was made of; the joiner is invisible,
// and shown and printed texts drop it.
inline const QString kLineJoint = QStringLiteral(" + ");

// One line's text as it goes into a joined column.
QString EscapeLine(const QString& line);
// One part of a joined column as the line's own text.
QString UnescapeLine(QStringView part);
// A joined column's lines, each as its own text; an empty column is one empty line.
QStringList SplitLines(const QString& joined);

}  // namespace oa
