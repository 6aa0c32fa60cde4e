#pragma once

#include <QDialog>
#include <QList>

#include "gui/stats/SalesCharts.h"
#include "stats/SalesStatistics.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;

namespace oa {

class AppSession;
class OrderStore;

// "销售统计": how the shop sold over a range of days, as charts with the figures under them. The figures
// come from the store's aggregate queries; each chart saves as a picture and the figures as a workbook.
class SalesStatisticsWindow : public QDialog {
    Q_OBJECT
  public:
    SalesStatisticsWindow(AppSession& session, OrderStore& store, QWidget* parent = nullptr);
    // The map of the file the views read is given back once the window goes (OrderStore::ReleaseReadMemory).
    ~SalesStatisticsWindow() override;

    // Reads the figures of the range chosen now and draws them.
    void Refresh();
    const SalesFigures& Figures() const { return figures_; }
    // The chart on show saved as a PNG of the chart's size; false with a message shown.
    bool SaveChart(const QString& path);
    bool ExportFigures(const QString& path);
    // The six chart views (QChartView), in the order of the tabs.
    QList<QWidget*> Charts() const { return charts_; }

  private:
    SalesRange ChosenRange() const;
    void Draw();
    void AddChart(const QString& title);

    AppSession& session_;
    OrderStore& store_;
    SalesFigures figures_;
    QComboBox* period_;
    QComboBox* shop_;  // one shop alone, shown while there are several
    QDateEdit* first_;
    QDateEdit* last_;
    QTabWidget* pages_;
    QLabel* summary_;
    const SalesChartsLibrary* charts_library_ = nullptr;
    QList<QWidget*> charts_;
};

}  // namespace oa
