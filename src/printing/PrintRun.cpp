#include "printing/PrintRun.h"

#include <QDateTime>

#include "config/RunDirectory.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"

namespace oa {

PrintRunClaim::PrintRunClaim(OrderStore& store, bool waybill, QString flag)
    : store_(store), waybill_(waybill), flag_(std::move(flag)) {}

PrintRunClaim::~PrintRunClaim() {
    if (!claims_.isEmpty()) ReleaseClaim(store_, waybill_, claims_, flag_);
}

bool PrintRunClaim::Claim(const QList<PrintClaim>& orders, const QStringList& order_numbers,
                          const PrintRunHooks& hooks, QList<int>* left_out, QString* error) {
    left_out->clear();
    bool ok = false;
    const QList<int> taken = ClaimPrinted(store_, waybill_, orders, flag_, &ok);
    if (!ok) {
        *error = QStringLiteral("打印状态保存失败：") + store_.LastError();
        return false;
    }
    claims_ = orders;
    if (taken.isEmpty()) return true;
    QStringList numbers;
    for (int i : taken) numbers.append(order_numbers.value(i));
    if (hooks.print_again && hooks.print_again(numbers)) {
        // Printed again on purpose: they carry this run's mark as well, and give back the other's.
        QList<PrintClaim> again;
        for (int i : taken) again.append({orders[i].id, QString()});
        if (!ClaimAgain(store_, waybill_, again, flag_, &again)) {
            *error = QStringLiteral("打印状态保存失败：") + store_.LastError();
            return false;
        }
        for (qsizetype k = 0; k < taken.size(); ++k) claims_[taken[k]].seen = again[k].seen;
        return true;
    }
    *left_out = taken;
    DropPositions(taken, claims_);
    return true;
}

bool PrintRunClaim::Begin(const QString& printer, const QList<qint64>& ids, const QStringList& order_numbers,
                          const QStringList& seen, const PrintRunHooks& hooks, QList<int>* positions,
                          QList<int>* left_out, QString* error) {
    if (printer.isEmpty()) {
        *error = QStringLiteral("请先选择打印机");
        return false;
    }
    QList<PrintClaim> claims;
    positions->clear();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        claims.append({ids[i], seen.value(i)});
        positions->append(static_cast<int>(i));
    }
    if (!Claim(claims, order_numbers, hooks, left_out, error)) return false;
    DropPositions(*left_out, *positions);
    return true;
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
