#include "sync/OrderDownload.h"

#include "common/DateTimeText.h"
#include "config/RunDirectory.h"
#include "config/ShortNameFile.h"
#include "orders/OrderEdits.h"
#include "orders/OrderStatus.h"
#include "orders/StyleNumber.h"
#include "platform/OpenApi.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"
#include "store/OrderStore.h"
#include "sync/OrderPageStore.h"

namespace oa {
namespace {

constexpr int kPageSize = kOrderPageSize;

}  // namespace

int OrderPageCount(qint64 total) {
    if (total <= 0) return 0;
    return static_cast<int>(
        std::min<qint64>(total / kPageSize + (total % kPageSize ? 1 : 0), kMaxOrderPages));
}

QList<JsonNode> UsableRecords(const JsonNode& records, int* refused) {
    QList<JsonNode> usable;
    for (qsizetype i = 0; i < records.Size(); ++i) {
        const JsonNode record = records.At(i);
        if (record.Member("id").IdText().isEmpty()) {
            if (refused) ++*refused;
            continue;
        }
        usable.append(record);
    }
    return usable;
}

QStringList OrderNumbers(const QList<JsonNode>& records) {
    QStringList numbers;
    for (const JsonNode& record : records) numbers.append(record.Member("id").IdText());
    return numbers;
}

void ReportOrderProgress(const DownloadProgress& progress, int page, qint64 total, qsizetype index) {
    const qint64 done = static_cast<qint64>(page - 1) * kPageSize + index + 1;
    if (progress.percent) progress.percent(static_cast<int>(done * 100 / std::max<qint64>(1, total)));
    if (progress.counter) progress.counter(QStringLiteral("共：%1条，已下载：%2条").arg(total).arg(done));
}

QList<OrderDetail> OrderDownloader::Details(const QStringList& order_numbers) {
    return FetchOrderDetails(c_.api, c_.tokens, c_.user, order_numbers, c_.parallelism);
}

void OrderDownloader::RefreshStored(const QString& status, const DownloadProgress& progress) {
    QStringList numbers;
    {
        RecordCursor cursor =
            c_.store.Query(QStringLiteral("SELECT 订单号 FROM [订单详表] WHERE 订单状态=?"), {status});
        while (cursor.Next()) numbers.append(cursor.Text(QStringLiteral("订单号")));
    }
    for (qsizetype from = 0; from < numbers.size(); from += kPageSize) {
        const QStringList batch = numbers.mid(from, kPageSize);
        const QList<OrderDetail> details = Details(batch);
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
            c_.store.Query(QStringLiteral("SELECT max(付款时间) AS gmtPayment FROM [订单详表]"));
        if (cursor.Next()) newest = cursor.DateTime(QStringLiteral("gmtPayment"));
    }
    if (!newest.isValid()) newest = LongPast();
    // A stored payment time from the future must not hide every order paid until then.
    QDateTime start = std::min(newest, c_.now);
    if (forced) start = start.addYears(-3);
    return DateTimeText(start);
}

namespace {

OpenApiClient::Call ListPageCall(const UserContext& user, const QString& token, const QString& status,
                                 int page, const QString& since) {
    return {QStringLiteral("trade.order.orderList.get"),
            {{QStringLiteral("sellerMemberId"), user.member_id},
             {QStringLiteral("orderStatus"), status},
             {QStringLiteral("access_token"), token},
             {QStringLiteral("pageSize"), QString::number(kPageSize)},
             {QStringLiteral("pageNO"), QString::number(page)},
             {QStringLiteral("payStartTime"), since}}};
}

}  // namespace

QString FetchOrderListPage(OpenApiClient& api, TokenService& tokens, UserContext& user, const QString& status,
                           int page, const QString& since) {
    const OpenApiClient::Call call =
        ListPageCall(user, tokens.EnsureFreshToken(user, 10), status, page, since);
    return api.CallOpenApi(call.api_name, user.app_key, user.app_secret, call.params);
}

QString OrderDownloader::FetchListPage(const QString& status, int page, const QString& since) {
    return FetchOrderListPage(c_.api, c_.tokens, c_.user, status, page, since);
}

void OrderDownloader::ApplyStyleNumbers(const QList<FoldedOrder>& orders) {
    const StyleNumberSettings settings = StyleNumberSettings::Load(c_.run_dir);
    if (!settings.automatic) return;
    ShortNameFile mirror = ShortNameFile::Load(c_.run_dir.ShortNameIni(c_.user.user_name));
    QStringList titles;
    for (const FoldedOrder& order : orders) titles += order.product_names;
    for (const QString& title : titles) {
        const QString short_name = StyleNumberRule(title, settings.bytes, settings.position).trimmed();
        mirror.Set(title, short_name);
        AddAutomaticShortName(c_.store, title, short_name);
    }
    mirror.Save();
}

bool OrderDownloader::StorePage(Page& page, int number, qint64 total, const DownloadProgress& progress) {
    QList<FoldedOrder> folded;
    for (qsizetype i = 0; i < page.records.size(); ++i) {
        ReportOrderProgress(progress, number, total, i);
        folded.append(FoldOrder(page.records[i], ParseOrderDetail(page.details.value(i), c_.user.member_id),
                                FoldMode::kWaiting));
    }
    ApplyStyleNumbers(folded);
    const qsizetype refused_before = unstorable_.size();
    if (!StoreOrderPage(c_.store, folded, kStatusWaiting, true, &unstorable_)) {
        store_error_ = c_.store.LastError();
        return false;
    }
    stored_ += static_cast<int>(folded.size() - (unstorable_.size() - refused_before));
    return true;
}

OrderDownloader::Result OrderDownloader::RunRenewing(bool forced, const DownloadProgress& progress,
                                                     bool* renewed) {
    if (renewed) *renewed = false;
    const Result result = Run(forced, progress);
    if (result != Result::kFirstPageFailed || !c_.tokens.RefreshAccessToken(c_.user)) return result;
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

    const QString since = StartTime(forced);
    const QString first = FetchListPage(kStatusWaiting, 1, since);
    if (!AnswerSucceeded(first)) return Result::kFirstPageFailed;
    const ListPage page_one = ReadListPage(first);
    if (page_one.parsed && page_one.total == 0) {
        phase(QStringLiteral("无等待发货的订单..."));
        return Result::kNothingWaiting;
    }
    // The pages the first one promises, but no further than the first empty one. Page 1 is asked again, as
    // the download always has. The calls run as one pool kept `parallelism` deep: a list page's answer brings
    // the next list page (first, so list calls hide behind details) and its own details; pages are stored
    // in order, each in its transaction, as soon as its details are in.
    const int pages = OrderPageCount(page_one.total);
    const QString token = c_.tokens.EnsureFreshToken(c_.user, 10);
    struct Call {
        int page;
        qsizetype detail;  // -1 for the list page itself
    };
    QList<Call> calls = {{1, -1}};
    QList<Page> book(pages + 1);
    int last_page = pages;  // no page past this one is stored
    int next_to_store = 1;
    PageOutcome ending = PageOutcome::kStored;
    const auto store_ready = [&] {
        while (next_to_store <= last_page && book[next_to_store].listed &&
               book[next_to_store].arrived == book[next_to_store].records.size()) {
            phase(QStringLiteral("正在下载，请稍后..."));
            if (!StorePage(book[next_to_store], next_to_store, page_one.total, progress)) {
                ending = PageOutcome::kStoreFailed;
                last_page = next_to_store - 1;
                return;
            }
            book[next_to_store] = Page{};  // its rows are in the store; the answers are no longer needed
            book[next_to_store].listed = true;
            ++next_to_store;
        }
    };
    c_.api.CallOpenApiPool(
        c_.user.app_key, c_.user.app_secret, {ListPageCall(c_.user, token, kStatusWaiting, 1, since)},
        c_.parallelism, [&](qsizetype index, const QString& answer) {
            QList<OpenApiClient::Call> more;
            const Call call = calls[index];
            // After a stop, calls still out are let finish and set aside.
            if (call.page > last_page) return more;
            Page& page = book[call.page];
            if (call.detail >= 0) {
                page.details[call.detail] = answer;
                ++page.arrived;
                store_ready();
                return more;
            }
            const ListPage list = ReadListPage(answer);
            const PageOutcome outcome = !AnswerSucceeded(answer) || !list.parsed ? PageOutcome::kCallFailed
                                        : list.total == 0                        ? PageOutcome::kNoneWaiting
                                        : list.records.Size() == 0               ? PageOutcome::kEmpty
                                                                                 : PageOutcome::kStored;
            if (outcome != PageOutcome::kStored) {
                if (outcome != PageOutcome::kEmpty) ending = outcome;
                last_page = call.page - 1;
                store_ready();
                return more;
            }
            page.records = UsableRecords(list.records, &refused_);
            page.details = QStringList(page.records.size());
            page.listed = true;
            if (call.page < pages) {
                more.append(ListPageCall(c_.user, token, kStatusWaiting, call.page + 1, since));
                calls.append({call.page + 1, -1});
            }
            const QStringList numbers = OrderNumbers(page.records);
            for (qsizetype i = 0; i < numbers.size(); ++i) {
                more.append(
                    {QStringLiteral("trade.order.orderDetail.get"),
                     {{QStringLiteral("access_token"), token}, {QStringLiteral("orderId"), numbers[i]}}});
                calls.append({call.page, i});
            }
            store_ready();  // a page without usable records is complete at once
            return more;
        });
    if (ending == PageOutcome::kNoneWaiting) {
        phase(QStringLiteral("无等待发货的订单..."));
        return Result::kNothingWaiting;
    }
    if (ending == PageOutcome::kStoreFailed) {
        phase(QStringLiteral("订单保存失败：") + store_error_);
        return Result::kStoreFailed;
    }
    if (ending == PageOutcome::kCallFailed) {
        phase(QStringLiteral("下载中断，已下载的订单已保存，请稍后重新下载。"));
        return Result::kStoppedEarly;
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
