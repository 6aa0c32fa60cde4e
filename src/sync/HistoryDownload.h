#pragma once

#include <QString>
#include <QStringList>

#include "sync/OrderDownload.h"

namespace oa {

// A shop's history: its shipped and finished orders paid since a day the seller picked, stored so the
// statistics see more than the orders downloaded since the shop was added. An order the marketplace calls
// waiting or refunding now is left to the order and refund downloads: history never fills the waiting tabs.
class HistoryDownloader {
  public:
    enum class Result { kDone, kFirstPageFailed, kStoppedEarly, kStoreFailed };

    explicit HistoryDownloader(OrderDownloader::Context context) : c_(context) {}

    Result Run(const QDateTime& since, const DownloadProgress& progress);
    int StoredCount() const { return stored_; }
    const QStringList& Unstorable() const { return unstorable_; }
    QString StoreError() const { return store_error_; }

  private:
    OrderDownloader::Context c_;
    int stored_ = 0;
    QStringList unstorable_;
    QString store_error_;
};

// How many months back a shop's history may reach: the marketplace keeps three years.
inline constexpr int kMaxHistoryMonths = 36;

}  // namespace oa
