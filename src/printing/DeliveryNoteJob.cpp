/*
 * Runs delivery notes from claim to print date. Run claims the orders through PrintRunClaim and
 * drops those left out. It then hands LayOutAndSubmit three lambdas that capture the local order
 * list by reference: render, write-back and drop-lost. Render splits the orders into parts by shop
 * and calls Load for each part. Load rebuilds [打印列表], loads the matching template, sets the sender
 * and 诚信通 parameters and sets the grouping. The claim is written back only after submission
 * succeeds. UserPictures supplies pictures, and LoadPickingList reuses the same list building
 * without pictures.
 */
#include "printing/DeliveryNoteJob.h"

#include <QFileInfo>

#include "common/Clock.h"
#include "config/DownloadSettings.h"
#include "config/RunDirectory.h"
#include "orders/OrderEdits.h"
#include "printing/PictureCache.h"
#include "printing/RenderedJob.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"

namespace oa {

DeliveryNoteJob::DeliveryNoteJob(OrderStore& store, const RunDirectory& run_dir, const QString& user,
                                 const Clock& clock)
    : store_(store), run_dir_(run_dir), user_(user), clock_(clock) {}

bool DeliveryNoteJob::Load(ReportDocument& report, const QList<DeliveryOrder>& orders,
                           const DeliveryNoteChoices& choices, const PictureFetch& pictures, QString* error) {
    // Pictures are fetched only when chosen and a fetcher is given; otherwise the list is built
    // with null picture columns.
    const QList<QByteArray> fetched = choices.pictures && pictures ? pictures(orders) : QList<QByteArray>();
    if (!BuildDeliveryList(store_, orders, ProductTableShortNames(store_), fetched)) {
        *error = store_.LastError();
        return false;
    }
    // The picture template is chosen exactly when pictures were fetched, keeping template and list
    // consistent.
    const QString path =
        choices.pictures ? run_dir_.DeliveryNotePictureTemplate() : run_dir_.DeliveryNotePlainTemplate();
    if (!LoadRunTemplate(report, path, store_, choices.sender, choices.printer, error)) return false;
    report.ParameterByName(QStringLiteral("发件人诚信通")).AsString = choices.resource_owner;
    // Set on the loaded report, so every reload (once per shop part) regroups anew.
    report.Group(QStringLiteral("Group1")).SetByFields(DeliveryGrouping(choices.merge));
    return true;
}

DeliveryNoteRunResult DeliveryNoteJob::Run(ReportDocument& report, QList<DeliveryOrder> orders,
                                           const QStringList& seen, const DeliveryNoteChoices& choices,
                                           const PictureFetch& pictures, const PrintRunHooks& hooks) {
    DeliveryNoteRunResult result;
    // The print-date text is taken once, so every order in the run gets the same flag.
    result.flag = PrintedDeliveryNoteText(clock_.Now());
    QList<qint64> ids;
    QStringList order_numbers;
    for (const DeliveryOrder& order : orders) {
        ids.append(order.order.id);
        order_numbers.append(order.order.order_number);
    }
    const Station station = LoadStation(run_dir_, user_);
    PrintRunClaim claim(store_, station, false, result.flag);
    const bool begun = claim.Begin(choices.printer, ids, order_numbers, seen, hooks, &result.positions,
                                   &result.left_out, &result.error);
    result.held_elsewhere = claim.HeldElsewhere();
    // held_elsewhere is recorded before this return so a refused claim can still name the other
    // station.
    if (!begun) return result;
    DropPositions(result.left_out, orders);
    // Every order was left out: the result reports not printed, with no error.
    if (orders.isEmpty()) return result;
    RenderedJob job;
    PrintRunSteps steps;
    // Reads orders at call time, so it sees orders that drop_lost removed earlier.
    steps.render = [&](RenderedJob& rendered, QString* error) {
        if (orders.isEmpty()) return false;
        // Each shop's notes under its own sender and 诚信通 name (the shop's login), laid out shop by shop
        // in the order the shops first come, one job; a seller with one shop gets one part as before.
        QList<QList<DeliveryOrder>> parts;
        QList<DeliveryNoteChoices> part_choices;
        QStringList part_shops;
        for (const DeliveryOrder& order : std::as_const(orders)) {
            const QString& shop = order.order.shop;
            // Parts follow the shops' first appearance: shops A, B, A give parts [o1, o3] and
            // [o2], so notes no longer follow selection order across shops.
            qsizetype at = part_shops.indexOf(shop);
            if (at < 0) {
                at = part_shops.size();
                part_shops.append(shop);
                parts.append(QList<DeliveryOrder>());
                DeliveryNoteChoices own = choices;
                // A shop without its own sender keeps the common one; an empty shop key also keeps
                // the common 诚信通 name.
                own.sender = choices.shop_senders.value(shop, choices.sender);
                if (!shop.isEmpty()) own.resource_owner = shop;
                part_choices.append(own);
            }
            parts[at].append(order);
        }
        return rendered.RenderParts(
            report, parts.size(),
            [&](qsizetype k, QString* error) {
                // Each part rebuilds [打印列表] and fetches its own pictures, so a part renders only
                // its own rows.
                return Load(report, parts[k], part_choices[k], pictures, error);
            },
            error);
    };
    // One write-back per order still in the run, with no extra fields.
    steps.write_backs = [&] {
        QList<PrintWriteBack> rows;
        for (const DeliveryOrder& order : orders) rows.append({order.order.id, {}, {}});
        return rows;
    };
    // Removes orders lost to another station from the list, the printed positions and the left-out
    // positions, naming them in result.lost.
    steps.drop_lost = [&](const QList<qint64>& lost) {
        DropLostOrders(
            lost, claim,
            [](const DeliveryOrder& order) {
                return std::pair{order.order.id, order.order.order_number};
            },
            &orders, &result.positions, &result.left_out, &result.lost);
    };
    // The job is titled with the template's file name without its directory and last extension.
    if (!claim.LayOutAndSubmit(steps, job, choices.printer, QFileInfo(report.FilePath()).completeBaseName(),
                               {}, &result.error))
        return result;
    // Set before the write-back: the print system has the job even if recording it fails.
    result.printed = true;
    // Marked printed in one step, waiting for a lost database as the station's settings allow.
    if (!claim.WriteBack(&result.save_error)) {
        // A failed write-back leaves every order of the run unsaved, named here for the caller.
        for (const DeliveryOrder& order : orders) result.unsaved.append(order.order.order_number);
        result.save_error += QStringLiteral("（下次打印或启动时补记）");
    }
    // Reported as complete only after the write-back, whether or not it succeeded.
    if (hooks.progress) hooks.progress(static_cast<int>(orders.size()), static_cast<int>(orders.size()));
    return result;
}

QList<QByteArray> UserPictures(const RunDirectory& run_dir, const QString& user, HttpClient& http,
                               const QList<DeliveryOrder>& orders,
                               const std::function<void(int, int)>& progress, int* fetched) {
    const DownloadSettings settings = DownloadSettings::Load(run_dir);
    // The cache bound is given in megabytes: 200 becomes 209,715,200 bytes.
    PictureCache cache(run_dir.UserFolder(user) + QStringLiteral("图片缓存"),
                       settings.picture_cache_mb * 1024 * 1024);
    const QList<QByteArray> pictures =
        cache.Pictures(http, DeliveryPictureAddresses(orders), settings.picture_parallelism, progress);
    // This counts the addresses that were not in the cache, whether or not their download
    // succeeded.
    if (fetched) *fetched = cache.LastRequests();
    return pictures;
}

bool LoadPickingList(ReportDocument& report, OrderStore& store, const RunDirectory& run_dir,
                     const QList<DeliveryOrder>& orders, QString* error) {
    // The picking list needs no pictures, no sender and no grouping; only the report's connection
    // to the store is set.
    if (!BuildDeliveryList(store, orders, ProductTableShortNames(store))) {
        *error = store.LastError();
        return false;
    }
    if (!report.LoadFromFile(run_dir.PickingListTemplate())) {
        *error = report.LastError();
        return false;
    }
    report.SetConnection(store);
    return true;
}

}  // namespace oa
