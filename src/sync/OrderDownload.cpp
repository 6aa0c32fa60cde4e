#include "sync/OrderDownload.h"

#include "common/DateTimeText.h"
#include "config/RunDirectory.h"
#include "config/ShortNameFile.h"
#include "orders/OrderEdits.h"
#include "orders/OrderStatus.h"
#include "orders/StyleNumber.h"
#include "store/OrderStore.h"
#include "store/Schema.h"
#include "sync/OrderPageStore.h"

namespace oa {
namespace {

// Stored orders are refreshed this many at a time.
constexpr int kRefreshBatch = 20;

}  // namespace

void ReportOrderProgress(const DownloadProgress& progress, const OrderPage& page, qsizetype index) {
    const qint64 done = page.before + index + 1;
    if (progress.percent) progress.percent(static_cast<int>(done * 100 / std::max<qint64>(1, page.total)));
    if (progress.counter)
        progress.counter(QStringLiteral("共：%1条，已下载：%2条").arg(page.total).arg(done));
}

void OrderDownloader::RefreshStored(const QString& status, const DownloadProgress& progress) {
    QStringList numbers;
    {
        RecordCursor cursor = c_.store.Query(
            QStringLiteral("SELECT 订单号 FROM [订单详表] WHERE 订单状态=? AND 平台=? AND 店铺=?"),
            {status, c_.market.Traits().id, StoredShop(c_.shop)});
        while (cursor.Next()) numbers.append(cursor.Text(QStringLiteral("订单号")));
    }
    for (qsizetype from = 0; from < numbers.size(); from += kRefreshBatch) {
        const QStringList batch = numbers.mid(from, kRefreshBatch);
        const QList<OrderDetail> details = c_.market.Details(batch, c_.parallelism);
        OrderStore::Transaction transaction(c_.store);
        for (qsizetype i = 0; i < batch.size(); ++i) {
            // A detail that could not be read changes nothing; the next run tries again.
            if (!details[i].Fetched()) continue;
            SaveRefreshedUnlessMarked(c_.store, batch[i], details[i].status, details[i].message,
                                      details[i].MemoValue());
        }
        transaction.Commit();
        if (progress.percent)
            progress.percent(static_cast<int>((from + batch.size()) * 100 / numbers.size()));
    }
}

QString OrderDownloader::StartTime(bool forced) {
    QDateTime newest;
    {
        RecordCursor cursor =
            // Read down the payment-time index until the shop's first order, not through all the shops'
            // orders.
            c_.store.Query(
                QStringLiteral("SELECT 付款时间 AS gmtPayment FROM [订单详表] WHERE 平台=? AND 店铺=? "
                               "AND 付款时间 IS NOT NULL ORDER BY 付款时间 DESC LIMIT 1"),
                {c_.market.Traits().id, StoredShop(c_.shop)});
        if (cursor.Next()) newest = cursor.DateTime(QStringLiteral("gmtPayment"));
    }
    if (!newest.isValid()) newest = LongPast();
    // A stored payment time from the future must not hide every order paid until then.
    QDateTime start = std::min(newest, c_.now);
    if (forced) start = start.addYears(-3);
    return DateTimeText(start);
}

void OrderDownloader::ApplyStyleNumbers(const QList<FoldedOrder>& orders) {
    const StyleNumberSettings settings = StyleNumberSettings::Load(c_.run_dir);
    if (!settings.automatic) return;
    ShortNameFile mirror = ShortNameFile::Load(c_.run_dir.ShortNameIni(c_.user_name));
    QStringList titles;
    for (const FoldedOrder& order : orders) titles += order.product_names;
    for (const QString& title : titles) {
        const QString short_name = StyleNumberRule(title, settings.bytes, settings.position).trimmed();
        mirror.Set(title, short_name);
        AddAutomaticShortName(c_.store, title, short_name);
    }
    mirror.Save();
}

bool OrderDownloader::StorePage(const OrderPage& page, const DownloadProgress& progress) {
    for (qsizetype i = 0; i < page.orders.size(); ++i) ReportOrderProgress(progress, page, i);
    ApplyStyleNumbers(page.orders);
    const qsizetype refused_before = unstorable_.size();
    if (!StoreOrderPage(c_.store, page.orders, kStatusWaiting, true, &unstorable_, c_.market.Traits().id,
                        c_.shop)) {
        store_error_ = c_.store.LastError();
        return false;
    }
    refused_ += page.refused;
    stored_ += static_cast<int>(page.orders.size() - (unstorable_.size() - refused_before));
    return true;
}

OrderDownloader::Result OrderDownloader::RunRenewing(bool forced, const DownloadProgress& progress,
                                                     bool* renewed) {
    if (renewed) *renewed = false;
    const Result result = Run(forced, progress);
    if (result != Result::kFirstPageFailed || !c_.market.RenewAuthorisation()) return result;
    if (renewed) *renewed = true;
    return Run(forced, progress);
}

OrderDownloader::Result OrderDownloader::Run(bool forced, const DownloadProgress& progress) {
    auto phase = [&progress](const QString& text) {
        if (progress.phase) progress.phase(text);
    };
    phase(QStringLiteral("正在查找订单，请稍后...\r\n"));
    phase(QStringLiteral("正在更新已下载订单状态\r\n"));
    RefreshStored(kStatusWaiting, progress);
    phase(QStringLiteral("核对完成，开始查找待发货订单"));
    phase(QStringLiteral("正在更新退款订单状态\r\n"));
    RefreshStored(kStatusRefunding, progress);
    phase(QStringLiteral("核对完成，开始查找待发货订单"));
    if (progress.percent) progress.percent(0);

    const PagesEnd ending = c_.market.Orders({kStatusWaiting, StartTime(forced), FoldMode::kWaiting},
                                             c_.parallelism, [&](OrderPage& page) {
                                                 phase(QStringLiteral("正在下载，请稍后..."));
                                                 return StorePage(page, progress);
                                             });
    switch (ending) {
        case PagesEnd::kFirstPageFailed:
            return Result::kFirstPageFailed;
        case PagesEnd::kNone:
            phase(QStringLiteral("无等待发货的订单..."));
            return Result::kNothingWaiting;
        case PagesEnd::kStopped:
            phase(QStringLiteral("订单保存失败：") + store_error_);
            return Result::kStoreFailed;
        case PagesEnd::kCallFailed:
            phase(QStringLiteral("下载中断，已下载的订单已保存，请稍后重新下载。"));
            return Result::kStoppedEarly;
        case PagesEnd::kDone:
            break;
    }
    if (!unstorable_.isEmpty()) {
        phase(QStringLiteral("下载完成，%1条订单无法保存：").arg(unstorable_.size()) +
              unstorable_.join(QStringLiteral("；")));
        return Result::kDone;
    }
    phase(QStringLiteral("下载完成"));
    return Result::kDone;
}

}  // namespace oa
