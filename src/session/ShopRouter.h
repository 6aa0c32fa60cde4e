#pragma once

#include <QHash>

#include "market/Marketplace.h"
#include "orders/OrderEdits.h"

namespace oa {

class OrderStore;
class ShopSession;

// The marketplace of orders of any of the seller's shops: each detail, shipment and memo goes to the
// order's own shop, under that shop's authorisation, as the store names the shop. What belongs to the
// seller rather than an order (carriers, products, the traits) is the own shop's.
class ShopRouter : public Marketplace {
  public:
    ShopRouter(ShopSession& session, OrderStore& store);

    const MarketplaceTraits& Traits() const override;
    bool RenewAuthorisation() override;
    PagesEnd Orders(const OrderQuery& query, int parallelism, const PageSink& sink) override;
    QList<OrderDetail> Details(const QStringList& order_numbers, int parallelism) override;
    void Ship(int parallelism, const NextShipment& next, const ShipmentAnswered& answered) override;
    CarrierList Carriers() override;
    ProductPage Products(int page) override;
    MemoAnswer SetSellerMemo(const QString& order_number, const QString& flag, const QString& memo) override;
    QString MemoLoginText() const override;

  private:
    // The stored orders' shops, read once per order.
    const StoredOrder& ShopOf(const QString& order_number);
    void Learn(const QStringList& order_numbers);
    Marketplace* MarketOf(const StoredOrder& order, QString* why);

    ShopSession& session_;
    OrderStore& store_;
    QHash<QString, StoredOrder> known_;
};

}  // namespace oa
