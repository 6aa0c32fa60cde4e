#pragma once

#include <QString>
#include <QStringList>

#include "packing/ShipmentQueue.h"
#include "platform/UserContext.h"

namespace oa {

class Clock;
class RunDirectory;
struct Endpoints;

// What one automatic run did.
struct AutoDownloadRun {
    bool ok = true;
    QString why;                // the failure, as the tray's tip says it
    int new_orders = 0;         // orders the store did not hold before the run
    bool refunds = false;       // the refund download ran too
    int recycled = 0;           // e-waybill numbers of refunded orders recycled after it
    QStringList kept;           // numbers that could not be recycled, a text each
    int failures_in_a_row = 0;  // this run included
    UserContext user;           // the user after the run: a renewed token comes back in it
};

// The automatic download's run (the order download, and with `refunds` the refund download with its
// recycling) on transports, tokens and a store connection of its own, made and ended in the calling thread:
// it runs off the window's thread, and closing a window in the middle of it touches nothing of it. It shows
// nothing; what a renewal would say becomes the run's reason.
AutoDownloadRun RunAutomaticDownload(const RunDirectory& run_dir, const Endpoints& endpoints,
                                     const UserContext& user, const Clock& clock, bool refunds);

// One pass of the packing bench's shipment queue, the same way: off the window's thread, on transports and a
// store connection of its own. `user` comes back with a token the pass renewed.
QueuePass ShipQueueInBackground(const RunDirectory& run_dir, const Endpoints& endpoints, UserContext* user,
                                const Clock& clock);

// After a background run, back on the session's thread: a token the run renewed becomes the session's.
void AdoptRenewedToken(UserContext* session_user, const UserContext& after_run);

}  // namespace oa
