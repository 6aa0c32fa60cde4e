#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "orders/StationClaims.h"

namespace oa {

class OrderStore;
class ReportDocument;
class RunDirectory;

// What a print run asks of whoever started it. Unset hooks take the answer a job without anyone to ask
// takes: orders another station printed meanwhile, or holds now, are left out.
struct PrintRunHooks {
    // Orders another station printed since the reprint check: true prints them again, false leaves them out.
    std::function<bool(const QStringList& order_numbers)> print_again;
    // Orders another station is printing now (the text names the orders and the station): true takes them
    // over (that station is known to be gone), false leaves them out.
    std::function<bool(const QString& held_elsewhere)> take_over;
    // Progress of the write-back: done of total.
    std::function<void(int done, int total)> progress;
};

// Parameters a template shows by name.
using ReportParameters = QList<QPair<QString, QString>>;

// The claim of one print run on its orders (StationClaims): while it lasts no other station prints them.
// An order becomes printed only when the print system took the job (MarkPrinted); every claim is given back
// when the run ends, whatever way it ends.
class PrintRunClaim {
  public:
    PrintRunClaim(OrderStore& store, const Station& station, bool waybill, QString flag);

    // The start every print run shares: a printer is chosen, and the orders (ids, numbers, the print states
    // the reprint check saw) are claimed. Orders another station holds or printed since are asked about
    // through the hooks. positions gets the positions that print, left_out those left out. False with the
    // reason when nothing could be claimed.
    bool Begin(const QString& printer, const QList<qint64>& ids, const QStringList& order_numbers,
               const QStringList& seen, const PrintRunHooks& hooks, QList<int>* positions,
               QList<int>* left_out, QString* error);
    // The job was taken: every order of it carries the run's flag, in one step, waiting for a lost database.
    bool MarkPrinted(const QList<qint64>& ids, QString* why);
    // Keeps the claims alive during long work.
    void Renew() { claims_.Renew(); }
    const QString& Flag() const { return flag_; }
    const StoreWait& Wait() const { return wait_; }
    // Why orders were left out: held by another station ("订单 … 正在由 … 处理"); empty when none were.
    const QString& HeldElsewhere() const { return held_elsewhere_; }

  private:
    OrderStore& store_;
    bool waybill_;
    QString flag_;
    StoreWait wait_;
    StationClaims claims_;
    QString held_elsewhere_;
};

// Drops the positions (ascending) from each list given.
template <typename... Lists>
void DropPositions(const QList<int>& positions, Lists&... lists) {
    for (qsizetype k = positions.size() - 1; k >= 0; --k) (lists.removeAt(positions[k]), ...);
}

// Loads a template for a print run over the store: the sender's parameters and the printer set. False with
// the reason.
bool LoadRunTemplate(ReportDocument& report, const QString& path, OrderStore& store,
                     const ReportParameters& sender, const QString& printer, QString* error);

// The archive file of a waybill job: 用户/<name>/打印存档/<date-time> <template> <n>张.pdf.
QString WaybillArchivePath(const RunDirectory& run_dir, const QString& user, const QDateTime& now,
                           const QString& template_name, int pages);

}  // namespace oa
