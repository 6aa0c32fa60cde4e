#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "shipping/BatchShipment.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace oa {

class AppSession;
class OrderStore;
struct SelectedOrders;

// "批量发货": reports the collected orders to the platform as shipped with their carrier and waybill number;
// the refused ones go to "Log.txt", which opens for the seller. "确定" refreshes the lists and closes.
class BatchShipWindow : public QDialog {
    Q_OBJECT
  public:
    BatchShipWindow(AppSession& session, OrderStore& store, const SelectedOrders& selected,
                    std::function<void()> refresh_lists, QWidget* parent = nullptr);

    bool Running() const { return running_; }

  private:
    void Clicked();
    void Ship();

    AppSession& session_;
    OrderStore& store_;
    QList<ShipmentOrder> orders_;
    std::function<void()> refresh_lists_;
    bool running_ = false;
    bool finished_ = false;

    QLabel* label_;
    QProgressBar* progress_;
    QPushButton* button_;
};

}  // namespace oa
