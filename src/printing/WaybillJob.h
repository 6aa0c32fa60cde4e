#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "printing/PrintRun.h"
#include "printing/WaybillList.h"

namespace oa {

class Clock;
class OrderStore;
class RenderedJob;
class ReportDocument;
class RunDirectory;

// What the seller chose for a waybill job, in the window or on the command line.
struct WaybillChoices {
    QString template_name;
    QString printer;
    QString offset_x;  // millimetres as typed; the page moves right
    QString offset_y;  // and down
    bool merge = true;
    QString start;  // the first number; empty keeps the numbers the orders hold
    int step = 1;
    QString courier;
    ReportParameters sender;
    QHash<QString, ReportParameters> shop_senders;  // by shop key: a shop's own sender, over sender
};

struct WaybillRunResult {
    bool printed = false;  // the print system took the job
    QString error;         // why not, in the print system's or the store's words
    // Positions (in the orders given) another station printed meanwhile and the seller left out.
    QList<int> left_out;
    // The orders printed, positions in the orders given, each with the carrier and number now stored.
    QList<int> positions;
    QList<WaybillOrder> orders;
    QString flag;
    QString held_elsewhere;  // orders left out as another station holds them, named with the station
    QString lost;            // orders another station took over while this run was stopped, left out
    QStringList unsaved;     // order numbers whose print could not be written down
    QString save_error;      // why, in the database's words
    QString archive_error;
    int pages = 0;
};

// One waybill print run from start to end: claim the orders, give them numbers, build the list, lay out,
// render, hand the job to the print system and confirm it took it, then write the flag, carrier and number
// back, save the next number of the template and keep the PDF archive. The window, its preview and the
// command line all print through it.
class WaybillJob {
  public:
    WaybillJob(OrderStore& store, const RunDirectory& run_dir, const QString& user, const Clock& clock);

    // The numbers the waybills of these orders get, one per waybill.
    static QStringList Numbers(const QList<WaybillOrder>& orders, const WaybillChoices& choices);
    // Lays the job out (list with the numbers shown, template, parameters, offsets) for a preview or the
    // run; nothing stored of the orders changes. False with the reason.
    bool Load(ReportDocument& report, const QList<WaybillOrder>& orders, const WaybillChoices& choices,
              QString* error);
    // seen[i] is the waybill print state of orders[i] as the reprint check saw it.
    WaybillRunResult Run(ReportDocument& report, QList<WaybillOrder> orders, const QStringList& seen,
                         const WaybillChoices& choices, const PrintRunHooks& hooks);

  private:
    bool Load(ReportDocument& report, const QList<WaybillOrder>& orders, const QStringList& numbers,
              const WaybillChoices& choices, QString* error);

    OrderStore& store_;
    const RunDirectory& run_dir_;
    QString user_;
    const Clock& clock_;
};

// What a waybill job (form or electronic) writes back on its orders: the carrier each holds, and its number
// when with_numbers.
QList<PrintWriteBack> WaybillWriteBacks(const QList<WaybillOrder>& orders, bool with_numbers);

// The write-back of a waybill job once the print system took it: every order marked printed with its
// carrier and number in one statement, a lost database waited for (the station's wait) once. The orders
// whose print could not be written down yet, and why; the store keeps what the job would write for the
// next run or station start.
struct WaybillWriteBack {
    QStringList unsaved;
    QString save_error;
};
WaybillWriteBack WriteBackWaybills(PrintRunClaim& claim, const QList<WaybillOrder>& orders,
                                   const PrintRunHooks& hooks);

// Removes the user's archived jobs older than the settings keep them (打印存档 / 保留天数, 90 days unless
// set; 0 keeps every job), by the date in each file's name; the number removed.
int PruneWaybillArchive(const RunDirectory& run_dir, const QString& user, const QDateTime& now);

// Keeps the job's PDF in the user's archive when the settings say so (WaybillArchivePath); the reason when it
// could not, empty otherwise.
QString ArchiveWaybillJob(const RenderedJob& job, const RunDirectory& run_dir, const QString& user,
                          const QDateTime& now, const QString& name, int pages);

}  // namespace oa
