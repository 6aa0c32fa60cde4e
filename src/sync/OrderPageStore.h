#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "market/MarketOrder.h"
#include "store/Schema.h"

namespace oa {

class OrderStore;

// Writes a page of folded orders in one transaction: all of it is stored, or none. An order met again
// updates its row rather than adding a second one, and keeps what the user set locally: print flags,
// carrier, waybill number, custom fields, the ship date, an edited receiver or quantity, and a local status
// ("暂不发货", "部分已发货"). A detail that could not be fetched changes no status, message or memo; a new
// order without one is stored with fallback_status, the status it was listed under.
// The refund download leaves the receiver columns (收货人姓名 … 收货人邮编) alone: write_receiver false.
// With refused given, an order the store cannot hold (too long for a column) is left out alone and named
// there with the store's reason, and the rest of the page is stored. The orders are the marketplace's (its
// traits' id), of the shop given (empty: the store owner's own).
bool StoreOrderPage(OrderStore& store, const QList<FoldedOrder>& orders, const QString& fallback_status,
                    bool write_receiver = true, QStringList* refused = nullptr,
                    const QString& marketplace = kFirstMarketplace, const QString& shop = kOwnShop);

// An automatic short name for a product title; a title already in the table keeps the one stored for it.
void AddAutomaticShortName(OrderStore& store, const QString& title, const QString& short_name);

}  // namespace oa
