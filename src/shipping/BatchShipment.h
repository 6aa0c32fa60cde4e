#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "market/Marketplace.h"

namespace oa {

class Clock;
class OrderStore;
class RunDirectory;
class StationClaims;
struct StoreWait;

// The counters of a run as the window shows them.
struct ShipmentProgress {
    int done = 0;
    int successes = 0;
    int failures = 0;
    int total = 0;
    QString Text() const;  // "发送完成i条，成功s条，失败f条"
};

// One batch shipment: each order reported to the platform (at most `parallelism` calls at once, 1 being one
// after another), each accepted order stored as shipped the moment its answer comes, each refused one kept
// with the platform's reason for the log. Exactly once across stations and crashes: the run claims its
// orders (an order another station is shipping is skipped and named), journals each call as "sending"
// before it goes out, and an order found "sending" from an earlier run (killed, timed out) is looked up on
// the platform first and sent again only if the platform does not show it sent.
class BatchShipment {
  public:
    struct Context {
        OrderStore& store;
        Marketplace& market;
        const RunDirectory& run_dir;
        const QString user_name;
        Clock& clock;
        int parallelism = 4;
    };
    explicit BatchShipment(Context context) : c_(context) {}

    // Runs over the orders; `progress` hears of every order as it ends.
    void Run(const QList<ShipmentOrder>& orders,
             const std::function<void(const ShipmentProgress&)>& progress);

    const ShipmentProgress& Progress() const { return progress_; }
    // The log lines of the refused orders, in the orders' order.
    QString FailureText() const;
    // "Log.txt" replaced by the header and the failure lines (GB18030), only when the run had failures.
    bool WriteLog() const;
    // Orders the platform accepted but the store could not mark: they must not be sent again.
    const QStringList& UnsavedOrders() const { return unsaved_; }
    // Orders the store holds as shipped already (or the trade as done): never sent again, only named.
    const QStringList& AlreadyShipped() const { return already_shipped_; }
    // "N条订单已经发货，没有再发：…"; empty when there were none.
    QString AlreadyShippedText() const;
    // Orders another station is shipping now, named with the station; empty when none.
    const QString& HeldElsewhere() const { return held_elsewhere_; }
    // Orders whose earlier call had no answer and whose state the platform could not tell now: not sent.
    const QStringList& Unconfirmed() const { return unconfirmed_; }
    // The platform's reason for each order it refused (and does not show shipped), by order number.
    const QHash<QString, QString>& Refusals() const { return refusals_; }
    // Orders whose call failed (no answer, or refused) but which the platform shows shipped: still failures
    // in the counters and the log, stored as shipped.
    const QStringList& ConfirmedAfterwards() const { return confirmed_; }
    // Whether the platform holds the order shipped by this run (accepted, or found shipped afterwards).
    bool Accepted(const QString& order_number) const { return accepted_.contains(order_number); }
    // Why an order of the run was not shipped by it: the platform's refusal, the claim, the store; "已经发货"
    // for one shipped before. Empty for an accepted order.
    QString ReasonNotShipped(const QString& order_number) const;
    // Everything left out or settled afterwards, in one text for the window and the command line; empty when
    // nothing was.
    QString LeftOutText() const;

  private:
    struct Unsettled {
        qsizetype position;  // in the orders sent
        bool answered;       // refused, as against no answer at all
    };
    void Settle(const QList<ShipmentOrder>& orders, const QList<qint64>& order_ids,
                const QList<Unsettled>& unsettled, StationClaims& claims, const QDateTime& shipped_day,
                const StoreWait& wait);

    Context c_;
    ShipmentProgress progress_;
    QStringList failures_;  // indexed by order position; empty for successes
    QStringList already_shipped_;
    QStringList unsaved_;
    QStringList unconfirmed_;
    QHash<QString, QString> refusals_;
    QStringList confirmed_;  // failed, found shipped on the platform afterwards
    QStringList not_stored_;
    QString held_elsewhere_;
    QHash<qint64, QString> lost_;  // orders another station took over while this run was stopped, by id
    QString lost_text_;
    QSet<QString> accepted_;
    QHash<QString, QString> reasons_;  // by order number, for orders not accepted
};

}  // namespace oa
