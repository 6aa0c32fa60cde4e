#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "market/Marketplace.h"
#include "packing/PackingBench.h"
#include "printing/WaybillList.h"
#include "session/Shops.h"
#include "shipping/BatchShipment.h"
#include "store/StoreCopy.h"
#include "sync/OrderDownload.h"
#include "sync/RefundDownload.h"

namespace oa {

class Clock;
class HttpClient;
class OrderStore;
class RunDirectory;
class SharedCookieJar;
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

    // With several shops, each shop's own run in the order they ran, its failure named after the shop
    // ("店铺B：授权已过期，请重新授权"); the fields above then tell the first shop that failed, or the last.
    struct ShopPart {
        QString shop;  // the shop's name
        OrderDownloader::Result result = OrderDownloader::Result::kDone;
        int stored = 0;
        QString failure;  // empty when it went through
    };
    QList<ShopPart> shops;
    QStringList ShopFailures() const;
};

// How a shop's history download ended: the orders stored, or why it stopped.
struct HistoryRun {
    bool ok = false;
    int stored = 0;
    QStringList unstorable;
    QString failure;  // in the seller's words
};

// Another user's store of this computer taken in as one of the seller's shops: the orders of that shop
// before and after, and the copy's own counts.
struct UserStoreImport {
    bool ok = false;
    QString error;
    qint64 before = 0;  // the shop's orders in the store before
    qint64 after = 0;
    StoreCopyResult copy;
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

    // The own shop's marketplace: 1688 unless one was put in its place.
    Marketplace& Market();
    void UseMarketplace(std::unique_ptr<Marketplace> market);
    std::unique_ptr<OrderStore> OpenStore(QString* error) const;

    // The seller's shops as the store holds them, the own one first.
    QList<Shop> Shops(OrderStore& on) const;
    // One shop's marketplace under that shop's authorisation on this computer; null with the reason, named
    // after the shop, when this computer holds none or the marketplace is not one the program speaks.
    Marketplace* MarketOf(const QString& market, const QString& shop, QString* why);
    // The cookie jar of an added shop's own seller-page login (the memo's pages), by the shop's key; null
    // with the reason when this computer holds no authorisation of the shop. The own shop's is the session
    // transport's.
    SharedCookieJar* WebCookiesOf(const QString& shop, QString* why);
    // What the seller is told when a shop's memo pages want its login (the own shop's for an empty key).
    QString MemoLoginText(const QString& shop);
    // The marketplace for orders of any shop read through `on`: each order's calls go to its own shop. The
    // own shop's marketplace itself while the seller has no other shop.
    Marketplace& OrdersMarket(OrderStore& on);
    // Adds or re-authorises a shop: the code its login brought back is exchanged for tokens issued to that
    // login, which are kept on this computer; the shop is saved in the store. False with the reason.
    bool AddShop(OrderStore& on, const Shop& shop, const QString& code, QString* error);
    // Whether this computer holds the shop's authorisation (the own shop's is the login's).
    bool Authorised(const Shop& shop) const;
    // The authorisation page a shop's login opens (the same application as the own shop's).
    QString ShopAuthorizationUrl() const;

    OrderDownloader::Context DownloadContext(OrderStore& on);
    BatchShipment::Context ShipmentContext(OrderStore& on);
    // The bench asks the marketplace for a parcel's present state when online.
    PackingBench::Context BenchContext(OrderStore& on, bool check_items, bool online);

    // The order download, renewing the authorisation and trying once more when the first page is refused:
    // every active shop one after another (or only_shop, a name or key), one shop's failure never
    // stopping the others.
    DownloadRun Download(OrderStore& on, bool forced, const DownloadProgress& progress,
                         const QString& only_shop = {});
    // Takes another user's order store of this computer in as a shop keyed by that user's login (added
    // when it is not a shop yet, named `name` or the login): its orders, short names and suppliers are
    // copied in as the store copy does, nothing in that store changes, and the shop's orders are counted
    // before and after. The shop is authorised on this computer in 店铺管理 as any other.
    UserStoreImport ImportUserStore(OrderStore& on, const QString& other_user, const QString& name,
                                    const std::function<void(qint64 done, qint64 total)>& progress = {});
    // A shop's history (by name or key): its waiting orders downloaded first, so the next download's start
    // stays where it was, then its shipped and finished orders paid in the last `months` months.
    HistoryRun History(OrderStore& on, const QString& shop, int months, const DownloadProgress& progress);
    // The refund download after the refund list's rows are re-checked, then the e-waybill recycling.
    RefundRun Refunds(OrderStore& on, const QList<RefundDownloader::Row>& rows,
                      const DownloadProgress& progress);
    // After a waybill print of any kind (form or electronic, window or command line): when the seller asked
    // for it (打印完成后自动修改订单备注), each printed order's memo names its carrier and waybill number.
    // ask_login hears which shop's pages want their login (an empty key: the own shop's); progress(done,
    // total) after each order. Returns the text to show for the orders whose memo got no answer (empty
    // when none).
    using MemoLogin = std::function<void(const QString& shop)>;
    QString UpdateMemos(const QList<WaybillOrder>& printed, const MemoLogin& ask_login,
                        const std::function<void(int done, int total)>& progress = {});
    // "更新快递列表": the marketplace's carriers into the carrier file.
    CarrierUpdate UpdateCarriers();

  private:
    // An added shop's client: its own user context (login, tokens) and marketplace.
    struct ShopClient;
    // A shop's marketplace as the store lists it (1688 when the store does not know the key).
    QString MarketOfShop(const QString& shop) const;
    OrderDownloader::Context DownloadContext(OrderStore& on, Marketplace& market, const QString& shop);
    DownloadRun DownloadShop(OrderStore& on, Marketplace& market, const QString& shop, bool forced,
                             const DownloadProgress& progress);

    std::unique_ptr<Marketplace> market_;
    std::mutex shops_mutex_;  // runs beside the window ask for shops' clients and routers
    std::map<QString, std::unique_ptr<ShopClient>> clients_;
    std::map<const OrderStore*, std::unique_ptr<Marketplace>> routers_;
};

}  // namespace oa
