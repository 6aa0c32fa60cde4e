#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "market/MarketOrder.h"

namespace oa {

// What a marketplace allows, for the rules above it to ask rather than assume.
struct MarketplaceTraits {
    QString id;                     // the key stored with each order (订单详表.平台)
    QString name;                   // shown to the seller
    bool merges_orders = true;      // a buyer's orders to one address may go in one parcel
    bool memo_flags = true;         // a seller memo carries a flag
    bool receiver_private = false;  // the receiver comes masked; only the carrier's e-waybill sees it
};

// The orders a download asks for: a program status (orders/OrderStatus), those paid since `since`
// ("yyyy-MM-dd HH:mm:ss"; empty for every one), folded for the run that asks.
struct OrderQuery {
    QString status;
    QString since;
    FoldMode mode = FoldMode::kWaiting;
};

// One page of orders as it is handed over, in page order, its details already in.
struct OrderPage {
    int number = 0;    // from 1
    qint64 total = 0;  // the orders the first page promised
    QList<FoldedOrder> orders;
    int refused = 0;    // records that could not be an order (no usable id), left out
    qint64 before = 0;  // orders on the pages before this one
};

// How a run of pages ended.
enum class PagesEnd {
    kDone,             // every page promised, or up to the first empty one
    kNone,             // the marketplace has no order of the query
    kFirstPageFailed,  // the first page was refused or never answered
    kCallFailed,       // a later page failed; the pages before it were handed over
    kStopped,          // the caller stopped (its page sink said false)
};

// One order to report as shipped.
struct ShipmentOrder {
    QString order_number;
    QString line_ids;  // 子订单号, ";"-separated
    QString carrier;   // the carrier's name as the seller keeps it
    QString waybill_number;
    QString buyer;
    QDateTime sent = {};  // the moment the call goes out
};

// The marketplace's word on one shipment. The reason is the marketplace's message when it gave one.
struct ShipmentAnswer {
    bool accepted = false;
    QString reason;
    bool answered = true;  // false: no answer came (network, time-out); the marketplace may have taken it
};

enum class MemoAnswer { kDone, kNotLoggedIn, kNoAnswer };

// A carrier as the marketplace lists it.
struct MarketCarrier {
    QString name;
    QString phone;
    QString id;    // the marketplace's carrier id, sent with shipments
    QString code;  // the carrier's own code
};
struct CarrierList {
    bool ok = false;
    QString error;
    QList<MarketCarrier> carriers;
};

// One page of the seller's products for sale.
struct ProductPage {
    bool read = false;  // false: the page could not be read
    qint64 total = 0;
    struct Product {
        QString title;
        QString style_number;  // the product's own 货号; empty when it has none
    };
    QList<Product> products;
};
inline constexpr int kProductPageSize = 50;

// One shop on one marketplace: everything the program asks of a marketplace goes through this, so the runs
// above it (download, refunds, bench, shipment, short names, carriers, memo) never name a marketplace's
// method, parameter or answer field. Calls renew the shop's authorisation when it is near its end.
class Marketplace {
  public:
    virtual ~Marketplace() = default;

    virtual const MarketplaceTraits& Traits() const = 0;
    // Renews the shop's authorisation now (a refused first page); false when it could not.
    virtual bool RenewAuthorisation() = 0;

    // The orders of the query page by page, at most `parallelism` calls at once; `sink` gets each page in
    // order, as soon as it and its details are in, and may say false to stop.
    using PageSink = std::function<bool(OrderPage& page)>;
    virtual PagesEnd Orders(const OrderQuery& query, int parallelism, const PageSink& sink) = 0;
    // The details of the orders, in the order of the numbers; one that could not be read is not Fetched().
    virtual QList<OrderDetail> Details(const QStringList& order_numbers, int parallelism) = 0;

    // Reports shipments, at most `parallelism` at once. `next` gives the next order to send whenever a place
    // frees (none: no more); `answered` hears each call's answer by the call's index in the order `next`
    // gave them, and may bring further calls through `next`.
    using NextShipment = std::function<std::optional<ShipmentOrder>()>;
    using ShipmentAnswered = std::function<void(qsizetype call, const ShipmentAnswer& answer)>;
    virtual void Ship(int parallelism, const NextShipment& next, const ShipmentAnswered& answered) = 0;

    virtual CarrierList Carriers() = 0;
    // Page 0 reads the count only.
    virtual ProductPage Products(int page) = 0;
    // Sets the seller memo of an order, with a flag where the marketplace keeps flags.
    virtual MemoAnswer SetSellerMemo(const QString& order_number, const QString& flag,
                                     const QString& memo) = 0;
    // What the seller is told when the memo needs a login on the marketplace's own pages.
    virtual QString MemoLoginText() const = 0;
};

}  // namespace oa
