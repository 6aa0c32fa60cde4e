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

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// The range's orders; every statement binds the two ends in this order.
const QString kInRange = QStringLiteral("d.付款时间 >= ? AND d.付款时间 < ?");

// One product per line name over the range's orders, pieces and amount summed.
QString ProductSums() {
    return QStringLiteral(
               "SELECT l.宝贝名称 AS 宝贝名称, SUM(l.数量) AS 件数, SUM(l.金额分) AS 金额分 FROM [订单详表] "
               "d "
               "JOIN [订单商品] l ON l.订单号 = d.订单号 WHERE ") +
           kInRange + QStringLiteral(" AND l.宝贝名称 <> '' GROUP BY l.宝贝名称");
}

// The best products by one sum, the short names joined to those few rows only.
QString TopProducts(const QString& by) {
    return QStringLiteral(
               "SELECT g.宝贝名称 AS 宝贝名称, IFNULL(p.宝贝简称, '') AS 宝贝简称, g.件数 AS 件数, "
               "g.金额分 AS 金额分 FROM (") +
           ProductSums() +
           QStringLiteral(" ORDER BY %1 DESC, l.宝贝名称 LIMIT %2) g ").arg(by).arg(kTopProducts) +
           QStringLiteral(
               "LEFT JOIN [宝贝档口对应表] p ON p.宝贝名称 = g.宝贝名称 ORDER BY g.%1 DESC, g.宝贝名称")
               .arg(by);
}

// Sums come back as DECIMAL or DOUBLE from MariaDB and as integers from SQLite.
qint64 Whole(const RecordCursor& rows, const QString& column) {
    return std::llround(rows.Value(column).toDouble());
}

// The province of a receiver area "浙江省 杭州市 西湖区 …" is its first word; an area written without spaces
// is cut after its province's own word.
QString ProvinceOf(const QString& first_word) {
    const QString word = first_word.trimmed();
    if (word.isEmpty()) return kNoProvince;
    for (const QString& end : {QStringLiteral("自治区"), QStringLiteral("省"), QStringLiteral("市")}) {
        const qsizetype at = word.indexOf(end);
        if (at > 0 && at + end.size() < word.size()) return word.left(at + end.size());
    }
    return word;
}

QList<SalesCount> Ranked(const QHash<QString, qint64>& counts) {
    QList<SalesCount> ranked;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) ranked.append({it.key(), it.value()});
    std::sort(ranked.begin(), ranked.end(), [](const SalesCount& a, const SalesCount& b) {
        return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    return ranked;
}

bool Failed(RecordCursor& rows, QString* error) {
    if (rows.Ok()) return false;
    if (error) *error = rows.Error();
    return true;
}

QList<SalesProduct> ReadProducts(RecordCursor& rows) {
    QList<SalesProduct> products;
    while (rows.Next())
        products.append({rows.Text(QStringLiteral("宝贝名称")), rows.Text(QStringLiteral("宝贝简称")),
                         Whole(rows, QStringLiteral("件数")), Whole(rows, QStringLiteral("金额分"))});
    return products;
}

}  // namespace

QString SalesRange::FromText() const {
    return first.toString(kDayFormat) + QStringLiteral(" 00:00:00");
}

QString SalesRange::ToText() const {
    return last.addDays(1).toString(kDayFormat) + QStringLiteral(" 00:00:00");
}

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
    const quint64 magnitude = fen < 0 ? 0 - static_cast<quint64>(fen) : static_cast<quint64>(fen);
    return sign + QString::number(magnitude / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString SalesSummaryText(const SalesFigures& figures) {
    return QStringLiteral("订单 %1 单　件数 %2 件　金额 ¥%3　客单价 ¥%4　退款 %5 单（%6%）")
        .arg(figures.orders)
        .arg(figures.pieces)
        .arg(YuanText(figures.amount_fen), YuanText(figures.AverageFen()))
        .arg(figures.refunds)
        .arg(figures.RefundShare() * 100, 0, 'f', 1);
}

QList<SalesQuery> SalesQueries(const SalesRange& range) {
    const QVariantList ends = {range.FromText(), range.ToText()};
    const QString days =
        QStringLiteral(
            "SELECT SUBSTR(d.付款时间, 1, 10) AS 日期, COUNT(*) AS 单数, SUM(d.数量) AS 件数, "
            "SUM(ROUND(d.商品总价 * 100)) AS 金额分, SUM(CASE WHEN d.订单状态 IN (?, ?) THEN 1 ELSE 0 "
            "END) AS 退款 FROM [订单详表] d WHERE ") +
        kInRange + QStringLiteral(" GROUP BY SUBSTR(d.付款时间, 1, 10)");
    const QString suppliers =
        QStringLiteral("SELECT IFNULL(p.供货商, '') AS 供货商, SUM(g.件数) AS 件数 FROM (") + ProductSums() +
        QStringLiteral(
            ") g LEFT JOIN [宝贝档口对应表] p ON p.宝贝名称 = g.宝贝名称 GROUP BY IFNULL(p.供货商, '')");
    const QString word = QStringLiteral("TRIM(d.收货人地址)");
    const QString provinces =
        QStringLiteral(
            "SELECT CASE WHEN INSTR(%1, ' ') > 0 THEN SUBSTR(%1, 1, INSTR(%1, ' ') - 1) ELSE %1 "
            "END AS 省份, COUNT(*) AS 单数 FROM [订单详表] d WHERE ")
            .arg(word) +
        kInRange + QStringLiteral(" GROUP BY 省份");
    return {{days, QVariantList{kStatusRefunding, kStatusRefunded} + ends},
            {TopProducts(QStringLiteral("件数")), ends},
            {TopProducts(QStringLiteral("金额分")), ends},
            {suppliers, ends},
            {provinces, ends}};
}

bool ReadSalesFigures(OrderStore& store, const SalesRange& range, SalesFigures* figures, QString* error) {
    *figures = SalesFigures{};
    figures->range = range;
    if (!range.Valid()) {
        if (error) *error = QStringLiteral("统计的起止日期不对");
        return false;
    }
    if (!FillMissingOrderLines(store, range.FromText(), range.ToText(), error)) return false;
    const QList<SalesQuery> queries = SalesQueries(range);

    RecordCursor days = store.Query(queries[0].sql, queries[0].values);
    QHash<QString, SalesDay> by_day;
    while (days.Next()) {
        SalesDay day;
        day.orders = Whole(days, QStringLiteral("单数"));
        day.amount_fen = Whole(days, QStringLiteral("金额分"));
        figures->orders += day.orders;
        figures->amount_fen += day.amount_fen;
        figures->pieces += Whole(days, QStringLiteral("件数"));
        figures->refunds += Whole(days, QStringLiteral("退款"));
        by_day.insert(days.Text(QStringLiteral("日期")), day);
    }
    if (Failed(days, error)) return false;
    for (QDate day = range.first; day <= range.last; day = day.addDays(1)) {
        SalesDay figure = by_day.value(day.toString(kDayFormat));
        figure.day = day;
        figures->days.append(figure);
    }

    RecordCursor by_pieces = store.Query(queries[1].sql, queries[1].values);
    figures->top_by_pieces = ReadProducts(by_pieces);
    if (Failed(by_pieces, error)) return false;
    RecordCursor by_amount = store.Query(queries[2].sql, queries[2].values);
    figures->top_by_amount = ReadProducts(by_amount);
    if (Failed(by_amount, error)) return false;

    RecordCursor suppliers = store.Query(queries[3].sql, queries[3].values);
    QHash<QString, qint64> supplier_pieces;
    while (suppliers.Next()) {
        const QString name = suppliers.Text(QStringLiteral("供货商")).trimmed();
        supplier_pieces[name.isEmpty() ? kNoSupplier : name] += Whole(suppliers, QStringLiteral("件数"));
    }
    if (Failed(suppliers, error)) return false;
    figures->supplier_pieces = Ranked(supplier_pieces);

    RecordCursor provinces = store.Query(queries[4].sql, queries[4].values);
    QHash<QString, qint64> province_orders;
    while (provinces.Next())
        province_orders[ProvinceOf(provinces.Text(QStringLiteral("省份")))] +=
            Whole(provinces, QStringLiteral("单数"));
    if (Failed(provinces, error)) return false;
    figures->province_orders = Ranked(province_orders);
    return true;
}

bool ExportSalesFigures(const SalesFigures& figures, const QString& path, QString* error) {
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
    return ExportSheets(sheets, path, error);
}

}  // namespace oa
