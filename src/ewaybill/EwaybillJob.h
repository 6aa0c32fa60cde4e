#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/RunWatch.h"
#include "printing/PrintRun.h"
#include "printing/WaybillList.h"

namespace oa {

class Clock;
class HttpClient;
class OrderStore;
class ReportDocument;
class RunDirectory;
struct Endpoints;

// What the seller chose for an electronic waybill job, in the window or on the command line.
struct EwaybillChoices {
    QString cp_code;
    QString printer;  // empty: the carrier's label printer of the settings
    bool merge = true;
    bool reapply = false;     // 重新取号: the live numbers are recycled first, then new ones applied for
    ReportParameters sender;  // the sender profile (name and phones; the address is the branch's)
    QHash<QString, ReportParameters> shop_senders;  // by shop key: a shop's own sender, over sender
    int parallelism = 4;
    int dot_dpi = 203;  // the label printer's resolution
};

struct EwaybillRunResult {
    bool printed = false;          // the print system took the job
    QString error;                 // why nothing was printed
    QList<int> left_out;           // positions another station printed meanwhile and the seller left out
    QList<int> positions;          // positions printed
    QList<WaybillOrder> orders;    // the orders printed, each with its number
    QList<WaybillOrder> numbered;  // stopped before printing: the orders holding a number, printed or not
    QString flag;
    QString held_elsewhere;
    QString lost;          // orders another station took over while this run was stopped, left out
    QStringList failures;  // "订单号：reason" of each order that got no number (or kept its old one)
    int fresh = 0;         // numbers applied for in this run
    int recycled = 0;      // numbers recycled first (重新取号)
    QStringList unsaved;
    QString save_error;
    QString archive_error;
    int pages = 0;
};

// One electronic waybill print run: claim the orders, give every parcel its number from the carrier's
// service (a number already held is kept, unless the seller asked for new ones), lay the labels out at the
// printer's resolution, hand the job to the print system and mark the orders printed once it took it. The
// window and the command line both print through it.
class EwaybillJob {
  public:
    EwaybillJob(OrderStore& store, const RunDirectory& run_dir, const QString& user, const Clock& clock,
                HttpClient& http, const Endpoints& endpoints);

    // watch hears the parcels answered by the service and may stop the run before anything prints.
    EwaybillRunResult Run(ReportDocument& report, QList<WaybillOrder> orders, const QStringList& seen,
                          const EwaybillChoices& choices, const PrintRunHooks& hooks,
                          const RunWatch& watch = {});

  private:
    OrderStore& store_;
    const RunDirectory& run_dir_;
    QString user_;
    const Clock& clock_;
    HttpClient& http_;
    const Endpoints& endpoints_;
};

}  // namespace oa
