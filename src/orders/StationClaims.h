#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>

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
    // This computer's list of print runs whose job never went out while their recorded write-back could not
    // be dropped (the database gone); empty keeps no list.
    QString unsent_prints;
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
// once. A claim records the station, the user, the run's token and a lease on the store's clock; a station
// that is gone (killed, unplugged) frees its orders when the lease passes, and its own start-up frees them
// at once. A run that was frozen past its lease (stopped, a laptop asleep, a network cut) may find its
// orders taken over when it wakes: every write it makes under a claim compares the token in the same
// statement, so it changes nothing another run holds now, and the orders it lost are named (Lost). The
// lease is renewed whenever events run (a network wait, a print submission), so a live run keeps its
// orders through calls longer than the lease. A claim is not "printed" or "shipped": the run marks that
// separately when the print system or the platform took the order. Every claim still held when the object
// ends is given back.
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
    // Extends the lease of every claim held once a third of it has passed (at once when forced); a claim
    // another run took meanwhile leaves Held() for Lost(). False when the store could not be asked.
    bool Renew(bool force = false);
    // Renews every claim this run still holds and reads which they are (ours). Inside a transaction the rows
    // stay locked against a takeover until it ends; the caller names the rest with MarkLost once it is
    // committed. False when the store failed.
    bool LockHeld(QSet<qint64>* ours);
    // A shipment call for the order is about to go out: if the station dies before the answer, the next run
    // looks the order up before sending it again. False when the claim is no longer this run's (the order
    // is then in Lost()) or the store failed; the call must not go out either way.
    bool MarkSending(qint64 id);
    // The order is done (its answer stored, or refused): its claim ends.
    bool Finish(qint64 id);
    // Gives back every claim held, waiting for a lost database as the station's wait allows; an order whose
    // shipment call had no answer stays marked for the lookup, free to any station at once.
    bool Release(QString* why = nullptr);
    const QSet<qint64>& Held() const { return held_; }
    // This run's token, written with each of its claims.
    const QString& Token() const { return token_; }
    int Purpose() const { return purpose_; }
    const Station& Owner() const { return station_; }
    // Orders this run claimed and another run has taken over since, with the station that holds them now
    // (empty when it already let them go).
    const QHash<qint64, QString>& Lost() const { return lost_; }
    // Moves the orders from Held() to Lost(), naming who holds them now.
    void MarkLost(const QList<qint64>& ids);
    // "订单 1、2 已由 站点2 接手" for those of the orders given (id → order number) that were lost.
    QString LostText(const QHash<qint64, QString>& numbers) const;

    // Ends the order's claim for the purpose when its lease has passed (the work it stood for is done).
    static bool EndLapsed(OrderStore& store, qint64 id, ClaimPurpose purpose, qint64 now);
    // At a station's start: its own claims from processes that ended without giving them back.
    static bool ReleaseStale(OrderStore& store, const QString& station, QString* why = nullptr);
    // "订单 1, 2 正在由 站点A（user）处理"
    static QString HeldElsewhereText(const QList<ClaimHolder>& holders, const QStringList& order_numbers);

  private:
    bool TakeOnce(const QList<qint64>& ids, bool take_over, ClaimOutcome* outcome);

    OrderStore& store_;
    Station station_;
    int purpose_;
    QString token_;
    QSet<qint64> held_;
    QSet<qint64> sending_;
    QHash<qint64, QString> lost_;
    qint64 renewed_at_ = 0;
    qint64 renewed_boot_ms_ = -1;  // the same moment on this computer's clock, which runs on through sleep
    QTimer renewal_;
};

}  // namespace oa
