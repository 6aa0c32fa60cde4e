#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>

#include "orders/StationClaims.h"
#include "printing/CupsQueue.h"

namespace oa {

class OrderStore;
class RenderedJob;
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

// What a print job writes on one order once the print system took it: the run's mark, and on a waybill the
// carrier and, when number is set, the waybill number.
struct PrintWriteBack {
    qint64 id = 0;
    QString carrier;
    std::optional<QString> number;
};

// What a kind of print run (form waybills, delivery notes, e-waybill labels) plugs into the sequence every
// run shares (PrintRunClaim::LayOutAndSubmit).
struct PrintRunSteps {
    // Lays the run's orders out and renders the job; false with the reason (or none, when nothing is left to
    // print).
    std::function<bool(RenderedJob& job, QString* error)> render;
    // What the job writes back on each order it prints, as laid out.
    std::function<QList<PrintWriteBack>()> write_backs;
    // Orders another station took over while this run was stopped: the kind drops and names them before the
    // job is laid out again.
    std::function<void(const QList<qint64>& lost)> drop_lost;
    // The job does not go out: what render reserved (waybill numbers) goes back.
    std::function<void()> give_back = {};
};

// The claim of one print run on its orders (StationClaims): while it lasts no other station prints them.
// Just before the job goes out the run proves every order is still its own and records what the job writes
// back (Prepare); the print system then takes the job while the claims are renewed (Submit); once it is out,
// each order gets its mark with its number in one statement (WriteBack). A run that lost orders to another
// station while it was stopped prints none of them. What a run could not write back is finished by the next
// run or station start (FinishPending): an order is never marked printed without its number. Every claim is
// given back when the run ends, whatever way it ends.
class PrintRunClaim {
  public:
    PrintRunClaim(OrderStore& store, const Station& station, bool waybill, QString flag);
    ~PrintRunClaim();

    // The start every print run shares: a printer is chosen, write-backs left by runs that ended are
    // finished, and the orders (ids, numbers, the print states the reprint check saw) are claimed. Orders
    // another station holds or printed since are asked about through the hooks. positions gets the
    // positions that print, left_out those left out. False with the reason when nothing could be claimed.
    bool Begin(const QString& printer, const QList<qint64>& ids, const QStringList& order_numbers,
               const QStringList& seen, const PrintRunHooks& hooks, QList<int>* positions,
               QList<int>* left_out, QString* error);
    // Proves in one transaction that every order of the job is still this run's and records its write-back.
    // Orders another run took over go to lost, nothing is recorded for them and the job must be laid out
    // again without them. False with the reason when the store failed (nothing is recorded then).
    bool Prepare(const QList<PrintWriteBack>& rows, QList<qint64>* lost, QString* why);
    // The sequence of every print run once its orders are claimed: laid out and rendered, proved still this
    // run's with the write-back recorded (orders lost meanwhile are dropped and the rest laid out again), and
    // handed to the print system. True when the print system took the job (WriteBack follows); false with the
    // reason, and then nothing of the run stays recorded or reserved.
    bool LayOutAndSubmit(const PrintRunSteps& steps, RenderedJob& job, const QString& printer,
                         const QString& title, const JobOptions& options, QString* error);
    // Hands the rendered job to the print system; the claims are renewed while it waits.
    QueuedJob Submit(const RenderedJob& job, const QString& printer, const QString& title,
                     const JobOptions& options = {});
    // The job did not go out: the recorded write-back is dropped, or, the database gone, this computer notes
    // the run so that its record is dropped before anyone applies it.
    void Withdraw(const std::optional<StoreWait>& wait = std::nullopt);
    // The job is out: what Prepare recorded is written on the orders, in one statement, waiting for a lost
    // database. False with the reason; the record then stays for the next run or station start.
    bool WriteBack(QString* why);
    // Keeps the claims alive during long work.
    void Renew() { claims_.Renew(); }
    const QString& Flag() const { return flag_; }
    const StoreWait& Wait() const { return wait_; }
    // Why orders were left out: held by another station ("订单 … 正在由 … 处理"); empty when none were.
    const QString& HeldElsewhere() const { return held_elsewhere_; }
    // "订单 … 已由 站点2 接手" for the orders lost before the job went out, by id → order number.
    QString LostText(const QHash<qint64, QString>& numbers) const { return claims_.LostText(numbers); }

    // Finishes the write-backs of runs whose claims are gone (ended, killed, taken over): their jobs went
    // out. Called at a station's start and by every print run.
    // Runs this computer noted as never sent (unsent_prints, see Station) are dropped first.
    static bool FinishPending(OrderStore& store, const QString& unsent_prints, QString* why = nullptr);

  private:
    OrderStore& store_;
    bool waybill_;
    QString flag_;
    StoreWait wait_;
    QString unsent_prints_;
    StationClaims claims_;
    QString held_elsewhere_;
    bool prepared_ = false;
};

// Drops the positions (ascending) from each list given.
template <typename... Lists>
void DropPositions(const QList<int>& positions, Lists&... lists) {
    for (qsizetype k = positions.size() - 1; k >= 0; --k) (lists.removeAt(positions[k]), ...);
}

// A station starting: the claims its own crashed runs still hold are freed, and the write-backs of print
// jobs that went out while the database was gone (or their station died) are finished.
bool SettleStationStart(OrderStore& store, const Station& station, QString* why = nullptr);

// Orders lost to another station before the job went out (PrintRunClaim::Prepare): dropped from orders,
// their positions in the run's list moved from positions to left_out, and named in lost_text. key gives an
// order's id and order number.
template <typename Order, typename Key>
void DropLostOrders(const QList<qint64>& lost, const PrintRunClaim& claim, Key key, QList<Order>* orders,
                    QList<int>* positions, QList<int>* left_out, QString* lost_text) {
    QHash<qint64, QString> numbers;
    for (qsizetype k = orders->size() - 1; k >= 0; --k) {
        const auto [id, number] = key(orders->at(k));
        if (!lost.contains(id)) continue;
        numbers.insert(id, number);
        left_out->append(positions->takeAt(k));
        orders->removeAt(k);
    }
    std::sort(left_out->begin(), left_out->end());
    const QString text = claim.LostText(numbers);
    if (!text.isEmpty()) *lost_text += (lost_text->isEmpty() ? QString() : QStringLiteral("；")) + text;
}

// Loads a template for a print run over the store: the sender's parameters and the printer set. False with
// the reason.
bool LoadRunTemplate(ReportDocument& report, const QString& path, OrderStore& store,
                     const ReportParameters& sender, const QString& printer, QString* error);

// The archive file of a waybill job: 用户/<name>/打印存档/<date-time> <template> <n>张.pdf.
QString WaybillArchivePath(const RunDirectory& run_dir, const QString& user, const QDateTime& now,
                           const QString& template_name, int pages);

}  // namespace oa
