#pragma once

#include <QDialog>
#include <QList>

#include "gui/printing/InteractiveReport.h"
#include "printing/DeliveryList.h"
#include "printing/PickingList.h"

class QComboBox;
class QLabel;
class QTableWidget;

namespace oa {

class AppSession;
class OrderListModel;
class OrderStore;
struct SelectedOrders;

// "导出货单": how many of which product to fetch from which stall, over the orders the dispatcher collected;
// a supplier is assigned right in the list and kept for every later list. Printed through the report
// engine, or exported for the stall runners.
class PickingListWindow : public QDialog {
    Q_OBJECT
  public:
    PickingListWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                      const SelectedOrders& selected, QWidget* parent = nullptr);

    InteractiveReport& Report() { return report_; }
    // The supplier editor over cell 4 of the row at the point (viewport coordinates); false below the last
    // row.
    bool OpenSupplierEditor(const QPoint& point);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Fill();
    void StoreSupplier();
    bool LoadJob(const QString& failure_title);
    void Export(bool excel);

    AppSession& session_;
    OrderStore& store_;
    InteractiveReport report_;
    QList<DeliveryOrder> orders_;
    QList<PickingRow> rows_;
    int edited_row_ = -1;

    QTableWidget* list_;
    QComboBox* supplier_;
    QLabel* loading_;
};

}  // namespace oa
