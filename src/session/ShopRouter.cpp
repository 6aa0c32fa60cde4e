#include "session/ShopRouter.h"

#include <QMap>

#include "session/ShopSession.h"

namespace oa {
namespace {

QString ShopKey(const StoredOrder& order) {
    return order.market + QLatin1Char('\n') + order.shop;
}

}  // namespace

ShopRouter::ShopRouter(ShopSession& session, OrderStore& store) : session_(session), store_(store) {}

const MarketplaceTraits& ShopRouter::Traits() const {
    return session_.Market().Traits();
}

bool ShopRouter::RenewAuthorisation() {
    return session_.Market().RenewAuthorisation();
}

PagesEnd ShopRouter::Orders(const OrderQuery& query, int parallelism, const PageSink& sink) {
    return session_.Market().Orders(query, parallelism, sink);
}

void ShopRouter::Learn(const QStringList& order_numbers) {
    QStringList unknown;
    for (const QString& number : order_numbers)
        if (!known_.contains(number)) unknown.append(number);
    if (unknown.isEmpty()) return;
    const QHash<QString, StoredOrder> found = StoredOrdersOf(store_, unknown);
    for (const QString& number : unknown)
        if (found.contains(number)) known_.insert(number, found.value(number));
}

const StoredOrder& ShopRouter::ShopOf(const QString& order_number) {
    Learn({order_number});
    static const StoredOrder kUnknown;
    const auto it = known_.constFind(order_number);
    return it == known_.constEnd() ? kUnknown : *it;
}

Marketplace* ShopRouter::MarketOf(const StoredOrder& order, QString* why) {
    // An order the store does not hold (yet) is asked of the own shop, as before there were several.
    if (!order.Found() || order.shop.isEmpty()) return &session_.Market();
    return session_.MarketOf(order.market, order.shop, why);
}

QList<OrderDetail> ShopRouter::Details(const QStringList& order_numbers, int parallelism) {
    Learn(order_numbers);
    QMap<QString, QList<qsizetype>> by_shop;
    for (qsizetype i = 0; i < order_numbers.size(); ++i) by_shop[ShopKey(ShopOf(order_numbers[i]))].append(i);
    QList<OrderDetail> details(order_numbers.size());
    for (const QList<qsizetype>& positions : by_shop) {
        QString why;
        Marketplace* market = MarketOf(ShopOf(order_numbers[positions.first()]), &why);
        if (!market) continue;  // not read: the callers keep what they have
        QStringList numbers;
        for (const qsizetype i : positions) numbers.append(order_numbers[i]);
        const QList<OrderDetail> read = market->Details(numbers, parallelism);
        for (qsizetype k = 0; k < positions.size() && k < read.size(); ++k) details[positions[k]] = read[k];
    }
    return details;
}

void ShopRouter::Ship(int parallelism, const NextShipment& next, const ShipmentAnswered& answered) {
    // One shop's calls at a time, each shop in its own pool under its own token. The runs call once per
    // shop; a caller that mixes shops has an order of the next shop held, already taken, while the pool of
    // the one before it drains.
    std::optional<ShipmentOrder> held = next();
    qsizetype issued = 0;
    while (held) {
        const StoredOrder shop = ShopOf(held->order_number);
        QString why;
        Marketplace* market = MarketOf(shop, &why);
        if (!market) {
            // Never sent: refused here with the reason, so the order stays waiting and the log says why.
            answered(issued++, {false, why, true});
            held = next();
            continue;
        }
        QList<qsizetype> outer;  // the run's call index of each call of this shop's pool
        const QString key = ShopKey(shop);
        market->Ship(
            parallelism,
            [&]() -> std::optional<ShipmentOrder> {
                if (held && ShopKey(ShopOf(held->order_number)) == key) {
                    outer.append(issued++);
                    return std::exchange(held, std::nullopt);
                }
                if (held) return std::nullopt;
                std::optional<ShipmentOrder> order = next();
                if (!order) return std::nullopt;
                if (ShopKey(ShopOf(order->order_number)) != key) {
                    held = std::move(order);
                    return std::nullopt;
                }
                outer.append(issued++);
                return order;
            },
            [&](qsizetype call, const ShipmentAnswer& answer) { answered(outer.value(call), answer); });
        if (!held) held = next();  // an answer may have brought further calls after the pool's last
    }
}

CarrierList ShopRouter::Carriers() {
    return session_.Market().Carriers();
}

ProductPage ShopRouter::Products(int page) {
    return session_.Market().Products(page);
}

MemoAnswer ShopRouter::SetSellerMemo(const QString& order_number, const QString& flag, const QString& memo) {
    QString why;
    Marketplace* market = MarketOf(ShopOf(order_number), &why);
    return market ? market->SetSellerMemo(order_number, flag, memo) : MemoAnswer::kNoAnswer;
}

QString ShopRouter::MemoLoginText() const {
    return session_.Market().MemoLoginText();
}

}  // namespace oa
