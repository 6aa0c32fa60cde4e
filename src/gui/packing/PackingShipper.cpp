#include "gui/packing/PackingShipper.h"

#include <QThread>
#include <memory>

#include "config/GlobalSettings.h"
#include "gui/shell/AppSession.h"
#include "session/BackgroundRuns.h"

namespace oa {
namespace {

constexpr int kPassMs = 5000;

}  // namespace

PackingShipper::PackingShipper(AppSession& session, std::function<OrderStore*()> store, QObject* parent)
    : QObject(parent), session_(session), store_(std::move(store)) {
    timer_.setInterval(kPassMs);
    connect(&timer_, &QTimer::timeout, this, &PackingShipper::Run);
    timer_.start();
    Kick();
}

void PackingShipper::Kick() {
    QTimer::singleShot(0, this, &PackingShipper::Run);
}

PackingShipper::~PackingShipper() {
    // A pass going on when the window closes ends first; its transports and store are its own.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

void PackingShipper::Run() {
    OrderStore* store = store_();
    if (running_ || !store || session_.user.access_token.isEmpty() || (hold_ && hold_())) return;
    if (ShipmentQueue::WaitingCount(*store) <= 0) return;
    running_ = true;
    struct Pass {
        QueuePass pass;
        UserContext user;
    };
    auto result = std::make_shared<Pass>();
    result->user = session_.user;
    worker_ = QThread::create(
        [result, run_dir = session_.run_dir, endpoints = session_.endpoints, &clock = *session_.clock] {
            result->pass = ShipQueueInBackground(run_dir, endpoints, &result->user, clock);
        });
    worker_->setObjectName(QStringLiteral("发货队列"));
    connect(worker_, &QThread::finished, this, [this, result] {
        worker_->deleteLater();
        worker_ = nullptr;
        AdoptRenewedToken(&session_.user, result->user);
        last_pass_ = result->pass;
        running_ = false;
        emit Passed();
    });
    worker_->start();
}

}  // namespace oa
