/*
 * Turns the paid orders of a date range into sales figures and exports them as workbook sheets.
 * ReadSalesFigures first has missing order lines filled. It then runs the two grouped queries
 * built here, the orders pass and the lines pass, and folds their rows into totals, one entry per
 * day, orders per province, the top products and pieces per supplier. Both queries end with
 * InRange's condition, so RangeValues must bind in that same order, after any placeholders earlier
 * in the statement. YuanText and SalesSummaryText format the result for display, and
 * ExportSalesFigures lays it out as six sheets.
 */
#include "stats/SalesStatistics.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "orders/OrderLineRows.h"
#include "orders/OrderStatus.h"
#include "printing/TableExport.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

// This format gives the same ten characters as SUBSTR(d.付款时间, 1, 10) in the orders pass, so the
// by_day lookup in ReadSalesFigures finds the grouped rows; it also builds the range bounds.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// The range's orders (of its shop, when it names one); every statement binds RangeValues in this order.
QString InRange(const SalesRange& range) {
    // Only a two-entry shop list narrows the query; an empty list, or one of any other size,
    // counts every shop. The bound is half-open: from the first day's 00:00:00 up to, but not
    // including, the day after the last.
    return range.shop.size() == 2
               ? QStringLiteral("d.付款时间 >= ? AND d.付款时间 < ? AND d.平台 = ? AND d.店铺 = ?")
               : QStringLiteral("d.付款时间 >= ? AND d.付款时间 < ?");
}

QVariantList RangeValues(const SalesRange& range) {
    QVariantList values = {range.FromText(), range.ToText()};
    if (range.shop.size() == 2) values += {range.shop[0], range.shop[1]};
    return values;
}

// One product per line name over the range's orders, pieces and amount summed.
QString ProductSums(const SalesRange& range) {
    // The join keeps only orders that have line rows, and lines with an empty 宝贝名称 are dropped, so
    // they count towards no product and no supplier.
    return QStringLiteral(
               "SELECT l.宝贝名称 AS 宝贝名称, SUM(l.数量) AS 件数, SUM(l.金额分) AS 金额分 FROM [订单详表] "
               "d "
               "JOIN [订单商品] l ON l.订单号 = d.订单号 WHERE ") +
           InRange(range) + QStringLiteral(" AND l.宝贝名称 <> '' GROUP BY l.宝贝名称");
}

// Sums come back as DECIMAL or DOUBLE from MariaDB and as integers from SQLite.
qint64 Whole(const RecordCursor& rows, const QString& column) {
    // Rounds through double to the nearest integer, so a DECIMAL sum of 1234.0 and an integer 1234
    // both give 1234.
    return std::llround(rows.Value(column).toDouble());
}

// The province of a receiver area "浙江省 杭州市 西湖区 …" is its first word; an area written without spaces
// is cut after its province's own word.
QString ProvinceOf(const QString& first_word) {
    // The endings are tried in order, and a cut happens only when text follows the ending.
    // "浙江省杭州市" finds 省 at 2 and gives "浙江省". "北京市朝阳区" has neither 自治区 nor 省 and is cut to "北京市".
    // "浙江省" alone, or an ending at position 0, keeps the whole word. A blank word becomes
    // kNoProvince.
    const QString word = first_word.trimmed();
    if (word.isEmpty()) return kNoProvince;
    for (const QString& end : {QStringLiteral("自治区"), QStringLiteral("省"), QStringLiteral("市")}) {
        const qsizetype at = word.indexOf(end);
        if (at > 0 && at + end.size() < word.size()) return word.left(at + end.size());
    }
    return word;
}

// Highest count first, with equal counts ordered by name, so the result does not depend on the
// hash's iteration order.
QList<SalesCount> Ranked(const QHash<QString, qint64>& counts) {
    QList<SalesCount> ranked;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) ranked.append({it.key(), it.value()});
    std::sort(ranked.begin(), ranked.end(), [](const SalesCount& a, const SalesCount& b) {
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    return ranked;
}

// True when the cursor ended on an error; the error is then copied to error when one is given.
bool Failed(RecordCursor& rows, QString* error) {
    if (rows.Ok()) return false;
    if (error) *error = rows.Error();
    return true;
}

// The best products by one sum, at most kTopProducts, ties by name.
QList<SalesProduct> Top(QList<SalesProduct> products, qint64 SalesProduct::*by) {
    // Takes the list by value, so the pieces ranking sorts a copy and the amount ranking can take
    // the list by move. partial_sort orders only the first kept entries, at most kTopProducts
    // (20), and resize drops the rest; with 5 products, all 5 stay, sorted.
    const auto better = [by](const SalesProduct& a, const SalesProduct& b) {
        return a.*by != b.*by ? a.*by > b.*by : a.name < b.name;
    };
    const qsizetype kept = std::min<qsizetype>(kTopProducts, products.size());
    std::partial_sort(products.begin(), products.begin() + kept, products.end(), better);
    products.resize(kept);
    return products;
}

// One pass over the range's orders: by day and by the receiver's first word.
QString OrdersPass(const SalesRange& range) {
    // The province column is the trimmed address up to its first space, or the whole address if it
    // has none; ProvinceOf shortens it further. Rows are grouped by day, that word, marketplace
    // and shop, so one day can bring several rows. Amounts are rounded to fen per order before
    // summing. The two refund statuses are bound before the range values because their
    // placeholders come first in the text.
    const QString word = QStringLiteral("TRIM(d.收货人地址)");
    return QStringLiteral(
               "SELECT SUBSTR(d.付款时间, 1, 10) AS 日期, CASE WHEN INSTR(%1, ' ') > 0 THEN SUBSTR(%1, 1, "
               "INSTR(%1, ' ') - 1) ELSE %1 END AS 省份, d.平台 AS 平台, d.店铺 AS 店铺, COUNT(*) AS 单数, "
               "SUM(d.数量) AS 件数, "
               "SUM(ROUND(d.商品总价 * 100)) AS 金额分, SUM(CASE WHEN d.订单状态 IN (?, ?) THEN 1 ELSE 0 "
               "END) AS 退款 FROM [订单详表] d WHERE ")
               .arg(word) +
           InRange(range) + QStringLiteral(" GROUP BY 日期, 省份, 平台, 店铺");
}

// One pass over their lines: every product with its short name and supplier.
QString LinesPass(const SalesRange& range) {
    // Sums each product first and only then joins the short-name and supplier table; the join is a
    // left join, so products without an entry still count, with an empty short name and supplier.
    return QStringLiteral(
               "SELECT g.宝贝名称 AS 宝贝名称, IFNULL(p.宝贝简称, '') AS 宝贝简称, IFNULL(p.供货商, '') AS "
               "供货商, g.件数 AS 件数, g.金额分 AS 金额分 FROM (") +
           ProductSums(range) + QStringLiteral(") g LEFT JOIN [宝贝档口对应表] p ON p.宝贝名称 = g.宝贝名称");
}

}  // namespace

QString SalesRange::FromText() const {
    return first.toString(kDayFormat) + QStringLiteral(" 00:00:00");
}

// The day after last, so the exclusive bound still covers all of the last day.
QString SalesRange::ToText() const {
    return last.addDays(1).toString(kDayFormat) + QStringLiteral(" 00:00:00");
}

// Each period includes today: seven days runs from today minus 6 to today, and thirty days from
// today minus 29. kThisMonth starts on the first of today's month. The return after the switch is
// reached only for a value outside the enum.
SalesRange RangeOf(SalesPeriod period, const QDate& today, const QDate& first, const QDate& last) {
    switch (period) {
        case SalesPeriod::kToday:
            return {today, today};
        case SalesPeriod::kYesterday:
            return {today.addDays(-1), today.addDays(-1)};
        case SalesPeriod::kSevenDays:
            return {today.addDays(-6), today};
        case SalesPeriod::kThirtyDays:
            return {today.addDays(-29), today};
        case SalesPeriod::kThisMonth:
            return {QDate(today.year(), today.month(), 1), today};
        case SalesPeriod::kChosen:
            return {first, last};
    }
    return {today, today};
}

QString YuanText(qint64 fen) {
    const QString sign = fen < 0 ? QStringLiteral("-") : QString();
    // The magnitude is taken in unsigned arithmetic, so even the most negative qint64 gets a
    // positive value. -5 gives "-0.05" and 123456 gives "1234.56", with the cents always padded to
    // two digits.
    const quint64 magnitude = fen < 0 ? 0 - static_cast<quint64>(fen) : static_cast<quint64>(fen);
    return sign + QString::number(magnitude / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString SalesSummaryText(const SalesFigures& figures) {
    // One arg call with two strings fills %3 and %4. The refund share is shown as a percentage
    // with one decimal: 3 refunds out of 40 orders shows 7.5.
    return QStringLiteral("订单 %1 单　件数 %2 件　金额 ¥%3　客单价 ¥%4　退款 %5 单（%6%）")
        .arg(figures.orders)
        .arg(figures.pieces)
        .arg(YuanText(figures.amount_fen), YuanText(figures.AverageFen()))
        .arg(figures.refunds)
        .arg(figures.RefundShare() * 100, 0, 'f', 1);
}

bool ReadSalesFigures(OrderStore& store, const SalesRange& range, SalesFigures* figures, QString* error,
                      const RunWatch& watch) {
    // Reports the step out of 3 to watch. When the watch has stopped, it empties the figures, sets
    // the cancel text and returns true, and the caller then returns false.
    const auto stopped = [&](int step) {
        watch.Tell(step, 3);
        if (!watch.Stopped()) return false;
        *figures = SalesFigures{};
        if (error) *error = kStatisticsCancelledText;
        return true;
    };
    *figures = SalesFigures{};
    figures->range = range;
    if (!range.Valid()) {
        if (error) *error = QStringLiteral("统计的起止日期不对");
        return false;
    }
    if (stopped(0)) return false;
    // Runs before either pass, because the lines pass reads only line rows that already exist.
    if (!FillMissingOrderLines(store, range.FromText(), range.ToText(), error)) return false;
    if (stopped(1)) return false;
    const QVariantList ends = RangeValues(range);

    RecordCursor orders =
        store.Query(OrdersPass(range), QVariantList{kStatusRefunding, kStatusRefunded} + ends);
    QHash<QString, SalesDay> by_day;
    QHash<QString, qint64> province_orders;
    // Several rows can share a day, so each row adds to that day's entry and to the shop's bar,
    // and its refund and pieces add to the totals.
    while (orders.Next()) {
        const qint64 count = Whole(orders, QStringLiteral("单数"));
        const qint64 amount = Whole(orders, QStringLiteral("金额分"));
        SalesDay& day = by_day[orders.Text(QStringLiteral("日期"))];
        day.orders += count;
        day.amount_fen += amount;
        day.shop_orders[SalesShopKey(orders.Text(QStringLiteral("平台")),
                                     orders.Text(QStringLiteral("店铺")))] += count;
        figures->orders += count;
        figures->amount_fen += amount;
        figures->pieces += Whole(orders, QStringLiteral("件数"));
        figures->refunds += Whole(orders, QStringLiteral("退款"));
        province_orders[ProvinceOf(orders.Text(QStringLiteral("省份")))] += count;
    }
    if (Failed(orders, error)) return false;
    // Walks every day of the range so that days without orders appear with zeros; value returns a
    // default SalesDay for a missing key.
    for (QDate day = range.first; day <= range.last; day = day.addDays(1)) {
        SalesDay figure = by_day.value(day.toString(kDayFormat));
        figure.day = day;
        figures->days.append(figure);
    }
    figures->province_orders = Ranked(province_orders);
    if (stopped(2)) return false;

    RecordCursor lines = store.Query(LinesPass(range), ends);
    QList<SalesProduct> products;
    QHash<QString, qint64> supplier_pieces;
    while (lines.Next()) {
        // Cancellation is checked only every thousand products (after 999, 1999 and so on). The
        // cursor is closed, and stopped(2) empties the figures and sets the cancel text, so this
        // returns false.
        if (products.size() % 1000 == 999 && watch.Stopped()) {
            lines.Close();
            return !stopped(2);
        }
        const SalesProduct product{
            lines.Text(QStringLiteral("宝贝名称")), lines.Text(QStringLiteral("宝贝简称")),
            Whole(lines, QStringLiteral("件数")), Whole(lines, QStringLiteral("金额分"))};
        const QString supplier = lines.Text(QStringLiteral("供货商")).trimmed();
        // Supplier names are trimmed, and blank ones are pooled under kNoSupplier.
        supplier_pieces[supplier.isEmpty() ? kNoSupplier : supplier] += product.pieces;
        products.append(product);
    }
    if (Failed(lines, error)) return false;
    figures->top_by_pieces = Top(products, &SalesProduct::pieces);
    figures->top_by_amount = Top(std::move(products), &SalesProduct::amount_fen);
    figures->supplier_pieces = Ranked(supplier_pieces);
    // The final progress step is reported only after both passes have succeeded.
    watch.Tell(3, 3);
    return true;
}

bool ExportSalesFigures(const SalesFigures& figures, const QString& path, QString* error,
                        const RunWatch& watch) {
    // Money goes into the sheets as yuan numbers, while counts stay integers.
    const auto yuan = [](qint64 fen) { return double(fen) / 100.0; };
    QList<TableSheet> sheets;
    sheets.append({QStringLiteral("汇总"),
                   {QStringLiteral("起"), QStringLiteral("止"), QStringLiteral("订单数"),
                    QStringLiteral("件数"), QStringLiteral("金额（元）"), QStringLiteral("客单价（元）"),
                    QStringLiteral("退款订单"), QStringLiteral("退款占比")},
                   {{figures.range.first.toString(kDayFormat), figures.range.last.toString(kDayFormat),
                     figures.orders, figures.pieces, yuan(figures.amount_fen), yuan(figures.AverageFen()),
                     figures.refunds, figures.RefundShare()}}});
    TableSheet days{QStringLiteral("每日"),
                    {QStringLiteral("日期"), QStringLiteral("订单数"), QStringLiteral("金额（元）")},
                    {}};
    for (const SalesDay& day : figures.days)
        days.rows.append({day.day.toString(kDayFormat), day.orders, yuan(day.amount_fen)});
    sheets.append(days);
    // The two product sheets share one layout and the two count sheets share another, so each pair
    // is built in a loop over pointers to the lists.
    for (const auto& [name, products] : {std::pair{QStringLiteral("商品（件数）"), &figures.top_by_pieces},
                                         std::pair{QStringLiteral("商品（金额）"), &figures.top_by_amount}}) {
        TableSheet sheet{name,
                         {QStringLiteral("宝贝名称"), QStringLiteral("宝贝简称"), QStringLiteral("件数"),
                          QStringLiteral("金额（元）")},
                         {}};
        for (const SalesProduct& product : *products)
            sheet.rows.append({product.name, product.short_name, product.pieces, yuan(product.amount_fen)});
        sheets.append(sheet);
    }
    for (const auto& [name, title, counts] :
         {std::tuple{QStringLiteral("档口"), QStringLiteral("件数"), &figures.supplier_pieces},
          std::tuple{QStringLiteral("省份"), QStringLiteral("订单数"), &figures.province_orders}}) {
        TableSheet sheet{name, {name, title}, {}};
        for (const SalesCount& count : *counts) sheet.rows.append({count.name, count.count});
        sheets.append(sheet);
    }
    return ExportSheets(sheets, path, error, nullptr, watch);
}

}  // namespace oa
