#include "printing/PrintRun.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <thread>

#include "config/RunDirectory.h"
#include "printing/RenderedJob.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"
#include "store/SqlText.h"
#include "store/StoreRetry.h"

namespace oa {

namespace {

QString StateColumn(bool waybill) {
    return waybill ? QStringLiteral("快递单打印状态") : QStringLiteral("发货单打印状态");
}

// One run's recorded write-back onto its orders: the mark, and on a waybill the carrier and number, in one
// statement; then the record ends. An order whose record another station already applied is not touched.
bool ApplyWriteBack(OrderStore& store, int purpose, const QString& token) {
    const QString row =
        QStringLiteral("FROM 打印写回 w WHERE w.订单ID = 订单详表.ID AND w.用途 = %1").arg(purpose);
    const bool waybill = purpose == static_cast<int>(ClaimPurpose::kWaybill);
    QString set = StateColumn(waybill) + QStringLiteral("=(SELECT w.标记 ") + row + QLatin1Char(')');
    if (waybill)
        set +=
            QStringLiteral(", 物流公司=(SELECT w.物流公司 ") + row +
            QStringLiteral("), 运单号=(SELECT CASE WHEN w.有单号=1 THEN w.运单号 ELSE 订单详表.运单号 END ") +
            row + QLatin1Char(')');
    return store.Execute(
               QStringLiteral("UPDATE 订单详表 SET ") + set +
                   QStringLiteral(" WHERE ID IN (SELECT 订单ID FROM 打印写回 WHERE 用途=? AND 令牌=?)"),
               {purpose, token}) &&
           store.Execute(QStringLiteral("DELETE FROM 打印写回 WHERE 用途=? AND 令牌=?"), {purpose, token});
}

// The runs noted by Withdraw: their records are dropped, then the list is.
bool DropUnsentPrints(OrderStore& store, const QString& list, QString* why) {
    QFile file(list);
    if (list.isEmpty() || !file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (why) *why = file.errorString();
        return false;
    }
    const QStringList tokens = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    file.close();
    for (const QString& token : tokens)
        if (!store.Execute(QStringLiteral("DELETE FROM 打印写回 WHERE 令牌=?"), {token.trimmed()})) {
            if (why) *why = StoreFailureText(store);
            return false;
        }
    return QFile::remove(list);
}

}  // namespace

PrintRunClaim::PrintRunClaim(OrderStore& store, const Station& station, bool waybill, QString flag)
    : store_(store),
      waybill_(waybill),
      flag_(std::move(flag)),
      wait_(station.wait),
      unsent_prints_(station.unsent_prints),
      claims_(store, station, waybill ? ClaimPurpose::kWaybill : ClaimPurpose::kDeliveryNote) {}

PrintRunClaim::~PrintRunClaim() = default;

bool PrintRunClaim::Begin(const QString& printer, const QList<qint64>& ids, const QStringList& order_numbers,
                          const QStringList& seen, const PrintRunHooks& hooks, QList<int>* positions,
                          QList<int>* left_out, QString* error) {
    positions->clear();
    left_out->clear();
    held_elsewhere_.clear();
    if (printer.isEmpty()) {
        *error = QStringLiteral("请先选择打印机");
        return false;
    }
    // A run that ended before its write-back (the database gone, the station killed or taken over) had its
    // job out: its orders are marked, numbers and all, before this run asks which are printed.
    if (!FinishPending(store_, unsent_prints_, error)) return false;
    ClaimOutcome outcome;
    if (!claims_.Take(ids, false, &outcome, error)) return false;
    QList<int> taken = outcome.taken;
    if (!outcome.elsewhere.isEmpty()) {
        const QString text = StationClaims::HeldElsewhereText(outcome.elsewhere, order_numbers);
        QList<qint64> others;
        for (const ClaimHolder& holder : outcome.elsewhere) others.append(ids[holder.position]);
        ClaimOutcome over;
        if (hooks.take_over && hooks.take_over(text)) {
            if (!claims_.Take(others, true, &over, error)) return false;
            for (int k : over.taken) taken.append(outcome.elsewhere[k].position);
        } else {
            held_elsewhere_ = text;
            for (const ClaimHolder& holder : outcome.elsewhere) left_out->append(holder.position);
        }
    }
    // Printed by another station since the reprint check: asked about, as a reprint is.
    QList<int> changed;
    const QString column = StateColumn(waybill_);
    constexpr qsizetype kBatch = 400;  // orders asked about per statement
    for (qsizetype first = 0; first < taken.size(); first += kBatch) {
        const QList<int> batch = taken.mid(first, kBatch);
        QVariantList keys;
        for (int i : batch) keys.append(ids[i]);
        RecordCursor row = store_.Query(QStringLiteral("SELECT ID, %1 FROM 订单详表 WHERE ID IN (%2)")
                                            .arg(column, Placeholders(batch.size())),
                                        keys);
        if (!row.Ok()) {
            *error = StoreFailureText(store_);
            return false;
        }
        QHash<qint64, QString> states;
        while (row.Next()) states.insert(row.Integer(QStringLiteral("ID")), row.Text(column));
        for (int i : batch) {
            const auto state = states.constFind(ids[i]);
            if (state != states.constEnd() && *state != seen.value(i)) changed.append(i);
        }
    }
    if (!changed.isEmpty()) {
        QStringList numbers;
        for (int i : changed) numbers.append(order_numbers.value(i));
        if (!hooks.print_again || !hooks.print_again(numbers)) {
            for (int i : changed) {
                claims_.Finish(ids[i]);
                taken.removeOne(i);
                left_out->append(i);
            }
        }
    }
    std::sort(taken.begin(), taken.end());
    std::sort(left_out->begin(), left_out->end());
    *positions = taken;
    return true;
}

bool PrintRunClaim::Prepare(const QList<PrintWriteBack>& rows, QList<qint64>* lost, QString* why) {
    lost->clear();
    QSet<qint64> ours;
    const bool ok = RetryStoreWork(
        store_, wait_,
        [&] {
            OrderStore::Transaction transaction(store_, OrderStore::Isolation::kReadCommitted);
            if (!transaction.Active() || !claims_.LockHeld(&ours)) return false;
            QList<QVariantList> values;
            for (const PrintWriteBack& row : rows) {
                if (!ours.contains(row.id)) continue;
                values.append({row.id, claims_.Purpose(), flag_, row.carrier, row.number.value_or(QString()),
                               row.number ? 1 : 0, claims_.Token()});
            }
            return store_.ExecuteEach(
                       QStringLiteral("INSERT OR REPLACE INTO 打印写回 (订单ID, 用途, 标记, "
                                      "物流公司, 运单号, 有单号, 令牌) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       values) &&
                   transaction.Commit();
        },
        why);
    if (!ok) return false;
    for (const PrintWriteBack& row : rows)
        if (!ours.contains(row.id)) lost->append(row.id);
    claims_.MarkLost(*lost);
    prepared_ = lost->size() < rows.size();
    return true;
}

bool PrintRunClaim::LayOutAndSubmit(const PrintRunSteps& steps, RenderedJob& job, const QString& printer,
                                    const QString& title, const JobOptions& options, QString* error) {
    const auto give_back = [&steps] {
        if (steps.give_back) steps.give_back();
    };
    for (;;) {
        const bool rendered = steps.render(job, error);
        Renew();
        if (!rendered) {
            give_back();
            return false;
        }
        QList<qint64> lost;
        if (!Prepare(steps.write_backs(), &lost, error)) {
            // The database may have taken the record before it went: what it holds is dropped.
            prepared_ = true;
            Withdraw(StoreWait{0});
            give_back();
            return false;
        }
        if (lost.isEmpty()) break;
        give_back();
        steps.drop_lost(lost);
    }
    const QueuedJob queued = Submit(job, printer, title, options);
    if (queued.taken) return true;
    *error = queued.error;
    give_back();
    return false;
}

QueuedJob PrintRunClaim::Submit(const RenderedJob& job, const QString& printer, const QString& title,
                                const JobOptions& options) {
    // The print system is asked on a thread of its own while this one runs events, so the claims are
    // renewed however long the queue takes.
    QueuedJob queued;
    QEventLoop loop;
    std::thread worker([&] {
        queued = job.Submit(printer, title, options);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (!queued.taken) Withdraw();
    return queued;
}

void PrintRunClaim::Withdraw(const std::optional<StoreWait>& wait) {
    if (!prepared_) return;
    if (!RetryStoreWork(store_, wait.value_or(wait_), [&] {
            return store_.Execute(QStringLiteral("DELETE FROM 打印写回 WHERE 用途=? AND 令牌=?"),
                                  {claims_.Purpose(), claims_.Token()});
        })) {
        // Left in the store, the record would be applied once the claims lapse, marking orders printed that
        // never were; this computer drops it when it next reaches the database.
        QFile list(unsent_prints_);
        if (!unsent_prints_.isEmpty() && list.open(QIODevice::Append))
            list.write(claims_.Token().toUtf8() + '\n');
    }
    prepared_ = false;  // withdrawn either way: this run never writes it back
}

bool PrintRunClaim::WriteBack(QString* why) {
    if (!prepared_) return true;
    const bool ok = RetryStoreWork(
        store_, wait_,
        [&] {
            OrderStore::Transaction transaction(store_);
            return transaction.Active() && ApplyWriteBack(store_, claims_.Purpose(), claims_.Token()) &&
                   transaction.Commit();
        },
        why);
    if (ok) prepared_ = false;
    return ok;
}

bool PrintRunClaim::FinishPending(OrderStore& store, const QString& unsent_prints, QString* why) {
    if (!DropUnsentPrints(store, unsent_prints, why)) return false;
    const qint64 now = store.ServerSeconds();
    RecordCursor pending = store.Query(
        QStringLiteral("SELECT DISTINCT w.用途, w.令牌 FROM 打印写回 w WHERE NOT EXISTS (SELECT 1 "
                       "FROM 订单认领 c WHERE c.令牌 = w.令牌 AND c.到期 > ?)"),
        {now});
    if (now < 0 || !pending.Ok()) {
        if (why) *why = StoreFailureText(store);
        return false;
    }
    QList<QPair<int, QString>> runs;
    while (pending.Next())
        runs.append({static_cast<int>(pending.ValueAt(0).toLongLong()), pending.ValueAt(1).toString()});
    pending.Close();
    for (const auto& [purpose, token] : runs) {
        OrderStore::Transaction transaction(store);
        if (!transaction.Active() || !ApplyWriteBack(store, purpose, token) || !transaction.Commit()) {
            if (why) *why = StoreFailureText(store);
            return false;
        }
    }
    return true;
}

bool SettleStationStart(OrderStore& store, const Station& station, QString* why) {
    const bool released = StationClaims::ReleaseStale(store, station.name, why);
    return PrintRunClaim::FinishPending(store, station.unsent_prints, why) && released;
}

bool LoadRunTemplate(ReportDocument& report, const QString& path, OrderStore& store,
                     const ReportParameters& sender, const QString& printer, QString* error) {
    if (!report.LoadFromFile(path)) {
        *error = report.LastError();
        return false;
    }
    report.SetConnection(store);
    for (const auto& [name, value] : sender) report.ParameterByName(name).AsString = value;
    report.Printer().printer_name = printer;
    return true;
}

QString WaybillArchivePath(const RunDirectory& run_dir, const QString& user, const QDateTime& now,
                           const QString& template_name, int pages) {
    return run_dir.UserFolder(user) + QStringLiteral("打印存档/") +
           now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char(' ') + template_name +
           QStringLiteral(" %1张.pdf").arg(pages);
}

}  // namespace oa
