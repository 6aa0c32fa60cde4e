#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "market/MarketOrder.h"
#include "platform/Json.h"

namespace oa {

// 1688's order lists come 20 to a page; a total needs this many pages, never more than kMaxOrderPages
// whatever total an answer claims.
inline constexpr int kOrderPageSize = 20;
inline constexpr int kMaxOrderPages = 5000;
int OrderPageCount(qint64 total);
// The records of a list page that can be stored: those whose id is a positive whole number. Another record
// could only share a row with another such record, so it is refused and counted.
QList<JsonNode> UsableRecords(const JsonNode& records, int* refused);
// The order ids of the records, in page order.
QStringList OrderNumbers(const QList<JsonNode>& records);

// The program's status for a 1688 order or line state, and 1688's for the program's.
QString ProgramStatus(const QString& code);
QString AlibabaStatusCode(const QString& status);

// Reads the detail answer as JSON, so a "|" or a quote inside a message cannot shift the fields.
// Line breaks (real or escaped) in texts become single spaces.
OrderDetail ParseOrderDetail(const QString& answer, const QString& seller_member_id);

// One list record with its detail folded into one row.
FoldedOrder FoldOrder(const JsonNode& order, const OrderDetail& detail, FoldMode mode);

}  // namespace oa
