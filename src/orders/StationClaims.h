#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "store/StoreRetry.h"

namespace oa {

class OrderStore;
class RunDirectory;

// What a claim is for; each order may be claimed once per purpose at a time.
enum class ClaimPurpose { kWaybill = 1, kDeliveryNote = 2, kShipment = 3, kCheck = 4 };

// Who claims: this station (its name, the user working on it) and how long a claim lasts unrenewed.
struct Station {
    QString name;
    QString user;
    int lease_seconds = 120;
    StoreWait wait;
};

// This station as its settings (站点) name it, for the user.
Station LoadStation(const RunDirectory& run_dir, const QString& user);

// An order another station holds, by position in the orders given.
struct ClaimHolder {
    int position = 0;
    QString station;
    QString user;
};

struct ClaimOutcome {
    QList<int> taken;              // positions claimed by this run
    QList<ClaimHolder> elsewhere;  // positions under another station's live claim, left alone
    QList<int> in_doubt;           // taken positions whose shipment call went out earlier with no answer
};

// Claims of one run on orders in the store, so that two stations never print or ship the same order at
// once. A claim records the station, the user and a lease on the store's clock; a station that is gone
// (killed, unplugged) frees its orders when the lease passes, and its own start-up frees them at once. A
// claim is not "printed" or "shipped": the run marks that separately when the print system or the platform
// took the order. Every claim still held when the object ends is given back.
class StationClaims {
  public:
    StationClaims(OrderStore& store, Station station, ClaimPurpose purpose);
    ~StationClaims();
    StationClaims(const StationClaims&) = delete;
    StationClaims& operator=(const StationClaims&) = delete;

    // Claims the orders in one transaction, tried again whole after a deadlock. An order under another
    // station's live claim is left alone, unless take_over (the seller said the other station is gone).
    // False with the reason when the store failed; nothing is claimed then.
    bool Take(const QList<qint64>& ids, bool take_over, ClaimOutcome* outcome, QString* why);
    // Extends the lease of every claim held once a third of it has passed; call it during long work.
    void Renew();
    // A shipment call for the order is about to go out: if the station dies before the answer, the next run
    // looks the order up before sending it again.
    bool MarkSending(qint64 id);
    // The order is done (its answer stored, or refused): its claim ends.
    bool Finish(qint64 id);
    // Gives back every claim held, waiting for a lost database as the station's wait allows; an order whose
    // shipment call had no answer stays marked for the lookup, free to any station at once.
    bool Release(QString* why = nullptr);
    const QSet<qint64>& Held() const { return held_; }

    // At a station's start: its own claims from processes that ended without giving them back.
    static bool ReleaseStale(OrderStore& store, const QString& station, QString* why = nullptr);
    // "订单 1, 2 正在由 站点A（user）处理"
    static QString HeldElsewhereText(const QList<ClaimHolder>& holders, const QStringList& order_numbers);

  private:
    bool TakeOnce(const QList<qint64>& ids, bool take_over, ClaimOutcome* outcome);

    OrderStore& store_;
    Station station_;
    int purpose_;
    QSet<qint64> held_;
    QSet<qint64> sending_;
    qint64 renewed_at_ = 0;
};

}  // namespace oa
