#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "orders/PrintClaim.h"

namespace oa {

class OrderStore;
class ReportDocument;
class RunDirectory;

// What a print run asks of whoever started it. Unset hooks take the answer a job without anyone to ask
// takes: orders another station printed meanwhile are left out.
struct PrintRunHooks {
    // Orders another station printed since the reprint check: true prints them again, false leaves them out.
    std::function<bool(const QStringList& order_numbers)> print_again;
    // Progress of the write-back: done of total.
    std::function<void(int done, int total)> progress;
};

// Parameters a template shows by name.
using ReportParameters = QList<QPair<QString, QString>>;

// The claim of one print run on its orders. Every path that does not end with the job taken by the print
// system gives the claims back: the destructor releases whatever Keep() did not keep.
class PrintRunClaim {
  public:
    PrintRunClaim(OrderStore& store, bool waybill, QString flag);
    ~PrintRunClaim();
    PrintRunClaim(const PrintRunClaim&) = delete;
    PrintRunClaim& operator=(const PrintRunClaim&) = delete;

    // Claims the orders (their print states as seen before the run). Orders another station printed since
    // are asked about through the hooks; the positions left out come back in left_out. False with the
    // store's reason when nothing could be claimed.
    bool Claim(const QList<PrintClaim>& orders, const QStringList& order_numbers, const PrintRunHooks& hooks,
               QList<int>* left_out, QString* error);
    // The start every print run shares: a printer is chosen, and the orders (ids, numbers, the states seen)
    // are claimed. positions gets the positions that print, left_out those left out.
    bool Begin(const QString& printer, const QList<qint64>& ids, const QStringList& order_numbers,
               const QStringList& seen, const PrintRunHooks& hooks, QList<int>* positions,
               QList<int>* left_out, QString* error);
    // The job went out: the claims stay.
    void Keep() { claims_.clear(); }
    const QString& Flag() const { return flag_; }

  private:
    OrderStore& store_;
    bool waybill_;
    QString flag_;
    QList<PrintClaim> claims_;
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
