#include "sync/RefundDownload.h"

#include <algorithm>

#include "common/TextCodec.h"
#include "config/AtomicFile.h"
#include "config/RunDirectory.h"
#include "orders/OrderEdits.h"
#include "orders/OrderStatus.h"
#include "orders/StyleNumber.h"
#include "store/OrderStore.h"
#include "sync/OrderPageStore.h"

namespace oa {

QList<int> RefundDownloader::Recheck(const QList<Row>& rows, const DownloadProgress& progress) {
    const QString checking = QStringLiteral("正在核对列表中订单状态\r\n");
    if (progress.append_phase) {
        progress.append_phase(checking);
    } else if (progress.phase) {
        progress.phase(checking);
    }
    QStringList numbers;
    for (const Row& row : rows) numbers.append(row.order_number);
    const QList<OrderDetail> details = c_.market.Details(numbers, c_.parallelism);
    QString log;
    QList<int> finished;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (progress.percent) progress.percent(static_cast<int>((i + 1) * 100 / rows.size()));
        if (progress.counter)
            progress.counter(QStringLiteral("共：%1条，已核对：%2条").arg(rows.size()).arg(i + 1));
        const OrderDetail& detail = details[i];
        log += rows[i].order_number + QStringLiteral("   ") + detail.status + QStringLiteral("\r\n");
        // A detail that could not be read leaves the stored row as it is.
        if (!detail.Fetched()) continue;
        SaveRefreshedOrder(c_.store, rows[i].id, detail.status, detail.message, detail.MemoValue());
        if (IsFinishedStatus(detail.status)) finished.append(static_cast<int>(i));
    }
    std::sort(finished.begin(), finished.end(), std::greater<>());
    for (int position : finished) DeleteOrderRow(c_.store, rows[position].id);
    WriteFileAtomically(c_.run_dir.RefundLog(c_.user_name), EncodeGb18030(log));
    if (progress.phase) progress.phase(QStringLiteral("核对完成，开始查找待发货订单"));
    return finished;
}

RefundDownloader::Result RefundDownloader::Download(const DownloadProgress& progress) {
    if (progress.percent) progress.percent(0);
    const StyleNumberSettings settings = StyleNumberSettings::Load(c_.run_dir);
    // No start time: every shipped order, whatever its payment time.
    const PagesEnd ending = c_.market.Orders(
        {kStatusShipped, QString(), FoldMode::kRefund}, c_.parallelism, [&](OrderPage& page) {
            if (progress.phase) progress.phase(QStringLiteral("正在下载，请稍后。。。"));
            QList<FoldedOrder> waiting_for_consent;
            for (qsizetype i = 0; i < page.orders.size(); ++i) {
                ReportOrderProgress(progress, page, i);
                const FoldedOrder& folded = page.orders[i];
                if (settings.automatic) {
                    // Here the short name is always the back of the title, untrimmed, and the mirror file is
                    // not written.
                    for (const QString& title : folded.product_names)
                        AddAutomaticShortName(c_.store, title,
                                              StyleNumberRule(title, settings.bytes, QStringLiteral("后")));
                }
                if (folded.detail.status == kStatusRefunding) waiting_for_consent.append(folded);
            }
            refused_ += page.refused;
            if (!StoreOrderPage(c_.store, waiting_for_consent, kStatusRefunding, false, nullptr,
                                c_.market.Traits().id, c_.shop)) {
                store_error_ = c_.store.LastError();
                return false;
            }
            stored_ += static_cast<int>(waiting_for_consent.size());
            return true;
        });
    switch (ending) {
        case PagesEnd::kFirstPageFailed:
            return Result::kFirstCallFailed;
        case PagesEnd::kNone:
            if (progress.phase) progress.phase(QStringLiteral("无等待发货的订单"));
            return Result::kNothingShipped;
        case PagesEnd::kStopped:
            if (progress.phase) progress.phase(QStringLiteral("订单保存失败：") + store_error_);
            return Result::kStoreFailed;
        case PagesEnd::kCallFailed:
            if (progress.phase)
                progress.phase(QStringLiteral("下载中断，已下载的订单已保存，请稍后重新下载。"));
            return Result::kDone;
        case PagesEnd::kDone:
            break;
    }
    if (progress.phase) progress.phase(QStringLiteral("下载完成"));
    return Result::kDone;
}

QList<RefundDownloader::Row> RefundDownloader::StoredRows(OrderStore& store) {
    QList<Row> rows;
    RecordCursor refunds =
        store.Query(QStringLiteral("SELECT ID, 订单号 FROM [订单详表] WHERE 订单状态 = ? ORDER BY ID"),
                    {kStatusRefunding});
    while (refunds.Next())
        rows.append({refunds.Integer(QStringLiteral("ID")), refunds.Text(QStringLiteral("订单号"))});
    return rows;
}

}  // namespace oa
