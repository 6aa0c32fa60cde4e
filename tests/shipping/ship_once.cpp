// Runs one batch shipment of every waiting order in the test seller's store against a simulator, as a process
// of its own, so a test can kill it at any moment: ship_once RUN_DIR GATEWAY
#include <cstdio>

#include "shipping/BatchShipment.h"
#include "support/ChildSeller.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ChildSeller seller(QCoreApplication::arguments());
    if (!seller.store) return 2;
    QList<oa::ShipmentOrder> orders;
    oa::RecordCursor cursor = seller.store->Query(
        QStringLiteral("SELECT * FROM 订单详表 WHERE 订单状态='waitsellersend' ORDER BY ID"));
    while (cursor.Next()) {
        orders.append({cursor.Text(QStringLiteral("订单号")),
                       cursor.Text(QStringLiteral("子订单号")),
                       cursor.Text(QStringLiteral("物流公司")),
                       cursor.Text(QStringLiteral("运单号")),
                       cursor.Text(QStringLiteral("买家会员名")),
                       {}});
    }
    cursor.Close();
    oa::BatchShipment shipment(
        {*seller.store, seller.market, seller.run_dir, seller.user.user_name, seller.clock, 4});
    shipment.Run(orders, {});
    std::printf("%s\n", qPrintable(shipment.Progress().Text()));
    return 0;
}
