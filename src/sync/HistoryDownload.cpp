#include "sync/HistoryDownload.h"

#include "common/DateTimeText.h"
#include "orders/OrderStatus.h"
#include "store/OrderStore.h"
#include "sync/OrderPageStore.h"

namespace oa {

HistoryDownloader::Result HistoryDownloader::Run(const QDateTime& since, const DownloadProgress& progress) {
    if (progress.percent) progress.percent(0);
    for (const QString& status : {kStatusShipped, kStatusSucceeded}) {
        if (progress.phase)
            progress.phase(status == kStatusShipped ? QStringLiteral("正在下载已发货的历史订单")
                                                    : QStringLiteral("正在下载交易成功的历史订单"));
        const PagesEnd ending = c_.market.Orders(
            {status, DateTimeText(since), FoldMode::kRefund}, c_.parallelism, [&](OrderPage& page) {
                QList<FoldedOrder> history;
                for (qsizetype i = 0; i < page.orders.size(); ++i) {
                    ReportOrderProgress(progress, page, i);
                    const QString now = page.orders[i].detail.status;
                    if (now != kStatusWaiting && now != kStatusRefunding) history.append(page.orders[i]);
                }
                if (!StoreOrderPage(c_.store, history, status, true, &unstorable_, c_.market.Traits().id,
                                    c_.shop)) {
                    store_error_ = c_.store.LastError();
                    return false;
                }
                stored_ += static_cast<int>(history.size());
                return true;
            });
        switch (ending) {
            case PagesEnd::kFirstPageFailed:
                return Result::kFirstPageFailed;
            case PagesEnd::kStopped:
                return Result::kStoreFailed;
            case PagesEnd::kCallFailed:
                return Result::kStoppedEarly;
            case PagesEnd::kNone:
            case PagesEnd::kDone:
                break;
        }
    }
    if (progress.phase) progress.phase(QStringLiteral("历史订单下载完成"));
    return Result::kDone;
}

}  // namespace oa
