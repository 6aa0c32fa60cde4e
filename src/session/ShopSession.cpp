#include "session/ShopSession.h"

#include "common/Clock.h"
#include "config/DownloadSettings.h"
#include "config/GlobalSettings.h"
#include "config/RunDirectory.h"
#include "ewaybill/EwaybillAccount.h"
#include "market/alibaba/AlibabaMarketplace.h"
#include "orders/StationClaims.h"
#include "platform/HttpClient.h"
#include "platform/UserContext.h"
#include "printing/SellerMemo.h"
#include "printing/WaybillPrintSettings.h"
#include "refdata/CarrierListUpdate.h"
#include "store/OrderStore.h"
#include "store/StoreChoice.h"

namespace oa {

ShopSession::ShopSession(const RunDirectory& run_directory, const Endpoints& endpoint_set,
                         HttpClient& http_client, TokenService& token_service, UserContext& signed_in,
                         Clock& session_clock)
    : run_dir(run_directory),
      endpoints(endpoint_set),
      http(http_client),
      tokens(token_service),
      user(signed_in),
      clock(session_clock) {}

ShopSession::~ShopSession() = default;

Marketplace& ShopSession::Market() {
    if (!market_) market_ = std::make_unique<AlibabaMarketplace>(http, endpoints, tokens, user, run_dir);
    return *market_;
}

void ShopSession::UseMarketplace(std::unique_ptr<Marketplace> market) {
    market_ = std::move(market);
}

std::unique_ptr<OrderStore> ShopSession::OpenStore(QString* error) const {
    return OpenUserStore(run_dir, user.user_name, error);
}

OrderDownloader::Context ShopSession::DownloadContext(OrderStore& on) {
    return {on, Market(), run_dir, user.user_name, clock.Now(), DownloadSettings::Load(run_dir).parallelism};
}

BatchShipment::Context ShopSession::ShipmentContext(OrderStore& on) {
    return {on, Market(), run_dir, user.user_name, clock, ShipmentSettings::Load(run_dir).parallelism};
}

PackingBench::Context ShopSession::BenchContext(OrderStore& on, bool check_items, bool online) {
    return {on, LoadStation(run_dir, user.user_name), clock, check_items, online ? &Market() : nullptr};
}

DownloadRun ShopSession::Download(OrderStore& on, bool forced, const DownloadProgress& progress) {
    OrderDownloader downloader(DownloadContext(on));
    DownloadRun run;
    DownloadProgress watched = progress;
    watched.phase = [&run, &progress](const QString& text) {
        run.last_phase = text.trimmed();
        if (progress.phase) progress.phase(text);
    };
    run.result = downloader.RunRenewing(forced, watched, &run.renewed);
    run.stored = downloader.StoredCount();
    run.unstorable = downloader.Unstorable();
    run.store_error = downloader.StoreError();
    run.transport = http.LastFailure();
    return run;
}

RefundRun ShopSession::Refunds(OrderStore& on, const QList<RefundDownloader::Row>& rows,
                               const DownloadProgress& progress) {
    RefundDownloader downloader(DownloadContext(on));
    RefundRun run;
    run.removed = downloader.Recheck(rows, progress);
    run.result = downloader.Download(progress);
    run.stored = downloader.StoredCount();
    run.store_error = downloader.StoreError();
    // A refunded order's unshipped electronic waybill goes back to the carrier: neither wasted nor printed.
    EwaybillAccounts accounts(on, run_dir, user.user_name, http, endpoints, clock);
    run.kept = accounts.RecycleRefunded(&run.recycled);
    return run;
}

QString ShopSession::UpdateMemos(const QList<WaybillOrder>& printed, const std::function<void()>& ask_login,
                                 const std::function<void(int, int)>& progress) {
    if (!WaybillPrintSettings::Load(run_dir, user.user_name).update_memo) return {};
    QStringList unanswered;
    const int count = static_cast<int>(printed.size());
    for (int i = 0; i < count; ++i) {
        const WaybillOrder& order = printed[i];
        if (UpdateMemoAfterPrint(Market(), order.order_number, order.memo, order.carrier,
                                 order.waybill_number, ask_login) == MemoAnswer::kNoAnswer)
            unanswered.append(order.order_number);
        if (progress) progress(i + 1, count);
    }
    if (unanswered.isEmpty()) return {};
    // As the detail panel says it: without an answer the memo may not be on the marketplace.
    QString text =
        QStringLiteral(
            "以下订单的卖家备注没有改上：没有收到平台的回答，请检查网络后在订单详情里重新上传。\r\n") +
        unanswered.join(QStringLiteral("\r\n"));
    if (!http.LastFailure().isEmpty()) text += QStringLiteral("\r\n") + http.LastFailure();
    return text;
}

CarrierUpdate ShopSession::UpdateCarriers() {
    return UpdateCarrierList(Market(), run_dir);
}

}  // namespace oa
