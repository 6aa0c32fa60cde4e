#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "packing/ShipmentQueue.h"

namespace oa {

class AppSession;
class OrderStore;

// Ships the packing bench's queue in the background: a pass every few seconds while orders wait, and one
// soon after a parcel is queued. It belongs to the main window, so a closed bench window keeps shipping and
// what a crash left queued goes out after the next start. A pass lets the window run meanwhile.
class PackingShipper : public QObject {
    Q_OBJECT
  public:
    PackingShipper(AppSession& session, std::function<OrderStore*()> store, QObject* parent = nullptr);

    // A pass soon (a parcel was just queued).
    void Kick();
    // Passes wait while `hold` says other work runs (an automatic download); the timer's next tick tries again.
    void HoldWhile(std::function<bool()> hold) { hold_ = std::move(hold); }
    bool Running() const { return running_; }
    const QueuePass& LastPass() const { return last_pass_; }

  signals:
    void Passed();

  private:
    void Run();

    AppSession& session_;
    std::function<OrderStore*()> store_;
    std::function<bool()> hold_;
    QTimer timer_;
    bool running_ = false;
    QueuePass last_pass_;
};

}  // namespace oa
