#pragma once

#include <QString>
#include <QStringList>

namespace oa {

class OrderStore;

// 订单商品: every order's lines as rows, so the store sums sales per product. An order row keeps its lines
// joined in text (宝贝名称 " + " …); these rows are derived from it and written again whenever the lines
// change (a download, a quantity edit).

// A line's amount in fen: price × pieces less the line's discount, the texts in yuan as stored.
qint64 LineAmountFen(const QString& price, const QString& quantity, const QString& discount);

// The line rows of the named orders written again from their stored order rows, replacing what was there.
// Runs inside the caller's transaction, so the order and its lines change together.
bool WriteOrderLines(OrderStore& store, const QStringList& order_numbers);

// Orders paid from `from` up to before `to` ("yyyy-MM-dd HH:mm:ss") that have no line rows yet get them: an
// order stored by an older version, copied in, or written by a station running one. False with the store's
// error.
bool FillMissingOrderLines(OrderStore& store, const QString& from, const QString& to, QString* error);

}  // namespace oa
