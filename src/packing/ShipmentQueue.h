#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "shipping/BatchShipment.h"

namespace oa {

class OrderStore;

// A parcel of the bench's list: checked here, and what became of its shipment.
struct QueuedParcel {
    enum class State { kWaiting = 0, kShipped = 1, kRefused = 2 };
    qint64 id = 0;
    QString order_number;
    QString waybill;
    QString receiver;
    QString checked_at;
    State state = State::kWaiting;
    QString reason;
    bool seen = false;
};

// The outcome of one pass over the queue.
struct QueuePass {
    int sent = 0;
    int shipped = 0;
    int refused = 0;
    int waiting = 0;  // still queued: another station ships it, or the platform's answer never came
};

// The shipment queue the packing bench fills: every checked order waits in the store until the batch
// shipment has reported it, so a closed window or a crash loses none, and any station ships what another
// left.
class ShipmentQueue {
  public:
    // This station's parcels checked since the day began, and refused ones not yet seen from any day;
    // newest first.
    static QList<QueuedParcel> Listed(OrderStore& store, const QString& station, const QDateTime& now);
    // Orders waiting in the queue, all stations; -1 when the store cannot be read.
    static int WaitingCount(OrderStore& store);
    // The packer has seen the refusal: the parcel leaves the list.
    static bool MarkSeen(OrderStore& store, qint64 id);
    // Ships every waiting order through the batch shipment, several calls at once, and records each
    // outcome: shipped, refused with the platform's reason, or still waiting (held by another station, or
    // no answer: the next pass looks it up first).
    static QueuePass Ship(const BatchShipment::Context& context);
};

}  // namespace oa
