#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "market/Marketplace.h"
#include "packing/PackingBench.h"
#include "printing/WaybillList.h"
#include "shipping/BatchShipment.h"
#include "sync/OrderDownload.h"
#include "sync/RefundDownload.h"

namespace oa {

class Clock;
class HttpClient;
class OrderStore;
class RunDirectory;
class TokenService;
struct CarrierUpdate;
struct Endpoints;
struct UserContext;

// How a download run ended, for the window, the command line and the automatic download alike.
struct DownloadRun {
    OrderDownloader::Result result = OrderDownloader::Result::kDone;
    int stored = 0;
    QStringList unstorable;
    bool renewed = false;  // the first page was refused and the authorisation renewed
    QString last_phase;    // the run's last own text: the reason of a failure
    QString transport;     // why the last call stopped early (deadline, size), when one did
    QString store_error;   // the store's error when the result is kStoreFailed

    bool Ok() const {
        return result == OrderDownloader::Result::kDone || result == OrderDownloader::Result::kNothingWaiting;
    }
};

// How a refund run ended: the refund list re-checked, the shipped orders waiting for consent stored, and the
// refunded orders' unshipped e-waybill numbers recycled.
struct RefundRun {
    QList<int> removed;  // positions in the rows re-checked, highest first
    RefundDownloader::Result result = RefundDownloader::Result::kDone;
    int stored = 0;
    QString store_error;
    int recycled = 0;
    QStringList kept;  // numbers that could not be recycled, a text each

    bool Ok() const {
        return result == RefundDownloader::Result::kDone ||
               result == RefundDownloader::Result::kNothingShipped;
    }
};

// One signed-in seller's shop below the windows: the user, the store, the marketplace with its authorisation
// renewal, and the day's runs. The main window, the command line, the timers and the bench all work through
// it, so each run keeps one set of rules whoever starts it.
class ShopSession {
  public:
    ShopSession(const RunDirectory& run_dir, const Endpoints& endpoints, HttpClient& http,
                TokenService& tokens, UserContext& user, Clock& clock);
    ~ShopSession();
    ShopSession(const ShopSession&) = delete;
    ShopSession& operator=(const ShopSession&) = delete;

    const RunDirectory& run_dir;
    const Endpoints& endpoints;
    HttpClient& http;
    TokenService& tokens;
    UserContext& user;
    Clock& clock;
    // The connection of whoever holds the session (the main window, the command line); a run beside it
    // opens one of its own (OpenStore).
    std::unique_ptr<OrderStore> store;

    // The shop's marketplace: 1688 unless one was put in its place.
    Marketplace& Market();
    void UseMarketplace(std::unique_ptr<Marketplace> market);
    std::unique_ptr<OrderStore> OpenStore(QString* error) const;

    OrderDownloader::Context DownloadContext(OrderStore& on);
    BatchShipment::Context ShipmentContext(OrderStore& on);
    // The bench asks the marketplace for a parcel's present state when online.
    PackingBench::Context BenchContext(OrderStore& on, bool check_items, bool online);

    // The order download, renewing the authorisation and trying once more when the first page is refused.
    DownloadRun Download(OrderStore& on, bool forced, const DownloadProgress& progress);
    // The refund download after the refund list's rows are re-checked, then the e-waybill recycling.
    RefundRun Refunds(OrderStore& on, const QList<RefundDownloader::Row>& rows,
                      const DownloadProgress& progress);
    // After a waybill print of any kind (form or electronic, window or command line): when the seller asked
    // for it (打印完成后自动修改订单备注), each printed order's memo names its carrier and waybill number.
    // ask_login hears when the marketplace wants its login; progress(done, total) after each order. Returns
    // the text to show for the orders whose memo got no answer (empty when none).
    QString UpdateMemos(const QList<WaybillOrder>& printed, const std::function<void()>& ask_login,
                        const std::function<void(int done, int total)>& progress = {});
    // "更新快递列表": the marketplace's carriers into the carrier file.
    CarrierUpdate UpdateCarriers();

  private:
    std::unique_ptr<Marketplace> market_;
};

}  // namespace oa
