#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "packing/ShipmentQueue.h"

class QThread;

namespace oa {

class AppSession;
class OrderStore;

// Ships the packing bench's queue in the background: a pass every few seconds while orders wait, and one
// soon after a parcel is queued. It belongs to the main window, so a closed bench window keeps shipping and
// what a crash left queued goes out after the next start. A pass runs on a thread with transports and a store
// connection of its own, so the window runs on meanwhile.
class PackingShipper : public QObject {
    Q_OBJECT
  public:
    PackingShipper(AppSession& session, std::function<OrderStore*()> store, QObject* parent = nullptr);
    ~PackingShipper() override;

    // A pass soon (a parcel was just queued).
    void Kick();
    // Passes wait while `hold` says other work runs (an automatic download); the timer's next tick tries
    // again.
    void HoldWhile(std::function<bool()> hold) { hold_ = std::move(hold); }
    bool Running() const { return running_; }
    const QueuePass& LastPass() const { return last_pass_; }

  signals:
    void Passed();

  private:
    void Run();

    AppSession& session_;
    QThread* worker_ = nullptr;
    std::function<OrderStore*()> store_;
    std::function<bool()> hold_;
    QTimer timer_;
    bool running_ = false;
    QueuePass last_pass_;
};

}  // namespace oa
