/*
 * Runs one waybill print job against the shared order store, one number per waybill as
 * WaybillGroups forms them, so merged orders share a number. Load checks the template, rebuilds
 * the store's print list through BuildWaybillList, loads the run template with sender and printer,
 * then sets courier and offsets. Run claims the orders through PrintRunClaim and passes
 * LayOutAndSubmit four steps: render (reserve numbers, lay out one part per run of same-sender
 * waybills), write-backs, dropping lost orders and giving numbers back. Once the job is taken it
 * writes the orders back, saves the next number and courier, and archives the PDF.
 */
#include "printing/WaybillJob.h"

#include <QDir>
#include <QFileInfo>

#include "common/Clock.h"
#include "common/NumberText.h"
#include "config/GlobalSettings.h"
#include "config/RunDirectory.h"
#include "config/ShortNameFile.h"
#include "orders/OrderEdits.h"
#include "orders/WaybillNumberLedger.h"
#include "orders/WaybillNumbers.h"
#include "printing/PrintRun.h"
#include "printing/RenderedJob.h"
#include "printing/WaybillPrintSettings.h"
#include "printing/WaybillTemplates.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"
#include "store/StoreRetry.h"

namespace oa {

// Store, run directory and clock are held by reference, so the caller must keep them alive for as
// long as this job is used.
WaybillJob::WaybillJob(OrderStore& store, const RunDirectory& run_dir, const QString& user,
                       const Clock& clock)
    : store_(store), run_dir_(run_dir), user_(user), clock_(clock) {}

// Numbers are counted by waybill, not by order. With merge on, three orders sharing a merge key
// make one waybill and take one number.
QStringList WaybillJob::Numbers(const QList<WaybillOrder>& orders, const WaybillChoices& choices) {
    return WaybillNumbers(choices.start, choices.step,
                          static_cast<int>(WaybillGroups(orders, choices.merge).size()));
}

bool WaybillJob::Load(ReportDocument& report, const QList<WaybillOrder>& orders,
                      const WaybillChoices& choices, QString* error) {
    return Load(report, orders, Numbers(orders, choices), choices, error);
}

bool WaybillJob::Load(ReportDocument& report, const QList<WaybillOrder>& orders, const QStringList& numbers,
                      const WaybillChoices& choices, QString* error) {
    const QString path = run_dir_.WaybillTemplate(choices.template_name);
    // An empty template name is refused even when its path happens to exist.
    if (choices.template_name.isEmpty() || !QFileInfo::exists(path)) {
        *error = QStringLiteral("没有这个快递模板：") + choices.template_name;
        return false;
    }
    const WaybillPrintSettings settings = WaybillPrintSettings::Load(run_dir_, user_);
    const ShortNameFile short_names = ShortNameFile::Load(run_dir_.ShortNameIni(user_));
    // The print list is written to the store before the template is loaded. Goods lines are
    // separated by "\r\n" (one product per line) or by two spaces (one line), and short names are
    // read once per Load from the user's file.
    if (!BuildWaybillList(
            store_, orders, choices.merge, numbers,
            settings.goods_line_per_product ? QStringLiteral("\r\n") : QStringLiteral("  "),
            [&short_names](const QString& product) { return short_names.ShortName(product); })) {
        *error = store_.LastError();
        return false;
    }
    // LoadRunTemplate fills error itself.
    if (!LoadRunTemplate(report, path, store_, choices.sender, choices.printer, error)) return false;
    report.ParameterByName(QStringLiteral("收件员")).AsString = choices.courier;
    // The typed millimetres are divided by ten before they become the printer offsets.
    report.Printer().print_offset_x = LeadingNumber(choices.offset_x) / 10;
    report.Printer().print_offset_y = LeadingNumber(choices.offset_y) / 10;
    return true;
}

WaybillRunResult WaybillJob::Run(ReportDocument& report, QList<WaybillOrder> orders, const QStringList& seen,
                                 const WaybillChoices& choices, const PrintRunHooks& hooks) {
    WaybillRunResult result;
    // One moment serves both the printed flag and the archive file's name.
    const QDateTime now = clock_.Now();
    result.flag = PrintedWaybillText(now);
    const auto [ids, order_numbers] = KeysOf(orders);
    const Station station = LoadStation(run_dir_, user_);
    PrintRunClaim claim(store_, station, true, result.flag);
    // Begin may leave out orders another station printed since seen was taken. positions and
    // left_out index the orders as given.
    const bool begun = claim.Begin(choices.printer, ids, order_numbers, seen, hooks, &result.positions,
                                   &result.left_out, &result.error);
    result.held_elsewhere = claim.HeldElsewhere();
    // A failed claim returns its error and held_elsewhere, with printed still false.
    if (!begun) return result;
    // Left-out orders leave the local copy first. If none remain, the run ends without a job.
    DropPositions(result.left_out, orders);
    if (orders.isEmpty()) return result;

    const QString carrier = WaybillTemplates(run_dir_).CarrierOf(choices.template_name);
    WaybillNumberLedger ledger(store_, station.wait);
    RenderedJob job;
    QStringList numbers;
    int pages = 0;
    PrintRunSteps steps;
    // Numbers and groups are worked out here from the orders as they stand when render is called,
    // so an order dropped earlier gets no number.
    steps.render = [&](RenderedJob& rendered, QString* error) {
        if (orders.isEmpty()) return false;  // every order went to another station
        // Each number goes to one parcel only, across every station sharing the store.
        numbers = Numbers(orders, choices);
        const QList<QList<int>> groups = WaybillGroups(orders, choices.merge);
        if (!numbers.isEmpty()) {
            // For each waybill, owners holds the ids of its orders and runs parallel to numbers.
            QList<QList<qint64>> owners;
            for (const QList<int>& group : groups) {
                QList<qint64> owner;
                for (int i : group) owner.append(orders[i].id);
                owners.append(owner);
            }
            // A failed reservation ends render with the ledger's reason.
            if (!ledger.Reserve(choices.template_name, numbers, owners, error)) return false;
        }
        // The template is loaded and the pages laid out before the job goes out: a missing or broken
        // template, or no rows, gives the claims and the numbers back and leaves every order as it was.
        // Runs of waybills under one sender (a shop with a sender of its own prints under it), laid out
        // one after another into one job.
        const auto sender_of = [&](qsizetype k) -> const ReportParameters& {
            // The sender is taken from the group's first order. MergeKey includes the shop, so
            // every order of a merged group shares it.
            const auto own = choices.shop_senders.constFind(orders[groups[k].front()].shop);
            return own == choices.shop_senders.cend() ? choices.sender : *own;
        };
        QList<qsizetype> starts;  // the first waybill of each run
        for (qsizetype k = 0; k < groups.size(); ++k)
            if (k == 0 || sender_of(k) != sender_of(k - 1)) starts.append(k);
        const auto laid_out = [&](qsizetype run, QString* error) {
            const qsizetype end = run + 1 < starts.size() ? starts[run + 1] : groups.size();
            QList<WaybillOrder> part;
            QStringList part_numbers;
            for (qsizetype k = starts[run]; k < end; ++k) {
                for (int i : groups[k]) part.append(orders[i]);
                // A part is made of whole groups in their order, so regrouping it in Load rebuilds
                // the same waybills and part_numbers stays aligned with them.
                if (!numbers.isEmpty()) part_numbers.append(numbers[k]);
            }
            WaybillChoices part_choices = choices;
            part_choices.sender = sender_of(starts[run]);
            // Each call replaces the store's print list with this part's rows.
            return Load(report, part, part_numbers, part_choices, error);
        };
        if (!rendered.RenderParts(report, starts.size(), laid_out, error, &pages)) return false;
        // The job is to give the orders the template's carrier and their waybill's number.
        for (qsizetype k = 0; k < groups.size(); ++k) {
            for (int i : groups[k]) {
                // The carrier is set even when no numbers were given, in which case each order
                // keeps the number it held.
                if (!numbers.isEmpty()) orders[i].waybill_number = numbers.value(k);
                orders[i].carrier = carrier;
            }
        }
        return true;
    };
    // Without numbers the write-back leaves stored waybill numbers untouched.
    steps.write_backs = [&] { return WaybillWriteBacks(orders, !numbers.isEmpty()); };
    // Orders another station took over are removed from orders, positions and left_out and named
    // in lost.
    steps.drop_lost = [&](const QList<qint64>& lost) {
        DropLostOrders(
            lost, claim,
            [](const WaybillOrder& order) {
                return std::pair{order.id, order.order_number};
            },
            &orders, &result.positions, &result.left_out, &result.lost);
    };
    // Reserved numbers return to the ledger when the job does not go out.
    steps.give_back = [&ledger] { ledger.GiveBack(); };
    // The job is named after the template file's base name. If the job is not submitted, the run
    // returns its error with printed false.
    if (!claim.LayOutAndSubmit(steps, job, choices.printer, QFileInfo(report.FilePath()).completeBaseName(),
                               {}, &result.error))
        return result;
    result.pages = pages;
    result.printed = true;

    const WaybillWriteBack written = WriteBackWaybills(claim, orders, hooks);
    result.unsaved = written.unsaved;
    result.save_error = written.save_error;
    // The saved next number is the last one used, advanced by step.
    if (!numbers.isEmpty())
        SaveLastWaybillNumber(run_dir_, choices.template_name,
                              WaybillIncrement(numbers.back(), choices.step));
    SaveCourier(run_dir_, carrier, choices.courier);
    result.orders = orders;

    // An archive failure is reported but leaves printed as it is.
    result.archive_error = ArchiveWaybillJob(job, run_dir_, user_, now, choices.template_name, result.pages);
    return result;
}

// One write-back per order, in order; nullopt leaves the stored number as it is.
QList<PrintWriteBack> WaybillWriteBacks(const QList<WaybillOrder>& orders, bool with_numbers) {
    QList<PrintWriteBack> rows;
    for (const WaybillOrder& order : orders)
        rows.append({order.id, order.carrier,
                     with_numbers ? std::optional<QString>(order.waybill_number) : std::nullopt});
    return rows;
}

WaybillWriteBack WriteBackWaybills(PrintRunClaim& claim, const QList<WaybillOrder>& orders,
                                   const PrintRunHooks& hooks) {
    WaybillWriteBack written;
    // Progress shows 0 of n before the write and n of n only after a successful one.
    if (hooks.progress) hooks.progress(0, static_cast<int>(orders.size()));
    // On failure every order counts as unsaved, and the reason gets a note that it will be
    // recorded later.
    if (!claim.WriteBack(&written.save_error)) {
        // Kept in the store as recorded: the next print run or station start writes them.
        for (const WaybillOrder& order : orders) written.unsaved.append(order.order_number);
        written.save_error += QStringLiteral("（下次打印或启动时补记）");
        return written;
    }
    if (hooks.progress) hooks.progress(static_cast<int>(orders.size()), static_cast<int>(orders.size()));
    return written;
}

int PruneWaybillArchive(const RunDirectory& run_dir, const QString& user, const QDateTime& now) {
    const int days = PrintOptions::Load(run_dir).archive_days;
    // Zero or a negative number of days keeps every file.
    if (days <= 0) return 0;
    const QDateTime oldest = now.addDays(-days);
    // Only the folder of a sample archive path is used; "x" and one page just form a valid name.
    QDir folder(QFileInfo(WaybillArchivePath(run_dir, user, now, QStringLiteral("x"), 1)).path());
    int removed = 0;
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
        // The name starts with the job's time (yyyyMMdd-HHmmss); a file named otherwise is not the archive's.
        const QDateTime made =
            QDateTime::fromString(file.fileName().left(15), QStringLiteral("yyyyMMdd-HHmmss"));
        // A name whose first fifteen characters do not parse as a time is kept, and a file that
        // fails to delete is not counted.
        if (made.isValid() && made < oldest && QFile::remove(file.filePath())) ++removed;
    }
    return removed;
}

QString ArchiveWaybillJob(const RenderedJob& job, const RunDirectory& run_dir, const QString& user,
                          const QDateTime& now, const QString& name, int pages) {
    // Every job is kept as a PDF, so a lost or smudged waybill can be printed again as it was.
    if (!WaybillPrintSettings::Load(run_dir, user).archive) return {};
    const QString path = WaybillArchivePath(run_dir, user, now, name, pages);
    QString error;
    if (!QDir().mkpath(QFileInfo(path).path())) return QStringLiteral("无法建立存档文件夹");
    // The reason comes from KeepCopy.
    return job.KeepCopy(path, &error) ? QString() : error;
}

}  // namespace oa
