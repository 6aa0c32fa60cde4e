#pragma once

#include <QString>

namespace oa {

// A text between apostrophes in SQL shown to the user: every apostrophe doubled. Statements never use
// it to carry values; values are always bound parameters.
QString SqlQuote(const QString& text);

// A table or column name between double quotes, for names the program itself supplies.
QString QuoteIdentifier(const QString& name);

// "?,?,?": the marks of count bound values, for "IN (...)" and "VALUES (...)".
QString Placeholders(qsizetype count);

// "%text%" for LIKE ? ESCAPE '\': backslashes, percent signs and underscores in the text match themselves.
QString ContainsPattern(const QString& text);

}  // namespace oa
