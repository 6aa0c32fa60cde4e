#include "sync/RefundDownload.h"

#include <algorithm>

#include "common/TextCodec.h"
#include "config/AtomicFile.h"
#include "config/RunDirectory.h"
#include "orders/OrderEdits.h"
#include "orders/OrderStatus.h"
#include "orders/StyleNumber.h"
#include "platform/OpenApi.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"
#include "store/OrderStore.h"
#include "sync/OrderPageStore.h"

namespace oa {
namespace {}  // namespace

QList<OrderDetail> RefundDownloader::Details(const QStringList& order_numbers) {
    return FetchOrderDetails(c_.api, c_.tokens, c_.user, order_numbers, c_.parallelism);
}

QList<int> RefundDownloader::Recheck(const QList<Row>& rows, const DownloadProgress& progress) {
    const QString checking = QStringLiteral("正在核对列表中订单状态\r\n");
    if (progress.append_phase) {
        progress.append_phase(checking);
    } else if (progress.phase) {
        progress.phase(checking);
    }
    QStringList numbers;
    for (const Row& row : rows) numbers.append(row.order_number);
    const QList<OrderDetail> details = Details(numbers);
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
        if (detail.status == QLatin1String("success") || detail.status == QLatin1String("cancel") ||
            detail.status == kStatusRefunded)
            finished.append(static_cast<int>(i));
    }
    std::sort(finished.begin(), finished.end(), std::greater<>());
    for (int position : finished) DeleteOrderRow(c_.store, rows[position].id);
    WriteFileAtomically(c_.run_dir.RefundLog(c_.user.user_name), EncodeGb18030(log));
    if (progress.phase) progress.phase(QStringLiteral("核对完成，开始查找待发货订单"));
    return finished;
}

RefundDownloader::Result RefundDownloader::Download(const DownloadProgress& progress) {
    // No start time: every shipped order, whatever its payment time.
    auto list_page = [this](int page) {
        return FetchOrderListPage(c_.api, c_.tokens, c_.user, kStatusShipped, page, QString());
    };
    if (progress.percent) progress.percent(0);
    const QString first = list_page(1);
    if (!AnswerSucceeded(first)) return Result::kFirstCallFailed;
    const ListPage head = ReadListPage(first);
    if (head.total == 0) {
        if (progress.phase) progress.phase(QStringLiteral("无等待发货的订单"));
        return Result::kNothingShipped;
    }
    const StyleNumberSettings settings = StyleNumberSettings::Load(c_.run_dir);
    // The pages the first one promises, but no further than the first empty one.
    const int pages = OrderPageCount(head.total);
    for (int page = 1; page <= pages; ++page) {
        if (progress.phase) progress.phase(QStringLiteral("正在下载，请稍后。。。"));
        const ListPage list = ReadListPage(list_page(page));
        if (list.records.Size() == 0) break;
        const QList<JsonNode> records = UsableRecords(list.records, &refused_);
        const QList<OrderDetail> details = Details(OrderNumbers(records));
        QList<FoldedOrder> waiting_for_consent;
        for (qsizetype i = 0; i < records.size(); ++i) {
            ReportOrderProgress(progress, page, head.total, i);
            FoldedOrder folded = FoldOrder(records[i], details[i], FoldMode::kRefund);
            if (settings.automatic) {
                // Here the short name is always the back of the title, untrimmed, and the mirror file is not
                // written.
                for (const QString& title : folded.product_names)
                    AddAutomaticShortName(c_.store, title,
                                          StyleNumberRule(title, settings.bytes, QStringLiteral("后")));
            }
            if (details[i].status == kStatusRefunding) waiting_for_consent.append(folded);
        }
        if (!StoreOrderPage(c_.store, waiting_for_consent, kStatusRefunding, false)) {
            store_error_ = c_.store.LastError();
            if (progress.phase) progress.phase(QStringLiteral("订单保存失败：") + store_error_);
            return Result::kStoreFailed;
        }
        stored_ += static_cast<int>(waiting_for_consent.size());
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
