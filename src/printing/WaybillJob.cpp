#include "printing/WaybillJob.h"

#include <QDir>
#include <QFileInfo>

#include "common/Clock.h"
#include "common/NumberText.h"
#include "config/RunDirectory.h"
#include "config/ShortNameFile.h"
#include "orders/OrderEdits.h"
#include "orders/WaybillNumbers.h"
#include "printing/RenderedJob.h"
#include "printing/WaybillPrintSettings.h"
#include "printing/WaybillTemplates.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"

namespace oa {

WaybillJob::WaybillJob(OrderStore& store, const RunDirectory& run_dir, const QString& user,
                       const Clock& clock)
    : store_(store), run_dir_(run_dir), user_(user), clock_(clock) {}

QStringList WaybillJob::Numbers(const QList<WaybillOrder>& orders, const WaybillChoices& choices) {
    return WaybillNumbers(choices.start, choices.step,
                          static_cast<int>(WaybillGroups(orders, choices.merge).size()));
}

bool WaybillJob::Load(ReportDocument& report, const QList<WaybillOrder>& orders,
                      const WaybillChoices& choices, QString* error) {
    const QString path = run_dir_.WaybillTemplate(choices.template_name);
    if (choices.template_name.isEmpty() || !QFileInfo::exists(path)) {
        *error = QStringLiteral("没有这个快递模板：") + choices.template_name;
        return false;
    }
    const WaybillPrintSettings settings = WaybillPrintSettings::Load(run_dir_, user_);
    const ShortNameFile short_names = ShortNameFile::Load(run_dir_.ShortNameIni(user_));
    if (!BuildWaybillList(
            store_, orders, choices.merge, Numbers(orders, choices),
            settings.goods_line_per_product ? QStringLiteral("\r\n") : QStringLiteral("  "),
            [&short_names](const QString& product) { return short_names.ShortName(product); })) {
        *error = store_.LastError();
        return false;
    }
    if (!LoadRunTemplate(report, path, store_, choices.sender, choices.printer, error)) return false;
    report.ParameterByName(QStringLiteral("收件员")).AsString = choices.courier;
    report.Printer().print_offset_x = LeadingNumber(choices.offset_x) / 10;
    report.Printer().print_offset_y = LeadingNumber(choices.offset_y) / 10;
    return true;
}

WaybillRunResult WaybillJob::Run(ReportDocument& report, QList<WaybillOrder> orders, const QStringList& seen,
                                 const WaybillChoices& choices, const PrintRunHooks& hooks) {
    WaybillRunResult result;
    const QDateTime now = clock_.Now();
    result.flag = PrintedWaybillText(now);
    QList<qint64> ids;
    QStringList order_numbers;
    for (const WaybillOrder& order : orders) {
        ids.append(order.id);
        order_numbers.append(order.order_number);
    }
    PrintRunClaim claim(store_, true, result.flag);
    if (!claim.Begin(choices.printer, ids, order_numbers, seen, hooks, &result.positions, &result.left_out,
                     &result.error))
        return result;
    DropPositions(result.left_out, orders);
    if (orders.isEmpty()) return result;

    // The template is loaded and the pages laid out before the job goes out: a missing or broken template,
    // or no rows, gives the claims back and leaves every order as it was.
    if (!Load(report, orders, choices, &result.error)) return result;
    RenderedJob job;
    if (!job.Render(report, &result.error)) return result;
    result.pages = report.PageCount();
    const QueuedJob queued = job.Submit(choices.printer, QFileInfo(report.FilePath()).completeBaseName());
    if (!queued.taken) {
        result.error = queued.error;
        return result;
    }
    claim.Keep();
    result.printed = true;

    // The job is out: each order carries the run's flag, the template's carrier and its waybill's number.
    const QString carrier = WaybillTemplates(run_dir_).CarrierOf(choices.template_name);
    const QStringList numbers = Numbers(orders, choices);
    const QList<QList<int>> groups = WaybillGroups(orders, choices.merge);
    int done = 0;
    for (qsizetype k = 0; k < groups.size(); ++k) {
        for (int i : groups[k]) {
            if (!numbers.isEmpty()) orders[i].waybill_number = numbers.value(k);
            orders[i].carrier = carrier;
            if (!SaveWaybillPrint(store_, orders[i].id, result.flag, carrier, orders[i].waybill_number))
                result.unsaved.append(orders[i].order_number + QStringLiteral("（") + store_.LastError() +
                                      QStringLiteral("）"));
            if (hooks.progress) hooks.progress(++done, static_cast<int>(orders.size()));
        }
    }
    if (!numbers.isEmpty())
        SaveLastWaybillNumber(run_dir_, choices.template_name,
                              WaybillIncrement(numbers.back(), choices.step));
    SaveCourier(run_dir_, carrier, choices.courier);
    result.orders = orders;

    // Every job is kept as a PDF, so a lost or smudged waybill can be printed again as it was.
    if (WaybillPrintSettings::Load(run_dir_, user_).archive) {
        const QString path = WaybillArchivePath(run_dir_, user_, now, choices.template_name, result.pages);
        if (!QDir().mkpath(QFileInfo(path).path()) || !job.KeepCopy(path, &result.archive_error)) {
            if (result.archive_error.isEmpty()) result.archive_error = QStringLiteral("无法建立存档文件夹");
        }
    }
    return result;
}

}  // namespace oa
