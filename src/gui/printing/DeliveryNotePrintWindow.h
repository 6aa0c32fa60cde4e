#pragma once

#include <QDialog>
#include <QList>

#include "gui/printing/InteractiveReport.h"
#include "printing/DeliveryList.h"
#include "printing/DeliveryNoteJob.h"

class QComboBox;
class QFrame;
class QLabel;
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

// "打印发货单": delivery notes for the orders the dispatcher collected, one per order or one per buyer and
// address, plain or with each product's picture; after the job each order carries its print date.
class DeliveryNotePrintWindow : public QDialog {
    Q_OBJECT
  public:
    DeliveryNotePrintWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                            const SelectedOrders& selected, QWidget* parent = nullptr);
    // Closing empties the print list.
    ~DeliveryNotePrintWindow() override;

    InteractiveReport& Report() { return report_; }
    // How many pictures the window had to fetch (none when all came from the cache).
    int PictureRequests() const { return picture_requests_; }

  private:
    QList<QByteArray> FetchPictures(const QList<DeliveryOrder>& orders);
    PictureFetch Pictures();
    DeliveryNoteChoices Choices() const;
    DeliveryNoteJob Job();
    void UpdateCaptions();
    bool Merge() const;
    bool LoadJob(const QString& failure_title);
    void Preview();
    // The whole run through DeliveryNoteJob; true when the print system took the job.
    bool Print();

    AppSession& session_;
    OrderStore& store_;
    OrderListModel& list_;
    QList<int> rows_;
    QList<DeliveryOrder> orders_;
    DeliveryNoteSettings settings_;
    InteractiveReport report_;
    SenderPicker* senders_ = nullptr;
    int picture_requests_ = 0;
    bool running_ = false;
    QPushButton* print_button_ = nullptr;

    QComboBox* printers_;
    QComboBox* sender_names_;
    QTextEdit* sender_text_;
    QRadioButton* plain_;
    QRadioButton* with_pictures_;
    QRadioButton* single_;
    QRadioButton* merge_;
    QLabel* merge_note_;
    QFrame* progress_frame_;
    QProgressBar* progress_bar_;
};

}  // namespace oa
