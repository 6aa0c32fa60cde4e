/*
 * Rebuilds the 订单商品 line rows of orders from the joined line columns of their 订单详表 rows.
 * WriteChunk handles at most kChunk orders: it reads their joined columns, splits them with
 * SplitOrderLines, deletes the chunk's old line rows and inserts one row per line, each with its
 * amount from LineAmountFen. WriteOrderLines relies on the caller's transaction, while
 * FillMissingOrderLines finds the orders paid in a range that have no line rows and commits each
 * chunk in its own transaction.
 */
#include "orders/OrderLineRows.h"

#include <cmath>

#include "common/NumberText.h"
#include "orders/OrderEdits.h"
#include "store/OrderStore.h"
#include "store/SqlText.h"

namespace oa {
namespace {

// IN lists stay well below both engines' limits on bound values.
constexpr qsizetype kChunk = 400;

// Yuan text to whole fen, rounded to the nearest: "3.07" gives 307. Text that is not a number, and
// magnitudes of 1e15 or more, give 0, so the product by 100 always fits in qint64.
qint64 Fen(const QString& yuan) {
    const double value = yuan.trimmed().toDouble();
    return std::isfinite(value) && std::fabs(value) < 1e15 ? std::llround(value * 100) : 0;
}

// The same IN text and bound values serve the SELECT and the DELETE, so both touch exactly the
// chunk's orders.
bool WriteChunk(OrderStore& store, const QStringList& numbers) {
    QVariantList values(numbers.cbegin(), numbers.cend());
    const QString in = QStringLiteral(" IN (") + Placeholders(numbers.size()) + QLatin1Char(')');
    RecordCursor rows = store.Query(
        QStringLiteral(
            "SELECT 订单号, 宝贝名称, 宝贝属性, 子单价, 子数量, 子优惠 FROM [订单详表] WHERE 订单号") +
            in,
        values);
    if (!rows.Ok()) return false;
    QList<QVariantList> lines;
    while (rows.Next()) {
        const QString number = rows.Text(QStringLiteral("订单号"));
        const QList<OrderLine> split =
            SplitOrderLines(rows.Text(QStringLiteral("宝贝名称")), rows.Text(QStringLiteral("子单价")),
                            rows.Text(QStringLiteral("子数量")), rows.Text(QStringLiteral("子优惠")),
                            rows.Text(QStringLiteral("宝贝属性")), QString(), nullptr);
        // An order without lines still gets one empty row, so it is not looked for again.
        if (split.isEmpty()) lines.append({number, 0, QString(), QString(), 0, 0});
        // The line's position is its 行 value; a quantity that is not a whole number, such as
        // "2.5", is stored as 0 pieces.
        for (qsizetype i = 0; i < split.size(); ++i) {
            const OrderLine& line = split[i];
            lines.append({number, i, line.name, line.attribute, line.quantity.trimmed().toLongLong(),
                          LineAmountFen(line.price, line.quantity, line.discount)});
        }
    }
    // The read is finished before the writes start on the same store.
    rows.Close();
    // The INSERT runs only when the DELETE succeeded. A chunk's order number with no 订单详表 row
    // loses its line rows and gets none back.
    return store.Execute(QStringLiteral("DELETE FROM [订单商品] WHERE 订单号") + in, values) &&
           store.ExecuteEach(
               QStringLiteral("INSERT OR REPLACE INTO [订单商品] (订单号, 行, 宝贝名称, 宝贝属性, "
                              "数量, 金额分) VALUES (?, ?, ?, ?, ?, ?)"),
               lines);
}

}  // namespace

// Worked through: price "19.90", quantity "3", discount "5" gives 1990 × 3 = 5970, less 500 =
// 5470. On an overflowing product the gross sticks at the qint64 limit of the product's sign;
// negating the discount cannot overflow, because Fen stays below 1e17.
qint64 LineAmountFen(const QString& price, const QString& quantity, const QString& discount) {
    const qint64 pieces = quantity.trimmed().toLongLong();
    qint64 gross = 0;
    if (__builtin_mul_overflow(Fen(price), pieces, &gross))
        gross = (Fen(price) < 0) != (pieces < 0) ? std::numeric_limits<qint64>::min()
                                                 : std::numeric_limits<qint64>::max();
    return SaturatingAdd(gross, -Fen(discount));
}

bool WriteOrderLines(OrderStore& store, const QStringList& order_numbers) {
    // Stops at the first failing chunk; the chunks before it stay written unless the caller's
    // transaction rolls back.
    for (qsizetype at = 0; at < order_numbers.size(); at += kChunk)
        if (!WriteChunk(store, order_numbers.mid(at, kChunk))) return false;
    return true;
}

bool FillMissingOrderLines(OrderStore& store, const QString& from, const QString& to, QString* error) {
    // 付款时间 is compared as text, from inclusive and to exclusive.
    RecordCursor missing = store.Query(
        QStringLiteral(
            "SELECT d.订单号 FROM [订单详表] d WHERE d.付款时间 >= ? AND d.付款时间 < ? AND NOT EXISTS "
            "(SELECT 1 FROM [订单商品] l WHERE l.订单号 = d.订单号)"),
        {from, to});
    QStringList numbers;
    while (missing.Next()) numbers.append(missing.Text(QStringLiteral("订单号")));
    // Checked after the loop, so a read that fails partway also reports its error.
    if (!missing.Ok()) {
        if (error) *error = missing.Error();
        return false;
    }
    if (numbers.isEmpty()) return true;
    // Each chunk commits on its own; a failure leaves the earlier chunks committed and reports
    // store.LastError().
    for (qsizetype at = 0; at < numbers.size(); at += kChunk) {
        OrderStore::Transaction transaction(store);
        if (!transaction.Active() || !WriteChunk(store, numbers.mid(at, kChunk)) || !transaction.Commit()) {
            if (error) *error = store.LastError();
            return false;
        }
    }
    return true;
}

}  // namespace oa
