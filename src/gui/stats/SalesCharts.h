#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QWidget;

namespace oa {

// The statistics' charts as they are drawn, every text already escaped for Qt Charts' rich-text labels.
struct SalesChartData {
    // Horizontal bars, the first label the largest, drawn on top.
    struct Ranking {
        QStringList labels;
        QList<double> values;
        QString unit;
    };
    using Slices = QList<std::pair<QString, double>>;

    bool dark = false;  // the desktop's palette is dark: the charts draw on dark
    // 每日订单与金额: orders as bars, the amount as a line over them.
    QStringList days;
    QList<double> day_orders;
    // With several shops in the figures: each shop's name and its orders per day, the bars stacked.
    QList<std::pair<QString, QList<double>>> day_orders_by_shop;
    QList<double> day_amounts;
    Ranking top_by_pieces;
    Ranking top_by_amount;
    Slices stalls;
    Ranking provinces;
    Slices refunds;
};

// Qt Charts in the program's library liboa-charts.so, loaded when the statistics window first opens: a
// start maps none of it. new_view makes an empty chart view (a QChartView) named title; draw puts a
// fresh chart in each of the six views, in the order of SalesChartData's charts.
struct SalesChartsLibrary {
    QWidget* (*new_view)(const QString& title);
    void (*draw)(const QList<QWidget*>& views, const SalesChartData& data);
};
using SalesChartsFunction = const SalesChartsLibrary* (*)();
inline constexpr char kSalesChartsSymbol[] = "OaSalesCharts";

}  // namespace oa
