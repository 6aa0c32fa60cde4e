#pragma once

#include <QDialog>
#include <QList>

#include "config/EwaybillConfig.h"
#include "gui/printing/InteractiveReport.h"
#include "printing/WaybillList.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace oa {

class AppSession;
class OrderListModel;
class OrderStore;
class SenderPicker;
struct SelectedOrders;

// "打印电子面单": electronic waybills for the checked orders. Each parcel's number comes from the carrier's
// e-waybill service (a number an order holds already is used again), the labels go to the carrier's label
// printer, and the orders carry the number, the carrier and the print flag once the printer took the job.
class EwaybillPrintWindow : public QDialog {
    Q_OBJECT
  public:
    EwaybillPrintWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                        const SelectedOrders& selected, QWidget* parent = nullptr);

    // 取消 while numbers are being fetched stops the run (nothing prints, the numbers taken are kept);
    // otherwise it closes the window.
    void reject() override;

  private:
    void SelectCarrier();
    void RefreshBalance();
    bool Print();
    const EwaybillCarrier* Carrier() const;

    AppSession& session_;
    OrderStore& store_;
    OrderListModel& list_;
    QList<int> rows_;
    QList<WaybillOrder> orders_;
    EwaybillConfig config_;
    InteractiveReport report_;
    SenderPicker* senders_ = nullptr;
    bool running_ = false;
    bool stop_ = false;

    QComboBox* carriers_;
    QLabel* balance_;
    QComboBox* printers_;
    QComboBox* sender_names_;
    QTextEdit* sender_text_;
    QRadioButton* merge_;
    QRadioButton* single_;
    QCheckBox* reapply_;
    QLabel* progress_;
    QPushButton* print_button_ = nullptr;
};

}  // namespace oa
