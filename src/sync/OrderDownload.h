#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "market/Marketplace.h"

namespace oa {

class OrderStore;
class RunDirectory;

// What a download reports while it runs: the phase text, the counter text and the progress (0..100).
struct DownloadProgress {
    std::function<void(const QString&)> phase;
    std::function<void(const QString&)> counter;
    std::function<void(int)> percent;
    // A phase text added after what is shown (the refund window's log box); the phase when not given.
    std::function<void(const QString&)> append_phase = {};
};

// A first page the platform refused: the authorisation is renewed, then the download runs once more.
inline const QString kFirstPageRefusedText =
    QStringLiteral("下载订单失败，程序将自动获取新的授权，稍后重新下载。");

// The counter and progress for the index-th order (from 0) of a page.
void ReportOrderProgress(const DownloadProgress& progress, const OrderPage& page, qsizetype index);

// The order download ("订单下载") without its window: refresh the stored waiting and refund orders, then
// fetch the orders paid since the newest stored payment (three years further back when forced), page by
// page, each page stored in one transaction. Detail calls run `parallelism` at a time; rows are stored in
// the platform's order whatever order the answers come back in.
class OrderDownloader {
  public:
    struct Context {
        OrderStore& store;
        Marketplace& market;
        const RunDirectory& run_dir;
        const QString user_name;
        const QDateTime now;
        int parallelism = 4;
        QString shop = {};  // the key its orders are stored under (订单详表.店铺): empty for the own shop
    };

    enum class Result { kDone, kNothingWaiting, kFirstPageFailed, kStoppedEarly, kStoreFailed };

    explicit OrderDownloader(Context context) : c_(context) {}

    Result Run(bool forced, const DownloadProgress& progress);
    // Run, and when the platform refused the first page, the token renewed and the run tried once more. The
    // window, the command line and the automatic download all download through this; renewed says whether
    // a renewal was needed and went through.
    Result RunRenewing(bool forced, const DownloadProgress& progress, bool* renewed = nullptr);
    // The start time: the newest stored payment itself, so an order paid in the same second is asked again
    // (the store keeps it single), never later than now; three years earlier when forced.
    QString StartTime(bool forced);
    int StoredCount() const { return stored_; }
    int RefusedCount() const { return refused_; }
    // The store's error when the result is kStoreFailed.
    QString StoreError() const { return store_error_; }
    // Orders the store could not hold, each with the store's reason; the rest of their pages are stored.
    const QStringList& Unstorable() const { return unstorable_; }

  private:
    void RefreshStored(const QString& status, const DownloadProgress& progress);
    // Stores a page in one transaction; false with the store's error.
    bool StorePage(const OrderPage& page, const DownloadProgress& progress);
    // Short names for the page's product titles, by the settings as they stand when the page is stored.
    void ApplyStyleNumbers(const QList<FoldedOrder>& orders);

    Context c_;
    int stored_ = 0;
    int refused_ = 0;
    QString store_error_;
    QStringList unstorable_;
};

}  // namespace oa
