// liboa-charts.so: the statistics' six charts drawn with Qt Charts.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

#include "gui/stats/SalesCharts.h"

namespace oa {
namespace {

QValueAxis* ValueAxis(const QString& title, double top) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(0, top > 0 ? top * 1.1 : 1);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    return axis;
}

// Horizontal bars, the largest on top.
void DrawRanking(QChart* chart, const SalesChartData::Ranking& ranking) {
    auto* set = new QBarSet(ranking.unit);
    QStringList categories;
    double top = 0;
    for (qsizetype i = ranking.labels.size() - 1; i >= 0; --i) {
        *set << ranking.values[i];
        categories.append(QStringLiteral("%1. %2").arg(i + 1).arg(ranking.labels[i]));
        top = std::max(top, ranking.values[i]);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(categories);
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    QValueAxis* axis = ValueAxis(ranking.unit, top);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    chart->legend()->hide();
}

void DrawPie(QChart* chart, const SalesChartData::Slices& slices) {
    auto* series = new QPieSeries;
    double sum = 0;
    for (const auto& [name, value] : slices) sum += value;
    for (const auto& [name, value] : slices) {
        if (value <= 0) continue;
        QPieSlice* slice = series->append(name, value);
        slice->setLabel(
            QStringLiteral("%1 %2（%3%）").arg(name).arg(value).arg(value * 100 / sum, 0, 'f', 1));
        slice->setLabelVisible(true);
    }
    chart->addSeries(series);
    chart->legend()->setAlignment(Qt::AlignRight);
}

// Orders as bars, the amount as a line over them on its own axis.
void DrawDays(QChart* chart, const SalesChartData& data) {
    auto* orders = new QBarSet(QStringLiteral("订单数"));
    auto* amount = new QLineSeries;
    amount->setName(QStringLiteral("金额（元）"));
    for (qsizetype i = 0; i < data.days.size(); ++i) {
        *orders << data.day_orders[i];
        amount->append(double(i), data.day_amounts[i]);
    }
    QAbstractBarSeries* bars = nullptr;
    if (data.day_orders_by_shop.size() > 1) {
        // Every shop's orders stacked: the bar stands as high as the day's orders.
        delete orders;
        bars = new QStackedBarSeries;
        for (const auto& [shop, counts] : data.day_orders_by_shop) {
            auto* set = new QBarSet(shop);
            for (const double count : counts) *set << count;
            bars->append(set);
        }
    } else {
        bars = new QBarSeries;
        bars->append(orders);
    }
    chart->addSeries(bars);
    chart->addSeries(amount);
    auto* axis_days = new QBarCategoryAxis;
    axis_days->append(data.days);
    // A month of days side by side would each be cut to "…": standing up, every day reads.
    if (data.days.size() > 10) axis_days->setLabelsAngle(-90);
    chart->addAxis(axis_days, Qt::AlignBottom);
    bars->attachAxis(axis_days);
    amount->attachAxis(axis_days);
    // The legend names both axes.
    const auto most = [](const QList<double>& values) {
        return values.isEmpty() ? 0.0 : *std::max_element(values.begin(), values.end());
    };
    QValueAxis* axis_orders = ValueAxis(QString(), most(data.day_orders));
    chart->addAxis(axis_orders, Qt::AlignLeft);
    bars->attachAxis(axis_orders);
    QValueAxis* axis_amount = ValueAxis(QString(), most(data.day_amounts));
    chart->addAxis(axis_amount, Qt::AlignRight);
    amount->attachAxis(axis_amount);
}

// A fresh chart in the view for each drawing: the axes of the last range go with the old one.
QChart* FreshChart(QChartView* view, bool dark) {
    auto* chart = new QChart;
    // The chart draws its own background: it follows the desktop's palette, not a fixed white.
    chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setTitle(view->objectName());
    chart->setAnimationOptions(QChart::NoAnimation);
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
    return chart;
}

QWidget* NewView(const QString& title) {
    auto* view = new QChartView;
    view->setObjectName(title);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void Draw(const QList<QWidget*>& views, const SalesChartData& data) {
    QList<QChart*> charts;
    for (QWidget* view : views) charts.append(FreshChart(static_cast<QChartView*>(view), data.dark));
    DrawDays(charts[0], data);
    DrawRanking(charts[1], data.top_by_pieces);
    DrawRanking(charts[2], data.top_by_amount);
    DrawPie(charts[3], data.stalls);
    DrawRanking(charts[4], data.provinces);
    DrawPie(charts[5], data.refunds);
}

}  // namespace
}  // namespace oa

extern "C" Q_DECL_EXPORT const oa::SalesChartsLibrary* OaSalesCharts() {
    static const oa::SalesChartsLibrary library{oa::NewView, oa::Draw};
    return &library;
}
