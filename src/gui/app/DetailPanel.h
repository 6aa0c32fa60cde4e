#pragma once

#include <QTabWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QStandardItemModel;

namespace oa {

class OrderListModel;
struct OrderEdit;
struct OrderLine;

// "选择夹": the order shown in detail, on the pages "订单详细信息" and "物流详细信息".
class DetailPanel : public QTabWidget {
    Q_OBJECT
  public:
    explicit DetailPanel(QWidget* parent = nullptr);

    QComboBox* CarrierBox() const { return carrier_box_; }
    QTableView* LineList() const { return line_list_; }
    QStandardItemModel* LineModel() const { return line_model_; }

    // Shows row `row` of the list; a row < 0 empties the panel and disables its three buttons.
    void Fill(const OrderListModel& list, int row, const QList<OrderLine>& lines);
    void Clear();
    // The edits "修改" saves, with the receiver text rebuilt from the eight boxes.
    OrderEdit Edits() const;
    QString Text(const QString& box) const;
    void SetText(const QString& box, const QString& text);
    // "1" … "4" for the first checked memo flag, empty when none is.
    QString MemoFlag() const;
    void SetButtonsEnabled(bool enabled);

  signals:
    void saveRequested();
    void uploadRequested();
    void reloadRequested();
    void lineDoubleClicked(const QModelIndex& index);

  private:
    QWidget* BuildOrderPage();
    QWidget* BuildLogisticsPage();

    QComboBox* carrier_box_ = nullptr;
    QTableView* line_list_ = nullptr;
    QStandardItemModel* line_model_ = nullptr;
};

}  // namespace oa
