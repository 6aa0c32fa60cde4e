#include "gui/sync/AutoDownload.h"

#include <QThread>
#include <memory>

#include "config/DownloadSettings.h"
#include "gui/shell/AppSession.h"

namespace oa {

AutoDownload::AutoDownload(AppSession& session, std::function<bool()> busy, QObject* parent)
    : QObject(parent), session_(session), busy_(std::move(busy)) {
    timer_.setObjectName(QStringLiteral("自动下载时钟"));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AutoDownload::Tick);
}

AutoDownload::~AutoDownload() {
    // A run going on when the window closes ends first; its transports and store are its own.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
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
    const bool refunds = runs_ % 4 == 0;
    auto result = std::make_shared<AutoDownloadRun>();
    worker_ = QThread::create([result, refunds, run_dir = session_.run_dir, endpoints = session_.endpoints,
                               user = session_.user, &clock = *session_.clock] {
        *result = RunAutomaticDownload(run_dir, endpoints, user, clock, refunds);
    });
    worker_->setObjectName(QStringLiteral("自动下载"));
    connect(worker_, &QThread::finished, this, [this, result] {
        worker_->deleteLater();
        worker_ = nullptr;
        Ended(*result);
    });
    worker_->start();
}

void AutoDownload::Ended(AutoDownloadRun run) {
    running_ = false;
    AdoptRenewedToken(&session_.user, run.user);
    failures_ = run.ok ? 0 : failures_ + 1;
    run.failures_in_a_row = failures_;
    // The setting may have been turned off while the run went.
    if (Enabled()) timer_.start(interval_ms_);
    emit Finished(run);
}

}  // namespace oa
