#include "gui/sync/AutoDownload.h"

#include "common/Notifier.h"
#include "config/DownloadSettings.h"
#include "gui/shell/AppSession.h"
#include "orders/OrderLists.h"
#include "platform/HttpClient.h"
#include "platform/OpenApi.h"
#include "platform/TokenService.h"
#include "store/OrderStore.h"
#include "store/StoreChoice.h"
#include "sync/OrderDownload.h"
#include "sync/RefundDownload.h"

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

}  // namespace

AutoDownload::AutoDownload(AppSession& session, std::function<bool()> busy, QObject* parent)
    : QObject(parent), session_(session), busy_(std::move(busy)) {
    timer_.setObjectName(QStringLiteral("自动下载时钟"));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AutoDownload::Tick);
}

void AutoDownload::Apply() {
    const int minutes = DownloadSettings::Load(session_.run_dir).auto_minutes;
    SetInterval(minutes > 0 ? minutes * 60 * 1000 : 0);
}

void AutoDownload::SetInterval(int ms) {
    interval_ms_ = ms;
    if (interval_ms_ <= 0)
        timer_.stop();
    else if (!running_)
        timer_.start(interval_ms_);
}

void AutoDownload::Reset() {
    if (Enabled() && !running_) timer_.start(interval_ms_);
}

void AutoDownload::Tick() {
    if (running_ || !Enabled()) return;
    if (busy_ && busy_()) {
        timer_.start(std::min(kAutoDownloadBusyRetryMs, interval_ms_));
        return;
    }
    running_ = true;
    ++runs_;
    AutoDownloadRun run = RunOnce(runs_ % 4 == 0);
    running_ = false;
    failures_ = run.ok ? 0 : failures_ + 1;
    run.failures_in_a_row = failures_;
    // The setting may have been turned off while the run went.
    if (Enabled()) timer_.start(interval_ms_);
    emit Finished(run);
}

AutoDownloadRun AutoDownload::RunOnce(bool refunds) {
    AutoDownloadRun run;
    run.refunds = refunds;
    QString error;
    std::unique_ptr<OrderStore> store = OpenUserStore(session_.run_dir, session_.user.user_name, &error);
    if (!store) {
        run.ok = false;
        run.why = QStringLiteral("订单数据库打不开：") + error;
        return run;
    }
    const qint64 newest = NewestOrderId(*store);
    OpenApiClient api(session_.Http(), session_.endpoints);
    QuietNotifier quiet;
    TokenService tokens(session_.Http(), session_.endpoints, session_.run_dir, *session_.clock, quiet);
    const OrderDownloader::Context context{*store,
                                           api,
                                           tokens,
                                           session_.user,
                                           session_.run_dir,
                                           session_.clock->Now(),
                                           DownloadSettings::Load(session_.run_dir).parallelism};
    OrderDownloader orders(context);
    bool renewed = false;
    switch (orders.RunRenewing(false, Quiet(), &renewed)) {
        case OrderDownloader::Result::kDone:
        case OrderDownloader::Result::kNothingWaiting:
            break;
        case OrderDownloader::Result::kFirstPageFailed:
            run.ok = false;
            run.why = renewed ? QStringLiteral("平台没有给出订单列表，重新获取授权后仍然没有")
                              : QStringLiteral("平台没有给出订单列表，") + quiet.last;
            break;
        case OrderDownloader::Result::kStoppedEarly:
            run.ok = false;
            run.why = QStringLiteral("下载中断：") + (session_.Http().LastFailure().isEmpty()
                                                          ? QStringLiteral("平台没有回答")
                                                          : session_.Http().LastFailure());
            break;
        case OrderDownloader::Result::kStoreFailed:
            run.ok = false;
            run.why = QStringLiteral("订单没有保存：") + orders.StoreError();
            break;
    }
    if (run.ok && refunds) {
        RefundDownloader refund_download(context);
        refund_download.Recheck(RefundDownloader::StoredRows(*store), Quiet());
        const RefundDownloader::Result result = refund_download.Download(Quiet());
        if (result == RefundDownloader::Result::kFirstCallFailed ||
            result == RefundDownloader::Result::kStoreFailed) {
            run.ok = false;
            run.why = result == RefundDownloader::Result::kStoreFailed
                          ? QStringLiteral("退货订单没有保存：") + refund_download.StoreError()
                          : QStringLiteral("退货订单下载失败");
        }
    }
    run.new_orders = CountOrdersAfter(*store, newest);
    return run;
}

}  // namespace oa
