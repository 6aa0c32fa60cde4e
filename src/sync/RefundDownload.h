#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "sync/OrderDownload.h"

namespace oa {

// The refund download ("退货订单下载") without its window: re-check the refund list's orders, removing the
// finished ones and logging every status, then store the shipped orders whose refund waits for the seller.
class RefundDownloader {
  public:
    struct Row {
        qint64 id;
        QString order_number;
    };
    enum class Result { kDone, kNothingShipped, kFirstCallFailed, kStoreFailed };

    explicit RefundDownloader(OrderDownloader::Context context) : c_(context) {}

    // The rows of the refund list, top to bottom. Returns the positions of the rows removed as finished,
    // highest first, so the caller can take them out of the list in that order.
    QList<int> Recheck(const QList<Row>& rows, const DownloadProgress& progress);
    Result Download(const DownloadProgress& progress);
    // The refund list as the store holds it, oldest first: every order waiting for the seller's consent. For
    // a run without the list on screen (the automatic download).
    static QList<Row> StoredRows(OrderStore& store);
    int StoredCount() const { return stored_; }
    int RefusedCount() const { return refused_; }
    QString StoreError() const { return store_error_; }

  private:
    OrderDownloader::Context c_;
    int stored_ = 0;
    int refused_ = 0;
    QString store_error_;
};

}  // namespace oa
