#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "printing/DeliveryList.h"
#include "printing/PrintRun.h"

namespace oa {

class Clock;
class HttpClient;
class OrderStore;
class ReportDocument;
class RunDirectory;

// What the seller chose for delivery notes.
struct DeliveryNoteChoices {
    QString printer;
    bool merge = false;
    bool pictures = false;  // the template with each product's picture
    ReportParameters sender;
    QString resource_owner;                         // 发件人诚信通
    QHash<QString, ReportParameters> shop_senders;  // by shop key: a shop's own sender, over sender
};

// The product pictures of the orders' lines, one per line in list order (see DeliveryPictureAddresses).
using PictureFetch = std::function<QList<QByteArray>(const QList<DeliveryOrder>& orders)>;

struct DeliveryNoteRunResult {
    bool printed = false;
    QString error;
    QList<int> left_out;     // positions another station printed meanwhile, or holds, left out
    QString held_elsewhere;  // those another station holds, named with the station
    QString lost;            // those another station took over while this run was stopped
    QList<int> positions;    // positions printed, in the orders given
    QString flag;
    QStringList unsaved;
    QString save_error;  // why they are unsaved, in the database's words
};

// One delivery-note run: claim, list (with pictures when chosen), template, render, hand to the print
// system, and only once it took the job, each order's print date. Window, preview and command line share it.
class DeliveryNoteJob {
  public:
    DeliveryNoteJob(OrderStore& store, const RunDirectory& run_dir, const QString& user, const Clock& clock);

    bool Load(ReportDocument& report, const QList<DeliveryOrder>& orders, const DeliveryNoteChoices& choices,
              const PictureFetch& pictures, QString* error);
    DeliveryNoteRunResult Run(ReportDocument& report, QList<DeliveryOrder> orders, const QStringList& seen,
                              const DeliveryNoteChoices& choices, const PictureFetch& pictures,
                              const PrintRunHooks& hooks);

  private:
    OrderStore& store_;
    const RunDirectory& run_dir_;
    QString user_;
    const Clock& clock_;
};

// The pictures of the orders' lines from the user's picture cache (用户/<name>/图片缓存/), the missing ones
// fetched as the download settings say; fetched counts the addresses that had to be fetched.
QList<QByteArray> UserPictures(const RunDirectory& run_dir, const QString& user, HttpClient& http,
                               const QList<DeliveryOrder>& orders,
                               const std::function<void(int done, int total)>& progress = {},
                               int* fetched = nullptr);

// The picking list over the orders: the list built, the template loaded; the caller prints or previews it.
bool LoadPickingList(ReportDocument& report, OrderStore& store, const RunDirectory& run_dir,
                     const QList<DeliveryOrder>& orders, QString* error);

}  // namespace oa
