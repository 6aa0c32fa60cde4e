// The seam below the runs: a seller's day (download, e-waybill print with its memo update, packing bench,
// shipment, refunds) against a marketplace of the tests' own, with its own codes, paging and answers. Nothing
// of it may reach 1688: the simulator's open-API gateway must not hear a single call.
#include <QTemporaryDir>
#include <QTest>

#include "config/GlobalSettings.h"
#include "config/UserSettings.h"
#include "ewaybill/EwaybillJob.h"
#include "ewaybill/EwaybillShop.h"
#include "market/FakeMarketplace.h"
#include "orders/CommandDispatcher.h"
#include "packing/PackingBench.h"
#include "packing/ShipmentQueue.h"
#include "printing/report/ReportDocument.h"
#include "session/ShopSession.h"
#include "store/OrderStore.h"
#include "support/PlatformClient.h"
#include "support/PlatformSim.h"
#include "support/PrintServer.h"

using namespace oa;

namespace {

QString Status(OrderStore& store, const QString& number) {
    RecordCursor row = store.Query(QStringLiteral("SELECT 订单状态 FROM 订单详表 WHERE 订单号=?"), {number});
    return row.Next() ? row.Text(QStringLiteral("订单状态")) : QString();
}

// The waiting orders, and the print state of each as the list would show it.
QList<WaybillOrder> WaitingOrders(OrderStore& store, QStringList* seen) {
    QList<WaybillOrder> orders;
    RecordCursor row = store.Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 订单状态=? ORDER BY 订单号"),
                                   {kStatusWaiting});
    while (row.Next()) {
        WaybillOrder order;
        order.id = row.Integer(QStringLiteral("ID"));
        order.order_number = row.Text(QStringLiteral("订单号"));
        order.buyer = row.Text(QStringLiteral("买家会员名"));
        order.receiver = row.Text(QStringLiteral("收货人信息"));
        order.merge_key = MergeKey(order.buyer, order.receiver);
        order.product_names = row.Text(QStringLiteral("宝贝名称"));
        order.line_quantities = row.Text(QStringLiteral("子数量"));
        order.attributes = QStringLiteral("|");
        order.quantity = row.Text(QStringLiteral("数量"));
        orders.append(order);
        seen->append(row.Text(QStringLiteral("快递单打印状态")));
    }
    return orders;
}

}  // namespace

class MarketplaceSeamTest : public QObject {
    Q_OBJECT

  private slots:
    void aSellersDayOnAnotherMarketplace() {
        QTemporaryDir spool;
        PrintServer printers(spool.path());
        QVERIFY(printers.Started());
        PlatformSim sim;  // the carrier's e-waybill service only
        Client client(sim);
        SeedRunDirectory(client.run_dir.Root(), qEnvironmentVariable("OA_RUN_DIR"));
        client.endpoints.waybill_gateway = sim.Base() + QStringLiteral("/router/rest");
        UserSettings settings(client.run_dir, client.user.user_name);
        settings.SetEwaybill(EwaybillShop::Config());
        settings.Save();
        GlobalSettings global = GlobalSettings::Load(client.run_dir);
        global.update_memo = true;
        QVERIFY(global.Save(client.run_dir));

        ShopSession shop(client.run_dir, client.endpoints, client.http, client.tokens, client.user,
                         client.clock);
        auto owned = std::make_unique<FakeMarketplace>();
        FakeMarketplace& market = *owned;
        shop.UseMarketplace(std::move(owned));
        const QDateTime paid = client.clock.Now().addDays(-1);
        for (int i = 1; i <= 5; ++i)
            market.orders.append({QStringLiteral("F-%1").arg(i), QStringLiteral("PAID"),
                                  QStringLiteral("buyer%1").arg(i), QStringLiteral("赵六%1").arg(i),
                                  QStringLiteral("1380000000%1").arg(i),
                                  QStringLiteral("江苏省 苏州市 姑苏区 观前街%1号").arg(i),
                                  QStringLiteral("围巾"), 2, 19.9, paid});
        // Shipped earlier; the buyer asks for a refund.
        market.orders.append({QStringLiteral("F-6"), QStringLiteral("REFUND_ASKED"), QStringLiteral("buyer6"),
                              QStringLiteral("赵六6"), QStringLiteral("13800000006"),
                              QStringLiteral("江苏省 苏州市 姑苏区 观前街6号"), QStringLiteral("围巾"), 1,
                              19.9, paid});
        market.refuse_until_renewed = true;
        QString error;
        shop.store = OrderStore::Open(client.run_dir.UserDatabase(client.user.user_name), &error);
        QVERIFY2(shop.store, qPrintable(error));
        OrderStore& store = *shop.store;

        // Download: a refused first page renews the authorisation and tries again, on any marketplace.
        const DownloadRun download = shop.Download(store, false, {});
        QCOMPARE(download.result, OrderDownloader::Result::kDone);
        QVERIFY(download.renewed);
        QCOMPARE(market.renewals, 1);
        QCOMPARE(download.stored, 5);
        for (int i = 1; i <= 5; ++i) QCOMPARE(Status(store, QStringLiteral("F-%1").arg(i)), kStatusWaiting);

        // E-waybill print, then the memo of each printed order names its carrier and number (no flag: this
        // marketplace keeps none).
        EwaybillChoices choices;
        choices.cp_code = QStringLiteral("ZTO");
        choices.printer = QStringLiteral("OA-PDF");
        choices.merge = false;
        choices.sender = {{QStringLiteral("发件人姓名"), QStringLiteral("王五")},
                          {QStringLiteral("发件人手机"), QStringLiteral("13700000000")}};
        QStringList seen;
        const QList<WaybillOrder> orders = WaitingOrders(store, &seen);
        QCOMPARE(orders.size(), 5);
        ReportDocument report;
        EwaybillJob job(store, client.run_dir, client.user.user_name, client.clock, client.http,
                        client.endpoints);
        const EwaybillRunResult printed = job.Run(report, orders, seen, choices, {});
        QVERIFY2(printed.printed, qPrintable(printed.error + printed.failures.join(QLatin1Char(' '))));
        QCOMPARE(printed.orders.size(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(printers.Jobs().size(), 1, 30000);
        QCOMPARE(shop.UpdateMemos(printed.orders, [](const QString&) { QFAIL("no login asked"); }), QString());
        QCOMPARE(market.memos.size(), 5);
        for (const WaybillOrder& order : printed.orders) {
            QVERIFY(!order.waybill_number.isEmpty());
            QVERIFY2(market.memos.value(order.order_number).endsWith(order.waybill_number),
                     qPrintable(market.memos.value(order.order_number)));
            QCOMPARE(market.memo_flags.value(order.order_number), QString());
        }

        // The bench asks the marketplace: order 5's buyer asked for a refund since the download.
        market.Find(QStringLiteral("F-5"))->code = QStringLiteral("REFUND_ASKED");
        PackingBench bench(shop.BenchContext(store, false, true));
        for (const WaybillOrder& order : printed.orders) {
            const PackingVerdict verdict = bench.Scan(order.waybill_number);
            const auto expected = order.order_number == QLatin1String("F-5") ? PackingVerdict::Kind::kRefund
                                                                             : PackingVerdict::Kind::kReady;
            QVERIFY2(verdict.kind == expected,
                     qPrintable(order.order_number + QLatin1Char(' ') + verdict.text));
        }
        QVERIFY(market.detail_calls.contains(QStringLiteral("F-5")));

        // Shipment of the queue: each checked parcel once, under the carrier it was printed for.
        const QueuePass pass = ShipmentQueue::Ship(shop.ShipmentContext(store));
        QCOMPARE(pass.shipped, 4);
        QCOMPARE(ShipmentQueue::Ship(shop.ShipmentContext(store)).sent, 0);
        QCOMPARE(market.shipped.size(), 4);
        QVERIFY(!market.shipped.contains(QStringLiteral("F-5")));
        for (const QString& number : market.shipped) {
            QCOMPARE(Status(store, number), kStatusShipped);
            QVERIFY(!market.sent_carrier.value(number).isEmpty());
        }

        // Refunds: the orders waiting for the seller's consent land in 退款中.
        const RefundRun refunds = shop.Refunds(store, {}, {});
        QVERIFY(refunds.Ok());
        QCOMPARE(refunds.stored, 2);
        QCOMPARE(Status(store, QStringLiteral("F-5")), kStatusRefunding);
        QCOMPARE(Status(store, QStringLiteral("F-6")), kStatusRefunding);

        // None of it went to 1688.
        QCOMPARE(sim.RequestsTo(QStringLiteral("/openapi")).size(), 0);
    }
};

QTEST_MAIN(MarketplaceSeamTest)
#include "test_marketplace_seam.moc"
