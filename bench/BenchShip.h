#pragma once

// What the shipment benchmarks share: a platform seeded with waiting orders of one seller, and one whole
// shipment run over some of them in a store of the caller's.
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSeller.h"
#include "BenchSupport.h"
#include "config/IniFile.h"
#include "shipping/BatchShipment.h"
#include "store/OrderStore.h"

namespace bench {

inline qint64 ShipOrderId(int i) {
    return qint64(9100000000000) + i;
}

// count waiting orders, so that every run ships orders of its own and the platform never refuses one
// already shipped. Returns the seed file's path.
inline QString WriteShipSeed(const QTemporaryDir& dir, int count) {
    QJsonArray orders;
    for (int i = 0; i < count; ++i) {
        orders.append(QJsonObject{
            {QStringLiteral("id"), ShipOrderId(i)},
            {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-1")},
            {QStringLiteral("status"), QStringLiteral("waitsellersend")},
            {QStringLiteral("buyerMemberId"), QStringLiteral("b%1").arg(i)},
            {QStringLiteral("orderEntries"), QJsonArray{QJsonObject{{QStringLiteral("id"), i}}}}});
    }
    return WriteSellerSeed(dir, orders);
}

// One whole run over orders [first, first + count), written into store first; the wall time of the run in
// milliseconds.
inline double ShipOrders(oa::OrderStore& store, const QString& gateway, int first, int count,
                         int parallelism) {
    using namespace oa;
    Seller seller(gateway);
    WriteIni(seller.run_dir.CarrierIni(), QStringLiteral("中通快递"), QStringLiteral("id"),
             QStringLiteral("3"));
    QList<ShipmentOrder> orders;
    {
        OrderStore::Transaction transaction(store);
        for (int i = first; i < first + count; ++i) {
            const QString number = QString::number(ShipOrderId(i));
            store.Append(QStringLiteral("订单详表"),
                         {{QStringLiteral("订单号"), number},
                          {QStringLiteral("订单状态"), QStringLiteral("waitsellersend")}});
            orders.append({number,
                           QString::number(i),
                           QStringLiteral("中通快递"),
                           QStringLiteral("ZT%1").arg(i),
                           QStringLiteral("b%1").arg(i),
                           {}});
        }
        transaction.Commit();
    }
    BatchShipment shipment(
        {store, seller.market, seller.run_dir, seller.user.user_name, seller.clock, parallelism});
    QElapsedTimer timer;
    timer.start();
    shipment.Run(orders, {});
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (shipment.Progress().successes != count)
        std::fprintf(stderr, "%s\n", qPrintable(shipment.Progress().Text()));
    return ms;
}

}  // namespace bench
