#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTextEdit;
class QTreeWidget;

namespace oa {

class AppSession;
class OrderListModel;
class OrderStore;
struct SelectedOrders;

// "批量修改物流信息": a carrier and consecutive waybill numbers for the collected orders, one number per
// order or per buyer and address, or both cleared; written to the list and the store.
class BatchLogisticsWindow : public QDialog {
    Q_OBJECT
  public:
    BatchLogisticsWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                         const SelectedOrders& selected, QWidget* parent = nullptr);

    const QStringList& Numbers() const { return numbers_; }

  private:
    void RebuildNumbers();
    void Preview();
    void Save();
    bool Merge() const;
    bool Clearing() const;

    AppSession& session_;
    OrderStore& store_;
    OrderListModel& list_;
    QList<int> rows_;
    QStringList merge_keys_;
    QStringList numbers_;

    QTreeWidget* orders_;
    QComboBox* carriers_;
    QLineEdit* start_number_;
    QComboBox* step_;
    QTextEdit* number_preview_;
    QRadioButton* single_;
    QRadioButton* merge_;
};

}  // namespace oa
