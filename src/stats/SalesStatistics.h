#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "common/RunWatch.h"

namespace oa {

class OrderStore;

// The periods the statistics window offers; a chosen range gives its own days.
enum class SalesPeriod { kToday, kYesterday, kSevenDays, kThirtyDays, kThisMonth, kChosen };

// Whole days, both ends included.
struct SalesRange {
    QDate first;
    QDate last;
    // "yyyy-MM-dd 00:00:00" of the first day and of the day after the last: 付款时间 from one up to before
    // the other.
    QString FromText() const;
    QString ToText() const;
    bool Valid() const { return first.isValid() && last.isValid() && first <= last; }
    // One shop's orders alone when set: {marketplace, shop key}; every shop's when empty.
    QStringList shop = {};
};

// The days of a period counted back from today (today included); kChosen takes first and last as given.
SalesRange RangeOf(SalesPeriod period, const QDate& today, const QDate& first = {}, const QDate& last = {});

struct SalesDay {
    QDate day;
    qint64 orders = 0;
    qint64 amount_fen = 0;
    QMap<QString, qint64> shop_orders;  // orders by SalesShopKey: the day's bars stacked by shop
};

// A shop as the statistics key its orders: marketplace and shop key.
inline QString SalesShopKey(const QString& market, const QString& shop) {
    return market + QLatin1Char('\n') + shop;
}

struct SalesProduct {
    QString name;        // 宝贝名称
    QString short_name;  // 宝贝简称 where the seller set one
    qint64 pieces = 0;
    qint64 amount_fen = 0;
    QString Label() const { return short_name.isEmpty() ? name : short_name; }
};

struct SalesCount {
    QString name;  // a supplier or a province; "未指定" / "未知" when the order does not say
    qint64 count = 0;
};

// What the shop sold in a range. Every paid order of the range counts once (one row per order), its amount
// the paid total as stored (商品总价) in fen; pieces are the orders' 数量. Refunds are the orders among them
// whose refund waits or went through.
struct SalesFigures {
    SalesRange range;
    qint64 orders = 0;
    qint64 pieces = 0;
    qint64 amount_fen = 0;
    qint64 refunds = 0;
    QList<SalesDay> days;               // every day of the range, days without orders included
    QList<SalesProduct> top_by_pieces;  // the best products by pieces, at most kTopProducts
    QList<SalesProduct> top_by_amount;  // by line amount
    QList<SalesCount> supplier_pieces;  // pieces per supplier (stall), most first
    QList<SalesCount> province_orders;  // orders per province, most first

    qint64 AverageFen() const { return orders > 0 ? (amount_fen + orders / 2) / orders : 0; }
    double RefundShare() const { return orders > 0 ? double(refunds) / double(orders) : 0.0; }
};

inline constexpr int kTopProducts = 20;
inline const QString kNoSupplier = QStringLiteral("未指定");
inline const QString kNoProvince = QStringLiteral("未知");

// Fen as yuan with two decimals: 123456 -> "1234.56".
QString YuanText(qint64 fen);

// The figures in one line: orders, pieces, amount, average order, refunds and their share.
QString SalesSummaryText(const SalesFigures& figures);

// Reads the figures in two aggregate passes, one over the range's orders and one over their lines (never the
// rows themselves); orders of the range without line rows get theirs first. False with the store's error.
// watch hears the three steps (order lines looked for, the orders pass, the lines pass) and may stop the
// reading between them or within the lines: false with kStatisticsCancelledText, the figures left empty.
inline const QString kStatisticsCancelledText = QStringLiteral("已取消");
bool ReadSalesFigures(OrderStore& store, const SalesRange& range, SalesFigures* figures, QString* error,
                      const RunWatch& watch = {});

// The figures as workbook sheets: 汇总, 每日, 商品(件数), 商品(金额), 档口, 省份. False with the reason.
bool ExportSalesFigures(const SalesFigures& figures, const QString& path, QString* error,
                        const RunWatch& watch = {});

}  // namespace oa
