#include "printing/PrintRun.h"

#include <QDateTime>
#include <algorithm>

#include "config/RunDirectory.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"

namespace oa {

namespace {

QString StateColumn(bool waybill) {
    return waybill ? QStringLiteral("快递单打印状态") : QStringLiteral("发货单打印状态");
}

}  // namespace

PrintRunClaim::PrintRunClaim(OrderStore& store, const Station& station, bool waybill, QString flag)
    : store_(store),
      waybill_(waybill),
      flag_(std::move(flag)),
      wait_(station.wait),
      claims_(store, station, waybill ? ClaimPurpose::kWaybill : ClaimPurpose::kDeliveryNote) {}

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
    for (int i : taken) {
        RecordCursor row =
            store_.Query(QStringLiteral("SELECT %1 FROM 订单详表 WHERE ID=?").arg(column), {ids[i]});
        if (!row.Ok()) {
            *error = StoreFailureText(store_);
            return false;
        }
        if (row.Next() && row.Text(column) != seen.value(i)) changed.append(i);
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

bool PrintRunClaim::MarkPrinted(const QList<qint64>& ids, QString* why) {
    const QString sql = QStringLiteral("UPDATE 订单详表 SET %1=? WHERE ID=?").arg(StateColumn(waybill_));
    return RetryStoreWork(
        store_, wait_,
        [&] {
            OrderStore::Transaction transaction(store_);
            if (!transaction.Active()) return false;
            for (const qint64 id : ids)
                if (!store_.Execute(sql, {flag_, id})) return false;
            return transaction.Commit();
        },
        why);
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
