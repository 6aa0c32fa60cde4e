#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include "gui/printing/InteractiveReport.h"
#include "printing/WaybillJob.h"
#include "printing/WaybillList.h"
#include "printing/WaybillPrintSettings.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace oa {

class AppSession;
class OrderListModel;
class OrderStore;
class SenderPicker;
struct SelectedOrders;

// "打印快递单": waybills for the orders the dispatcher collected, one per order or one per buyer and address,
// numbered from a start number; after the job the orders carry their print flag, carrier and number. Its
// "电子面单" mode hands the same orders to the electronic waybill window.
class WaybillPrintWindow : public QDialog {
    Q_OBJECT
  public:
    WaybillPrintWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                       const SelectedOrders& selected, QWidget* parent = nullptr);

    const QStringList& Numbers() const { return numbers_; }
    InteractiveReport& Report() { return report_; }

  private:
    void SelectTemplate();
    void SwitchMode();
    void UpdateCaptions();
    void RecomputeNumbers();
    WaybillChoices Choices() const;
    WaybillJob Job();
    // Lays the job out for the preview; a failure is told under that title.
    bool LoadJob(const QString& failure_title);
    void Preview();
    // The whole run through WaybillJob; true when the print system took the job.
    bool Print();
    void ShowProgress(int done, int total);
    void UpdateMemos(const QList<WaybillOrder>& printed);
    QString TemplateName() const;
    QString TemplatePath() const;
    int Step() const;
    bool Merge() const;

    AppSession& session_;
    OrderStore& store_;
    OrderListModel& list_;
    QList<int> rows_;
    QStringList order_numbers_;
    QList<WaybillOrder> orders_;
    QStringList numbers_;
    WaybillPrintSettings settings_;
    InteractiveReport report_;
    SenderPicker* senders_ = nullptr;
    bool running_ = false;

    QPushButton* print_button_ = nullptr;
    QComboBox* printers_;
    QLineEdit* offset_x_;
    QLineEdit* offset_y_;
    QComboBox* sender_names_;
    QTextEdit* sender_text_;
    QComboBox* templates_;
    QLineEdit* start_number_;
    QComboBox* step_;
    QTextEdit* number_preview_;
    QLineEdit* courier_;
    QRadioButton* merge_;
    QRadioButton* single_;
    QLabel* merge_note_;
    QFrame* progress_frame_;
    QLabel* progress_text_;
    QProgressBar* progress_bar_;
};

}  // namespace oa
