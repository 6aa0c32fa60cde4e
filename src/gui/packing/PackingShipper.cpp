#include "gui/packing/PackingShipper.h"

#include "config/GlobalSettings.h"
#include "gui/shell/AppSession.h"
#include "platform/OpenApi.h"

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

void PackingShipper::Run() {
    OrderStore* store = store_();
    if (running_ || !store || session_.user.access_token.isEmpty() || (hold_ && hold_())) return;
    if (ShipmentQueue::WaitingCount(*store) <= 0) return;
    running_ = true;
    OpenApiClient api(session_.Http(), session_.endpoints);
    last_pass_ = ShipmentQueue::Ship({*store, api, session_.Tokens(), session_.user, session_.run_dir,
                                      *session_.clock, ShipmentSettings::Load(session_.run_dir).parallelism});
    running_ = false;
    emit Passed();
}

}  // namespace oa
