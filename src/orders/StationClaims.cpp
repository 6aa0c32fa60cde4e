#include "orders/StationClaims.h"

#include <signal.h>
#include <time.h>

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <numeric>

#include "config/GlobalSettings.h"
#include "config/RunDirectory.h"
#include "orders/OrderStatus.h"
#include "store/OrderStore.h"
#include "store/SqlText.h"

namespace oa {
namespace {

qint64 BootMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

Station LoadStation(const RunDirectory& run_dir, const QString& user) {
    const StationSettings settings = StationSettings::Load(run_dir);
    return {settings.name, user, settings.lease_seconds, StoreWait{settings.store_wait_seconds},
            run_dir.UnsentPrintsFile()};
}

StationClaims::StationClaims(OrderStore& store, Station station, ClaimPurpose purpose)
    : store_(store),
      station_(std::move(station)),
      purpose_(static_cast<int>(purpose)),
      token_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    // Renewed whenever events run (a network wait, a print submission): a live run keeps its claims through
    // a call longer than the lease. Never inside another piece of work's transaction.
    renewal_.setInterval(std::max(1000, station_.lease_seconds * 1000 / 3));
    renewal_.callOnTimeout([this] {
        if (!store_.InTransaction()) Renew();
    });
}

StationClaims::~StationClaims() {
    Release();
}

bool StationClaims::TakeOnce(const QList<qint64>& ids, bool take_over, ClaimOutcome* outcome) {
    *outcome = {};
    OrderStore::Transaction transaction(store_, OrderStore::Isolation::kReadCommitted);
    if (!transaction.Active()) return false;
    const qint64 now = store_.ServerSeconds();
    if (now < 0) return false;
    const qint64 until = now + station_.lease_seconds;
    // A lapsed claim (or any, when taking over) is taken by a conditional update, which reads the row as it
    // is now even inside a transaction; a missing one by an insert that leaves a concurrent one standing.
    // Each is one statement over a batch of orders, and one read tells which rows carry this run's token.
    const qint64 process = QCoreApplication::applicationPid();
    QSet<qint64> taken;
    // Rows are locked in the order of their ids, whatever order the run lists them in, so two stations
    // claiming overlapping orders never wait for each other in a circle.
    QList<int> order(ids.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&ids](int a, int b) { return ids[a] < ids[b]; });
    constexpr qsizetype kBatch = 400;
    for (qsizetype from = 0; from < order.size(); from += kBatch) {
        const QList<int> batch = order.mid(from, kBatch);
        QVariantList batch_ids;
        for (const int i : batch) batch_ids.append(ids[i]);
        const QString in = QStringLiteral(" AND 订单ID IN (%1)").arg(Placeholders(batch.size()));
        if (!store_.Execute(QStringLiteral("UPDATE 订单认领 SET 站点=?, 用户=?, 进程=?, 到期=?, 令牌=? WHERE "
                                           "用途=? AND (到期<=? OR 1=?)") +
                                in,
                            QVariantList{station_.name, station_.user, process, until, token_, purpose_, now,
                                         take_over ? 1 : 0} +
                                batch_ids))
            return false;
        QVariantList rows;
        for (const QVariant& id : std::as_const(batch_ids))
            rows << id << purpose_ << station_.name << station_.user << process << until << token_;
        QStringList tuples(batch.size(), QStringLiteral("(?, ?, ?, ?, ?, ?, 0, ?)"));
        if (!store_.Execute(
                QStringLiteral("INSERT OR IGNORE INTO 订单认领 (订单ID, 用途, 站点, 用户, 进程, 到期, "
                               "发送中, 令牌) VALUES ") +
                    tuples.join(QStringLiteral(", ")),
                rows))
            return false;
        RecordCursor held = store_.Query(
            QStringLiteral("SELECT 订单ID, 站点, 用户, 发送中, 令牌 FROM 订单认领 WHERE 用途=?") + in,
            QVariantList{purpose_} + batch_ids);
        QHash<qint64, ClaimHolder> others;
        QSet<qint64> mine;
        QSet<qint64> sending;
        while (held.Next()) {
            const qint64 id = held.ValueAt(0).toLongLong();
            if (held.Text(QStringLiteral("令牌")) != token_) {
                others.insert(id, {0, held.Text(QStringLiteral("站点")), held.Text(QStringLiteral("用户"))});
                continue;
            }
            mine.insert(id);
            if (held.Integer(QStringLiteral("发送中")) != 0) sending.insert(id);
        }
        if (!held.Ok()) return false;
        for (const int i : batch) {
            const qint64 id = ids[i];
            if (!mine.contains(id)) {
                ClaimHolder holder = others.value(id);
                holder.position = i;
                outcome->elsewhere.append(holder);
                continue;
            }
            outcome->taken.append(i);
            if (sending.contains(id)) outcome->in_doubt.append(i);
            taken.insert(id);
        }
    }
    if (!transaction.Commit()) return false;
    std::sort(outcome->taken.begin(), outcome->taken.end());
    std::sort(outcome->in_doubt.begin(), outcome->in_doubt.end());
    std::sort(outcome->elsewhere.begin(), outcome->elsewhere.end(),
              [](const ClaimHolder& a, const ClaimHolder& b) { return a.position < b.position; });
    held_ += taken;
    for (const qint64 id : taken) lost_.remove(id);
    for (int i : outcome->in_doubt) sending_.insert(ids[i]);
    renewed_at_ = now;
    renewed_boot_ms_ = BootMs();
    if (!held_.isEmpty()) renewal_.start();
    return true;
}

bool StationClaims::Take(const QList<qint64>& ids, bool take_over, ClaimOutcome* outcome, QString* why) {
    return RetryStoreWork(
        store_, station_.wait, [&] { return TakeOnce(ids, take_over, outcome); }, why);
}

bool StationClaims::LockHeld(QSet<qint64>* ours) {
    ours->clear();
    const qint64 now = store_.ServerSeconds();
    if (now < 0) return false;
    if (!store_.Execute(QStringLiteral("UPDATE 订单认领 SET 到期=? WHERE 令牌=? AND 用途=?"),
                        {now + station_.lease_seconds, token_, purpose_}))
        return false;
    renewed_at_ = now;
    renewed_boot_ms_ = BootMs();
    if (store_.RowsAffected() >= held_.size()) {
        *ours = held_;
        return true;
    }
    // Fewer rows than held: another run took some over while this one did not renew (it was stopped).
    RecordCursor still = store_.Query(QStringLiteral("SELECT 订单ID FROM 订单认领 WHERE 令牌=? AND 用途=?"),
                                      {token_, purpose_});
    if (!still.Ok()) return false;
    while (still.Next()) ours->insert(still.ValueAt(0).toLongLong());
    return true;
}

bool StationClaims::Renew(bool force) {
    if (held_.isEmpty()) return true;
    // Renewed a moment ago by this computer's clock (sleep included): no need to ask the store's.
    if (!force && renewed_boot_ms_ >= 0 && BootMs() - renewed_boot_ms_ < station_.lease_seconds * 1000LL / 4)
        return true;
    const qint64 now = store_.ServerSeconds();
    if (now < 0) return false;
    if (!force && now - renewed_at_ < station_.lease_seconds / 3) return true;
    QSet<qint64> ours;
    if (!LockHeld(&ours)) return false;
    QList<qint64> gone;
    for (const qint64 id : std::as_const(held_))
        if (!ours.contains(id)) gone.append(id);
    MarkLost(gone);
    return true;
}

void StationClaims::MarkLost(const QList<qint64>& ids) {
    if (ids.isEmpty()) return;
    QHash<qint64, QString> holders;
    QVariantList values = {purpose_};
    for (const qint64 id : ids) values.append(id);
    RecordCursor now_held =
        store_.Query(QStringLiteral("SELECT 订单ID, 站点 FROM 订单认领 WHERE 用途=? AND 订单ID IN (%1)")
                         .arg(Placeholders(ids.size())),
                     values);
    while (now_held.Next()) holders.insert(now_held.ValueAt(0).toLongLong(), now_held.ValueAt(1).toString());
    for (const qint64 id : ids) {
        held_.remove(id);
        sending_.remove(id);
        lost_.insert(id, holders.value(id));
    }
    if (held_.isEmpty()) renewal_.stop();
}

QString StationClaims::LostText(const QHash<qint64, QString>& numbers) const {
    QMap<QString, QStringList> by_station;
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        if (lost_.contains(it.key())) by_station[lost_.value(it.key())].append(it.value());
    QStringList parts;
    for (auto it = by_station.begin(); it != by_station.end(); ++it) {
        it.value().sort();
        parts.append(QStringLiteral("订单 ") + it.value().join(QStringLiteral("、")) +
                     (it.key().isEmpty() ? QStringLiteral(" 已由另一台电脑接手")
                                         : QStringLiteral(" 已由 ") + it.key() + QStringLiteral(" 接手")));
    }
    return parts.join(QStringLiteral("；"));
}

bool StationClaims::MarkSending(qint64 id) {
    if (!held_.contains(id)) return false;
    Renew();
    qint64 matched = 0;
    if (!RetryStoreWork(store_, station_.wait, [&] {
            if (!store_.Execute(
                    QStringLiteral("UPDATE 订单认领 SET 发送中=1 WHERE 订单ID=? AND 用途=? AND 令牌=?"),
                    {id, purpose_, token_}))
                return false;
            matched = store_.RowsAffected();
            return true;
        }))
        return false;
    if (matched == 0) {
        MarkLost({id});
        return false;
    }
    sending_.insert(id);
    return true;
}

bool StationClaims::Finish(qint64 id) {
    if (!held_.contains(id)) return true;
    const bool ok = RetryStoreWork(store_, station_.wait, [&] {
        return store_.Execute(QStringLiteral("DELETE FROM 订单认领 WHERE 订单ID=? AND 用途=? AND 令牌=?"),
                              {id, purpose_, token_});
    });
    if (ok) {
        held_.remove(id);
        sending_.remove(id);
        if (held_.isEmpty()) renewal_.stop();
    }
    return ok;
}

bool StationClaims::Release(QString* why) {
    if (held_.isEmpty()) return true;
    const bool ok = RetryStoreWork(
        store_, station_.wait,
        [&] {
            // Every row under this run's token is one it holds. A call with no answer stays on record, its
            // lease ended, for the next run's lookup.
            OrderStore::Transaction transaction(store_);
            return transaction.Active() &&
                   store_.Execute(
                       QStringLiteral("UPDATE 订单认领 SET 到期=0 WHERE 用途=? AND 令牌=? AND 发送中<>0"),
                       {purpose_, token_}) &&
                   store_.Execute(QStringLiteral("DELETE FROM 订单认领 WHERE 用途=? AND 令牌=? AND 发送中=0"),
                                  {purpose_, token_}) &&
                   transaction.Commit();
        },
        why);
    // Given back or not, this run holds nothing more: what could not be given back lapses with its lease.
    renewal_.stop();
    held_.clear();
    sending_.clear();
    return ok;
}

bool StationClaims::EndLapsed(OrderStore& store, qint64 id, ClaimPurpose purpose, qint64 now) {
    return store.Execute(QStringLiteral("DELETE FROM 订单认领 WHERE 订单ID=? AND 用途=? AND 到期<=?"),
                         {id, static_cast<int>(purpose), now});
}

bool StationClaims::ReleaseStale(OrderStore& store, const QString& station, QString* why) {
    // Stale: claimed by a process of this station that no longer runs. The window and the command line of
    // one computer are one station, and each leaves the other's live claims alone.
    QList<qint64> gone;
    RecordCursor processes =
        store.Query(QStringLiteral("SELECT DISTINCT 进程 FROM 订单认领 WHERE 站点=? AND 到期>0"), {station});
    bool ok = processes.Ok();
    while (ok && processes.Next()) {
        const qint64 pid = processes.ValueAt(0).toLongLong();
        if (pid != QCoreApplication::applicationPid() &&
            (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)))
            gone.append(pid);
    }
    processes.Close();
    const QStringList& shipped = ShippedStatuses();
    const QString finished = QStringLiteral(
                                 "DELETE FROM 订单认领 WHERE 站点=? AND 进程=? AND 用途=? AND 订单ID IN "
                                 "(SELECT ID FROM 订单详表 WHERE 订单状态 IN (%1))")
                                 .arg(Placeholders(shipped.size()));
    for (const qint64 pid : gone) {
        // Its journal entries of orders the store already holds as shipped are done: it died between
        // storing the platform's answer and ending the entry.
        QVariantList values = {station, pid, static_cast<int>(ClaimPurpose::kShipment)};
        for (const QString& status : shipped) values.append(status);
        ok = ok && store.Execute(finished, values);
        ok = ok &&
             store.Execute(QStringLiteral("DELETE FROM 订单认领 WHERE 站点=? AND 进程=? AND 发送中=0"),
                           {station, pid}) &&
             store.Execute(QStringLiteral("UPDATE 订单认领 SET 到期=0 WHERE 站点=? AND 进程=?"),
                           {station, pid});
    }
    if (!ok && why) *why = StoreFailureText(store);
    return ok;
}

QString StationClaims::HeldElsewhereText(const QList<ClaimHolder>& holders,
                                         const QStringList& order_numbers) {
    QMap<QString, QStringList> by_station;
    for (const ClaimHolder& holder : holders) {
        const QString who =
            holder.station.isEmpty()
                ? QStringLiteral("另一台电脑")
                : holder.station + (holder.user.isEmpty()
                                        ? QString()
                                        : QStringLiteral("（") + holder.user + QStringLiteral("）"));
        by_station[who].append(order_numbers.value(holder.position));
    }
    QStringList parts;
    for (auto it = by_station.cbegin(); it != by_station.cend(); ++it)
        parts.append(QStringLiteral("订单 ") + it.value().join(QStringLiteral("、")) +
                     QStringLiteral(" 正在由 ") + it.key() + QStringLiteral(" 处理"));
    return parts.join(QStringLiteral("；"));
}

}  // namespace oa
