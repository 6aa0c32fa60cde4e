// Runs one batch shipment of every waiting order in the test seller's store against a simulator, as a process
// of its own, so a test can kill it at any moment: ship_once RUN_DIR GATEWAY
#include <QCoreApplication>
#include <cstdio>

#include "shipping/BatchShipment.h"
#include "store/OrderStore.h"
#include "support/PlatformClient.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) return 2;
    oa::RunDirectory run_dir(arguments[1]);
    oa::Endpoints endpoints = oa::Endpoints::Defaults();
    endpoints.gateway = arguments[2];
    oa::RecordingNotifier notifier;
    oa::SystemClock clock;
    QNetworkAccessManager network;
    oa::HttpClient http(network, notifier, 5000);
    oa::OpenApiClient api(http, endpoints);
    oa::TokenService tokens(http, endpoints, run_dir, clock, notifier);
    oa::UserContext user = oa::TestSeller(QStringLiteral("seller1"), clock.Now());
    QString error;
    auto store = oa::OrderStore::Open(run_dir.UserDatabase(user.user_name), &error);
    if (!store) return 1;
    QList<oa::ShipmentOrder> orders;
    oa::RecordCursor cursor =
        store->Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 订单状态='waitsellersend' ORDER BY ID"));
    while (cursor.Next()) {
        orders.append({cursor.Text(QStringLiteral("订单号")), cursor.Text(QStringLiteral("子订单号")),
                       cursor.Text(QStringLiteral("物流公司")), cursor.Text(QStringLiteral("运单号")),
                       cursor.Text(QStringLiteral("买家会员名"))});
    }
    cursor.Close();
    oa::BatchShipment shipment({*store, api, tokens, user, run_dir, clock, 4});
    shipment.Run(orders, {});
    std::printf("%s\n", qPrintable(shipment.Progress().Text()));
    return 0;
}
