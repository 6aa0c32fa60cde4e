#pragma once

#include <QDialog>
#include <memory>

#include "session/ShopSession.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace oa {

class AppSession;
class OrderStore;

// "订单下载": the order download in normal ("开始下载") or forced ("强制下载") mode, on a store connection
// of its own. It cannot be closed while it runs.
class OrderDownloadWindow : public QDialog {
    Q_OBJECT
  public:
    OrderDownloadWindow(AppSession& session, bool forced, QWidget* parent = nullptr);
    ~OrderDownloadWindow() override;

    void Start();  // the button's action in its first state
    bool Running() const { return running_; }

  protected:
    void reject() override;

  private:
    AppSession& session_;
    bool forced_;
    bool running_ = false;
    std::unique_ptr<OrderStore> store_;
    QLabel* phase_;
    QLabel* counter_;
    QProgressBar* progress_;
    QPushButton* button_;
};

// "退货订单下载": re-checks the refund list, then stores the shipped orders whose refund waits for consent.
class RefundDownloadWindow : public QDialog {
    Q_OBJECT
  public:
    RefundDownloadWindow(AppSession& session, OrderStore& store, QList<RefundDownloader::Row> refund_rows,
                         QWidget* parent = nullptr);
    ~RefundDownloadWindow() override;

    void Start();
    // Positions of the refund list's rows that were finished and removed from the store, highest first.
    const QList<int>& RemovedRows() const { return run_.removed; }
    // The whole run, with the e-waybill numbers it recycled.
    const RefundRun& Run() const { return run_; }

  protected:
    void reject() override;

  private:
    AppSession& session_;
    OrderStore& store_;
    QList<RefundDownloader::Row> rows_;
    RefundRun run_;
    bool running_ = false;
    QTextEdit* phase_;
    QLabel* counter_;
    QProgressBar* progress_;
    QPushButton* button_;
};

// The number of detail calls a download keeps in flight ([订单下载] 并发, default 4; 1 is one after another).
int DownloadParallelism(const AppSession& session);

}  // namespace oa
