#include "session/BackgroundRuns.h"

#include <QNetworkAccessManager>

#include "common/Clock.h"
#include "common/Notifier.h"
#include "config/Endpoints.h"
#include "orders/OrderLists.h"
#include "platform/HttpClient.h"
#include "platform/SharedCookieJar.h"
#include "platform/TokenService.h"
#include "session/ShopSession.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

// A run shows no box: what the token renewal would say is kept as the run's reason.
class QuietNotifier : public Notifier {
  public:
    void Notify(const QString& text, const QString&) override { last = text; }
    QString last;
};

// A run shows nothing while it goes.
DownloadProgress Quiet() {
    return {[](const QString&) {}, [](const QString&) {}, [](int) {}, [](const QString&) {}};
}

// The clock read from the run's thread: the time now, from the session's clock, which only hands it out.
class BorrowedClock : public Clock {
  public:
    explicit BorrowedClock(const Clock& clock) : clock_(clock) {}
    QDateTime Now() const override { return clock_.Now(); }

  private:
    const Clock& clock_;
};

// The transports, tokens and shop of a run on a thread of its own.
struct OwnTransports {
    OwnTransports(const RunDirectory& run_dir, const Endpoints& endpoints, UserContext& user,
                  const Clock& session_clock)
        : http(network, quiet,
               HttpLimits{endpoints.timeout_ms, endpoints.deadline_ms, endpoints.max_answer_bytes}),
          clock(session_clock),
          tokens(http, endpoints, run_dir, clock, quiet),
          shop(run_dir, endpoints, http, tokens, user, clock) {
        network.setCookieJar(new SharedCookieJar);
    }
    QNetworkAccessManager network;
    QuietNotifier quiet;
    HttpClient http;
    BorrowedClock clock;
    TokenService tokens;
    ShopSession shop;
};

}  // namespace

void AdoptRenewedToken(UserContext* session_user, const UserContext& after_run) {
    if (after_run.access_token == session_user->access_token ||
        after_run.access_token_time <= session_user->access_token_time)
        return;
    session_user->access_token = after_run.access_token;
    session_user->access_token_time = after_run.access_token_time;
    session_user->refresh_token = after_run.refresh_token;
    session_user->member_id = after_run.member_id;
}

QueuePass ShipQueueInBackground(const RunDirectory& run_dir, const Endpoints& endpoints, UserContext* user,
                                const Clock& clock) {
    OwnTransports own(run_dir, endpoints, *user, clock);
    QString error;
    std::unique_ptr<OrderStore> store = own.shop.OpenStore(&error);
    if (!store) return {};
    return ShipmentQueue::Ship(own.shop.ShipmentContext(*store));
}

AutoDownloadRun RunAutomaticDownload(const RunDirectory& run_dir, const Endpoints& endpoints,
                                     const UserContext& signed_in, const Clock& session_clock, bool refunds) {
    AutoDownloadRun run;
    run.refunds = refunds;
    run.user = signed_in;
    OwnTransports own(run_dir, endpoints, run.user, session_clock);
    ShopSession& shop = own.shop;
    const QuietNotifier& quiet = own.quiet;
    QString error;
    std::unique_ptr<OrderStore> store = shop.OpenStore(&error);
    if (!store) {
        run.ok = false;
        run.why = QStringLiteral("订单数据库打不开：") + error;
        return run;
    }
    const qint64 newest = NewestOrderId(*store);
    const DownloadRun orders = shop.Download(*store, false, Quiet());
    switch (orders.result) {
        case OrderDownloader::Result::kDone:
        case OrderDownloader::Result::kNothingWaiting:
            break;
        case OrderDownloader::Result::kFirstPageFailed:
            run.ok = false;
            run.why = orders.renewed ? QStringLiteral("平台没有给出订单列表，重新获取授权后仍然没有")
                                     : QStringLiteral("平台没有给出订单列表，") + quiet.last;
            break;
        case OrderDownloader::Result::kStoppedEarly:
            run.ok = false;
            run.why = QStringLiteral("下载中断：") +
                      (orders.transport.isEmpty() ? QStringLiteral("平台没有回答") : orders.transport);
            break;
        case OrderDownloader::Result::kStoreFailed:
            run.ok = false;
            run.why = QStringLiteral("订单没有保存：") + orders.store_error;
            break;
    }
    if (run.ok && refunds) {
        const RefundRun refund_run = shop.Refunds(*store, RefundDownloader::StoredRows(*store), Quiet());
        run.recycled = refund_run.recycled;
        run.kept = refund_run.kept;
        if (refund_run.result == RefundDownloader::Result::kFirstCallFailed ||
            refund_run.result == RefundDownloader::Result::kStoreFailed) {
            run.ok = false;
            run.why = refund_run.result == RefundDownloader::Result::kStoreFailed
                          ? QStringLiteral("退货订单没有保存：") + refund_run.store_error
                          : QStringLiteral("退货订单下载失败");
        }
    }
    run.new_orders = CountOrdersAfter(*store, newest);
    return run;
}

}  // namespace oa
