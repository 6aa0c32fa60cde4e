#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace oa {

class OrderStore;

enum class ShopState { kActive = 0, kPaused = 1, kRemoved = 2 };

// One of the seller's shops. The seller's own shop (the one their login authorised) has the empty key and
// is always there; the others are added in 店铺管理, each keyed by its login on its marketplace, which is
// also the key its orders carry (订单详表.店铺).
struct Shop {
    QString market;  // 平台
    QString key;     // 店铺
    QString name;
    QString colour;  // "#rrggbb", or empty
    ShopState state = ShopState::kActive;

    bool Own() const { return key.isEmpty(); }
    bool Active() const { return state == ShopState::kActive; }
};

// The seller's shops, their own first, then the others in the order they were added; removed shops too
// (their orders still name them). own_name names the own shop when the seller has not renamed it.
QList<Shop> LoadShops(OrderStore& store, const QString& own_name);
// Adds the shop, or changes its name, colour and state.
bool SaveShop(OrderStore& store, const Shop& shop, const QDateTime& now);
// The shop a seller means by a name or a key (the command line's --shop), among shops not removed.
std::optional<Shop> FindShop(const QList<Shop>& shops, const QString& name_or_key);
// The shops a download or a count covers: the active ones.
QList<Shop> ActiveShops(const QList<Shop>& shops);
// Whether the seller works more than one shop: the lists then show the shop column and filter.
bool SeveralShops(const QList<Shop>& shops);
QString ShopStateText(ShopState state);

}  // namespace oa
