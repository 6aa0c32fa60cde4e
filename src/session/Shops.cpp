/*
 * Reads and writes the seller's shops in the store's 店铺 table, and answers questions about the
 * loaded list. LoadShops puts a built-in own-shop entry first, folds any stored own-shop row into
 * it, and appends the others in ID order. SaveShop upserts on (平台, 店铺). FindShop, ActiveShops and
 * SeveralShops work on the list LoadShops returns.
 */
#include "session/Shops.h"

#include "common/DateTimeText.h"
#include "store/OrderStore.h"
#include "store/Schema.h"

namespace oa {

QList<Shop> LoadShops(OrderStore& store, const QString& own_name) {
    QList<Shop> shops = {{kFirstMarketplace, kOwnShop, own_name, {}, ShopState::kActive}};
    RecordCursor rows =
        store.Query(QStringLiteral("SELECT 平台, 店铺, 名称, 颜色, 状态 FROM 店铺 ORDER BY ID"));
    while (rows.Next()) {
        Shop shop{rows.Text(QStringLiteral("平台")), rows.Text(QStringLiteral("店铺")),
                  rows.Text(QStringLiteral("名称")), rows.Text(QStringLiteral("颜色")),
                  static_cast<ShopState>(std::clamp<qint64>(rows.Integer(QStringLiteral("状态")), 0, 2))};
        if (shop.Own()) {
            // The own shop renamed or coloured; it cannot be paused or removed.
            if (!shop.name.isEmpty()) shops[0].name = shop.name;
            shops[0].colour = shop.colour;
            continue;
        }
        // An unnamed shop falls back to its key as its name.
        if (shop.name.isEmpty()) shop.name = shop.key;
        shops.append(shop);
    }
    return shops;
}

bool SaveShop(OrderStore& store, const Shop& shop, const QDateTime& now) {
    return store.Execute(
        QStringLiteral("INSERT INTO 店铺 (平台, 店铺, 名称, 颜色, 状态, 加入时间) VALUES (?, ?, ?, ?, ?, ?) "
                       "ON CONFLICT(平台, 店铺) DO UPDATE SET 名称=excluded.名称, 颜色=excluded.颜色, "
                       "状态=excluded.状态"),
        {shop.market, StoredShop(shop.key), shop.name, shop.colour,
         static_cast<int>(shop.Own() ? ShopState::kActive : shop.state), DateTimeText(now)});
}

std::optional<Shop> FindShop(const QList<Shop>& shops, const QString& name_or_key) {
    // Names are matched before keys, so a shop whose name equals another shop's key wins; the own
    // shop is found only by name.
    for (const Shop& shop : shops)
        if (shop.state != ShopState::kRemoved && shop.name == name_or_key) return shop;
    for (const Shop& shop : shops)
        if (shop.state != ShopState::kRemoved && !shop.Own() && shop.key == name_or_key) return shop;
    return std::nullopt;
}

QList<Shop> ActiveShops(const QList<Shop>& shops) {
    QList<Shop> active;
    for (const Shop& shop : shops)
        if (shop.Active()) active.append(shop);
    return active;
}

bool SeveralShops(const QList<Shop>& shops) {
    return std::count_if(shops.cbegin(), shops.cend(),
                         [](const Shop& shop) { return shop.state != ShopState::kRemoved; }) > 1;
}

QString ShopStateText(ShopState state) {
    switch (state) {
        case ShopState::kActive:
            return QStringLiteral("启用");
        case ShopState::kPaused:
            return QStringLiteral("暂停");
        case ShopState::kRemoved:
            return QStringLiteral("已删除");
    }
    return {};
}

}  // namespace oa
