#pragma once

#include <QString>
#include <functional>

namespace oa {

class OrderStore;

struct StoreCopyResult {
    bool ok = false;
    QString error;
    qint64 source_orders = 0;
    qint64 copied_orders = 0;  // new in the target
    qint64 kept_orders = 0;    // the target held them already; its copy stays as it is
    qint64 products = 0;       // short-name rows new in the target
    qint64 suppliers = 0;      // suppliers new in the target
    qint64 lines = 0;          // order-line rows new in the target
};

// Moves a shop between stores (the SQLite file and a shared MariaDB database, either way): the orders with
// their line rows, the product short names and the suppliers. Nothing in the source changes. An order the
// target holds already (same 订单号) keeps the target's row. Each batch is its own transaction, so a copy
// stopped halfway leaves whole orders and can simply be run again. It ends with a count check: every order of
// the source must be in the target, or the copy reports failure. With own_shop_as, the source's own shop's
// orders arrive as that shop's (another user's store taken in as one of the seller's shops).
StoreCopyResult CopyStore(OrderStore& source, OrderStore& target,
                          const std::function<void(qint64 done, qint64 total)>& progress = {},
                          const QString& own_shop_as = {});

}  // namespace oa
