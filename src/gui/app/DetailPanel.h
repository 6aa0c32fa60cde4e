#pragma once

#include <QTabWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QStandardItemModel;

namespace oa {

// "选择夹": the order shown in detail, on the pages "订单详细信息" and "物流详细信息".
class DetailPanel : public QTabWidget {
    Q_OBJECT
  public:
    explicit DetailPanel(QWidget* parent = nullptr);

    QComboBox* CarrierBox() const { return carrier_box_; }
    QTableView* LineList() const { return line_list_; }

  private:
    QWidget* BuildOrderPage();
    QWidget* BuildLogisticsPage();

    QComboBox* carrier_box_ = nullptr;
    QTableView* line_list_ = nullptr;
    QStandardItemModel* line_model_ = nullptr;
};

}  // namespace oa
