// A seller with two 1688 shops: the second authorised on this computer, both downloaded in one run (one
// shop's lost authorisation never stopping the other), and a mixed selection shipped with each order under
// its own shop's token. On a file and on the shared store.
#include <QColor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QNetworkCookieJar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "common/DateTimeText.h"
#include "config/AtomicFile.h"
#include "config/GlobalSettings.h"
#include "config/RunDirectory.h"
#include "config/UserSettings.h"
#include "ewaybill/EwaybillJob.h"
#include "ewaybill/EwaybillShop.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderEdits.h"
#include "orders/OrderLists.h"
#include "packing/PackingBench.h"
#include "printing/DeliveryNoteJob.h"
#include "printing/WaybillList.h"
#include "printing/report/ReportDocument.h"
#include "session/ShopSession.h"
#include "session/Shops.h"
#include "shipping/BatchShipment.h"
#include "stats/SalesStatistics.h"
#include "store/OrderStore.h"
#include "support/PlatformClient.h"
#include "support/PlatformSim.h"
#include "support/PrintServer.h"
#include "support/SeedOrders.h"
#include "support/TestStores.h"

using namespace oa;

namespace {

// Orders 1..3 of the own shop (seller1), 11..13 of the second (seller2); all waiting.
QJsonArray TwoShopsOrders() {
    QJsonArray orders;
    for (int i : {1, 2, 3}) orders.append(SeedOrder(i));
    for (int i : {11, 12, 13}) {
        QJsonObject order = SeedOrder(i);
        order.insert(QStringLiteral("sellerMemberId"), QStringLiteral("b2b-222"));
        orders.append(order);
    }
    return orders;
}

QMap<QString, QString> ShopOfOrders(OrderStore& store) {
    QMap<QString, QString> shops;
    RecordCursor row = store.Query(QStringLiteral("SELECT 订单号, 店铺 FROM 订单详表"));
    while (row.Next()) shops.insert(row.Text(QStringLiteral("订单号")), row.Text(QStringLiteral("店铺")));
    return shops;
}

QList<ShipmentOrder> Waiting(OrderStore& store) {
    QList<ShipmentOrder> orders;
    // Interleaved on purpose, as a list sorted by payment time would give them.
    RecordCursor row = store.Query(QStringLiteral(
        "SELECT * FROM 订单详表 WHERE 订单状态='waitsellersend' ORDER BY 订单号 % 10, 订单号"));
    while (row.Next())
        orders.append({row.Text(QStringLiteral("订单号")),
                       row.Text(QStringLiteral("子订单号")),
                       QStringLiteral("中通快递"),
                       QStringLiteral("ZT") + row.Text(QStringLiteral("订单号")),
                       row.Text(QStringLiteral("买家会员名")),
                       {}});
    return orders;
}

// Passes shipments through, noting when each order is taken and answered.
class WatchedShipments : public Marketplace {
  public:
    explicit WatchedShipments(Marketplace& inner) : inner_(inner) {}

    const MarketplaceTraits& Traits() const override { return inner_.Traits(); }
    bool RenewAuthorisation() override { return inner_.RenewAuthorisation(); }
    PagesEnd Orders(const OrderQuery& query, int parallelism, const PageSink& sink) override {
        return inner_.Orders(query, parallelism, sink);
    }
    QList<OrderDetail> Details(const QStringList& numbers, int parallelism) override {
        return inner_.Details(numbers, parallelism);
    }
    void Ship(int parallelism, const NextShipment& next, const ShipmentAnswered& answered) override {
        QStringList taken;
        inner_.Ship(
            parallelism,
            [&]() {
                std::optional<ShipmentOrder> order = next();
                if (order) {
                    taken.append(order->order_number);
                    events.append(QStringLiteral("taken ") + order->order_number);
                }
                return order;
            },
            [&](qsizetype call, const ShipmentAnswer& answer) {
                events.append(QStringLiteral("answered ") + taken.value(call));
                answered(call, answer);
            });
    }
    CarrierList Carriers() override { return inner_.Carriers(); }
    ProductPage Products(int page) override { return inner_.Products(page); }
    MemoAnswer SetSellerMemo(const QString& number, const QString& flag, const QString& memo) override {
        return inner_.SetSellerMemo(number, flag, memo);
    }
    QString MemoLoginText() const override { return inner_.MemoLoginText(); }

    QStringList events;

  private:
    Marketplace& inner_;
};

// A seller signed in on this computer with their store open and 中通快递 in the carrier file.
struct SellerAtDesk {
    Client client;
    ShopSession session;
    SellerAtDesk(PlatformSim& sim, TestStores& stores, const QString& store_name)
        : client(sim),
          session(client.run_dir, client.endpoints, client.http, client.tokens, client.user, client.clock) {
        MakeOwnerOnlyFolder(client.run_dir.UserFolder(client.user.user_name));
        WriteIni(client.run_dir.CarrierIni(), QStringLiteral("中通快递"), QStringLiteral("id"),
                 QStringLiteral("3"));
        session.store = stores.Open(store_name);
    }
};

}  // namespace

class ShopsTest : public QObject {
    Q_OBJECT

  public:
    explicit ShopsTest(TestStores& stores) : stores_(stores) {}

  private slots:
    void twoShopsDownloadAndShipEachUnderItsOwnToken() {
        PlatformSim sim(PlatformSim::Seed(TwoShopsOrders()));
        SellerAtDesk desk(sim, stores_, QStringLiteral("shops"));
        Client& client = desk.client;
        ShopSession& session = desk.session;
        QVERIFY(session.store);
        OrderStore& store = *session.store;

        // One shop: nothing changes for the seller who has only their own.
        QCOMPARE(session.Shops(store).size(), 1);
        QVERIFY(!SeveralShops(session.Shops(store)));
        QCOMPARE(&session.OrdersMarket(store), &session.Market());

        // Adding a shop takes a code its own login brought back; another login's code is refused.
        const Shop second{QStringLiteral("1688"), QStringLiteral("seller2"), QStringLiteral("店铺B"),
                          QStringLiteral("#3366cc"), ShopState::kActive};
        QString error;
        QVERIFY(!session.AddShop(store, second,
                                 client.GrantCode(QStringLiteral("seller1"), QStringLiteral("pw1")), &error));
        QVERIFY2(error.contains(QStringLiteral("seller2")), qPrintable(error));
        QCOMPARE(session.Shops(store).size(), 1);
        QVERIFY2(session.AddShop(store, second,
                                 client.GrantCode(QStringLiteral("seller2"), QStringLiteral("pw2")), &error),
                 qPrintable(error));
        const QList<Shop> shops = session.Shops(store);
        QCOMPARE(shops.size(), 2);
        QCOMPARE(shops[1].name, QStringLiteral("店铺B"));
        QVERIFY(SeveralShops(shops));
        // Its tokens stay on this computer, readable by the seller alone.
        const QFileInfo tokens(client.run_dir.ShopTokenIni(client.user.user_name));
        QCOMPARE(tokens.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // One download fetches both shops, each order under its shop.
        DownloadRun run = session.Download(store, false, {});
        QVERIFY2(run.Ok(), qPrintable(run.last_phase));
        QCOMPARE(run.shops.size(), 2);
        QCOMPARE(run.stored, 6);
        QMap<QString, QString> shop_of = ShopOfOrders(store);
        QCOMPARE(shop_of.size(), 6);
        for (int i : {1, 2, 3}) QCOMPARE(shop_of.value(OrderNumber(i)), QString());
        for (int i : {11, 12, 13}) QCOMPARE(shop_of.value(OrderNumber(i)), QStringLiteral("seller2"));

        // The second shop's authorisation is withdrawn on the platform: its failure is named, the own shop
        // downloads on, and nothing is stored under the wrong shop.
        sim.Control("GET", QStringLiteral("/__sim/fault?kind=revoke-tokens&login=seller2"));
        sim.Control("GET", QStringLiteral("/__sim/arrive?count=1"));
        run = session.Download(store, false, {});
        QCOMPARE(run.shops.size(), 2);
        QVERIFY2(run.shops[0].failure.isEmpty(), qPrintable(run.shops[0].failure));
        QCOMPARE(run.ShopFailures(), QStringList{QStringLiteral("店铺B：授权已过期，请重新授权")});
        QVERIFY(run.shops[0].stored >= 1);  // the new order, with those paid in the same minute asked again
        QVERIFY(!run.Ok());
        QVERIFY(run.last_phase.contains(QStringLiteral("店铺B：授权已过期，请重新授权")));
        // A shop may be downloaded alone, by its name; a name that is no shop is refused.
        run = session.Download(store, false, {}, QStringLiteral("店铺C"));
        QVERIFY(!run.Ok());
        run = session.Download(store, false, {}, client.user.user_name);
        QVERIFY2(run.Ok(), qPrintable(run.last_phase));
        QCOMPARE(run.shops.size(), 1);

        // Authorised again, a mixed selection ships: each call signed with its own shop's token (the
        // platform refuses an order of another seller's token), the order of the selection kept per shop.
        QVERIFY2(session.AddShop(store, second,
                                 client.GrantCode(QStringLiteral("seller2"), QStringLiteral("pw2")), &error),
                 qPrintable(error));
        const QList<ShipmentOrder> waiting = Waiting(store);
        QCOMPARE(waiting.size(), 7);  // with the one that arrived at the own shop
        sim.ClearRequests();
        BatchShipment::Context context = session.ShipmentContext(store);
        WatchedShipments watched(context.market);
        BatchShipment shipment({store, watched, context.run_dir, context.user_name, context.clock, 4});
        shipment.Run(waiting, {});
        QCOMPARE(shipment.Progress().successes, 7);
        QCOMPARE(shipment.Progress().failures, 0);
        // No order of the next shop is taken (marked sending) while the shop before it still has calls out:
        // a station stopped past its lease in between holds nothing it has not sent.
        const QMap<QString, QString> shop_now = ShopOfOrders(store);
        QSet<QString> open;
        QString open_shop;
        for (const QString& event : watched.events) {
            const QString number = event.section(QLatin1Char(' '), 1);
            const QString shop = shop_now.value(number, QStringLiteral("?"));
            if (event.startsWith(QStringLiteral("taken"))) {
                QVERIFY2(open.isEmpty() || shop == open_shop,
                         qPrintable(watched.events.join(QLatin1Char(','))));
                open.insert(number);
                open_shop = shop;
            } else {
                open.remove(number);
            }
        }
        QCOMPARE(watched.events.size(), 14);
        QSet<QString> tokens_used;
        for (const QJsonValue& request : sim.RequestsTo(QStringLiteral("/openapi/"))) {
            const QString path = request[QStringLiteral("path")].toString();
            if (path.contains(QStringLiteral("sendGoodsNoOnline")))
                tokens_used.insert(
                    request[QStringLiteral("params")][QStringLiteral("access_token")].toString());
        }
        QCOMPARE(tokens_used.size(), 2);

        // Paused, the second shop leaves the download; its orders stay.
        Shop paused = second;
        paused.state = ShopState::kPaused;
        QVERIFY(SaveShop(store, paused, client.clock.Now()));
        run = session.Download(store, false, {});
        QCOMPARE(run.shops.size(), 1);
        QCOMPARE(ShopOfOrders(store).value(OrderNumber(11)), QStringLiteral("seller2"));
    }

    // A day with three shops: every shop downloaded in one run, one shop's token expiring mid-day and
    // renewed with its own refresh token, e-waybills for a mixed selection from two accounts (the third
    // shop has its own), and every shipment signed with its own shop's token.
    void aDayWithThreeShops() {
        QTemporaryDir spool;
        PrintServer server(spool.path());
        QVERIFY(server.Started());
        QJsonArray orders;
        for (const auto& [i, member] :
             {std::pair{1, QString()}, std::pair{2, QString()}, std::pair{11, QStringLiteral("b2b-222")},
              std::pair{12, QStringLiteral("b2b-222")}, std::pair{31, QStringLiteral("b2b-333")},
              std::pair{32, QStringLiteral("b2b-333")}}) {
            QJsonObject order = SeedOrder(i);
            if (!member.isEmpty()) order.insert(QStringLiteral("sellerMemberId"), member);
            order.insert(QStringLiteral("toFullName"), QStringLiteral("张%1").arg(i));
            order.insert(QStringLiteral("toMobile"),
                         QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
            order.insert(QStringLiteral("toArea"),
                         QStringLiteral("浙江省 杭州市 西湖区 文三路 %1 号").arg(i));
            orders.append(order);
        }
        QJsonObject seed = PlatformSim::Seed(orders);
        QJsonArray sellers = seed[QStringLiteral("sellers")].toArray();
        sellers.append(QJsonObject{{QStringLiteral("loginId"), QStringLiteral("seller3")},
                                   {QStringLiteral("password"), QStringLiteral("pw3")},
                                   {QStringLiteral("memberId"), QStringLiteral("b2b-333")},
                                   {QStringLiteral("uid"), QStringLiteral("333")},
                                   {QStringLiteral("aliId"), QStringLiteral("933")}});
        seed.insert(QStringLiteral("sellers"), sellers);
        PlatformSim sim(seed);
        SellerAtDesk desk(sim, stores_, QStringLiteral("three"));
        Client& client = desk.client;
        ShopSession& session = desk.session;
        QVERIFY(SeedRunDirectory(client.run_dir.Root(), qEnvironmentVariable("OA_RUN_DIR")));
        client.endpoints.waybill_gateway = sim.Base() + QStringLiteral("/router/rest");
        QVERIFY(session.store);
        OrderStore& store = *session.store;
        QString error;
        for (const auto& [login, password, name] :
             {std::tuple{QStringLiteral("seller2"), QStringLiteral("pw2"), QStringLiteral("店铺B")},
              std::tuple{QStringLiteral("seller3"), QStringLiteral("pw3"), QStringLiteral("店铺C")}})
            QVERIFY2(session.AddShop(store, {QStringLiteral("1688"), login, name, {}, ShopState::kActive},
                                     client.GrantCode(login, password), &error),
                     qPrintable(error));
        // ZTO shared, and 店铺C's own ZTO account at its own branch.
        EwaybillConfig config = EwaybillShop::Config();
        EwaybillCarrier own = config.carriers[0];
        own.shop = QStringLiteral("seller3");
        own.session = QStringLiteral("factory-waybill-session");
        own.branch_code = QStringLiteral("579001");
        config.carriers.append(own);
        UserSettings settings(client.run_dir, client.user.user_name);
        settings.SetEwaybill(config);
        QVERIFY(settings.Save());

        DownloadRun run = session.Download(store, false, {});
        QVERIFY2(run.Ok(), qPrintable(run.last_phase));
        QCOMPARE(run.shops.size(), 3);
        QCOMPARE(run.stored, 6);
        // Mid-day 店铺B's access token expires: renewed with its own refresh token, nothing named as failed.
        sim.Control("GET", QStringLiteral("/__sim/fault?kind=expire-tokens&login=seller2"));
        sim.Control("GET", QStringLiteral("/__sim/arrive?count=1"));
        run = session.Download(store, false, {});
        QVERIFY2(run.Ok(), qPrintable(run.last_phase));
        QVERIFY(run.ShopFailures().isEmpty());

        // One e-waybill run over the selection as the list holds it: 店铺C's parcels from its own account.
        OrderLists lists;
        QVERIFY(lists.Fill(store, PaidSinceSql(), PaidSinceValues(QDateTime::currentDateTime(), 3)));
        const OrderListModel& waiting = lists.List(OrderListId::kWaiting);
        QCOMPARE(waiting.rowCount(), 7);
        QList<WaybillOrder> selection;
        for (int row = 0; row < waiting.rowCount(); ++row)
            selection.append(WaybillOrder::FromRow(waiting, row));
        EwaybillChoices choices;
        choices.cp_code = QStringLiteral("ZTO");
        choices.merge = false;
        choices.sender = {{QStringLiteral("发件人姓名"), QStringLiteral("王五")},
                          {QStringLiteral("发件人手机"), QStringLiteral("13700000000")}};
        ReportDocument report;
        EwaybillJob job(store, client.run_dir, client.user.user_name, client.clock, client.http,
                        client.endpoints);
        const EwaybillRunResult printed =
            job.Run(report, selection, QStringList(7, kNotPrinted), choices, {});
        QVERIFY2(printed.printed, qPrintable(printed.error + printed.failures.join(QLatin1Char(' '))));
        QCOMPARE(printed.orders.size(), 7);
        const QJsonObject waybills =
            QJsonDocument::fromJson(sim.Control("GET", QStringLiteral("/__sim/waybills"))).object();
        const QMap<QString, QString> shop_of = ShopOfOrders(store);
        for (const QJsonValue& waybill : waybills[QStringLiteral("waybills")].toArray())
            QCOMPARE(
                waybill[QStringLiteral("account")].toString(),
                shop_of.value(waybill[QStringLiteral("orders")][0].toString()) == QLatin1String("seller3")
                    ? QStringLiteral("demo_factory")
                    : QString());

        // Each printed order's memo goes to its own shop's pages under that shop's web login: the own shop
        // and 店铺B are logged in, 店铺C is not yet, and only 店铺C's login is asked for.
        GlobalSettings global = GlobalSettings::Load(client.run_dir);
        global.update_memo = true;
        QVERIFY(global.Save(client.run_dir));
        const auto web_login = [&](QNetworkCookieJar* jar, const QString& login, const QString& password) {
            QVERIFY(jar);
            const QList<QNetworkCookie> cookies = sim.WebLogin(login, password);
            QCOMPARE(cookies.size(), 1);
            jar->setCookiesFromUrl(cookies, QUrl(sim.Base()));
        };
        web_login(client.http.Network().cookieJar(), QStringLiteral("seller1"), QStringLiteral("pw1"));
        web_login(session.WebCookiesOf(QStringLiteral("seller2"), &error), QStringLiteral("seller2"),
                  QStringLiteral("pw2"));
        QStringList asked;
        const auto ask = [&asked](const QString& shop) { asked.append(shop); };
        QCOMPARE(session.UpdateMemos(printed.orders, ask), QString());
        QCOMPARE(asked, QStringList(2, QStringLiteral("seller3")));
        const auto memos_written = [&] {
            QMap<QString, QString> memos;  // order number → the memo its own seller wrote
            const QJsonArray now =
                QJsonDocument::fromJson(sim.Control("GET", QStringLiteral("/__sim/orders"))).array();
            for (const QJsonValue& order : now)
                for (const QJsonValue& remark : order[QStringLiteral("remarks")].toArray())
                    if (remark[QStringLiteral("memberId")] ==
                        order[QStringLiteral("sellerMemberId")].toString(QStringLiteral("b2b-111")))
                        memos.insert(QString::number(order[QStringLiteral("id")].toInteger()),
                                     remark[QStringLiteral("remark")].toString());
            return memos;
        };
        QCOMPARE(memos_written().size(), 5);
        web_login(session.WebCookiesOf(QStringLiteral("seller3"), &error), QStringLiteral("seller3"),
                  QStringLiteral("pw3"));
        asked.clear();
        QCOMPARE(session.UpdateMemos(printed.orders, ask), QString());
        QVERIFY(asked.isEmpty());  // 店铺C's login took nobody else's place
        const QMap<QString, QString> memos = memos_written();
        QCOMPARE(memos.size(), 7);
        for (const WaybillOrder& order : printed.orders)
            QVERIFY2(memos.value(order.order_number).endsWith(order.waybill_number),
                     qPrintable(order.order_number + memos.value(order.order_number)));

        // The bench finds a parcel of the third shop by its label, asking that shop's orders online.
        {
            const WaybillOrder of_third = *std::find_if(
                printed.orders.cbegin(), printed.orders.cend(),
                [](const WaybillOrder& order) { return order.shop == QLatin1String("seller3"); });
            sim.ClearRequests();
            PackingBench bench(session.BenchContext(store, true, true));
            const PackingVerdict verdict = bench.Scan(of_third.waybill_number);
            QVERIFY2(verdict.kind == PackingVerdict::Kind::kShown, qPrintable(verdict.text));
            QCOMPARE(bench.Current().order_numbers.value(0), of_third.order_number);
        }

        // The delivery notes of the same selection, one job: each shop's under its own 诚信通 name.
        QList<DeliveryOrder> notes;
        for (int row = 0; row < waiting.rowCount(); ++row) notes.append(DeliveryOrder::FromRow(waiting, row));
        DeliveryNoteChoices note_choices;
        note_choices.printer = QStringLiteral("OA-PDF");
        note_choices.sender = choices.sender;
        note_choices.resource_owner = QStringLiteral("seller1");
        ReportDocument note_report;
        const DeliveryNoteRunResult noted =
            DeliveryNoteJob(store, client.run_dir, client.user.user_name, client.clock)
                .Run(note_report, notes, QStringList(7, kNotPrinted), note_choices, {}, {});
        QVERIFY2(noted.printed, qPrintable(noted.error));
        QTRY_COMPARE_WITH_TIMEOUT(server.Jobs().size(), 2, 30000);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {server.Jobs().back(), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString read = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString& owner :
             {QStringLiteral("seller1"), QStringLiteral("seller2"), QStringLiteral("seller3")})
            QVERIFY2(read.contains(owner), qPrintable(read));

        // Shipped with the numbers printed: each call under its own shop's token.
        QList<ShipmentOrder> shipments;
        RecordCursor row =
            store.Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 订单状态='waitsellersend'"));
        while (row.Next())
            shipments.append({row.Text(QStringLiteral("订单号")),
                              row.Text(QStringLiteral("子订单号")),
                              row.Text(QStringLiteral("物流公司")),
                              row.Text(QStringLiteral("运单号")),
                              row.Text(QStringLiteral("买家会员名")),
                              {}});
        row.Close();
        QCOMPARE(shipments.size(), 7);
        sim.ClearRequests();
        BatchShipment shipment(session.ShipmentContext(store));
        shipment.Run(shipments, {});
        QCOMPARE(shipment.Progress().successes, 7);
        QSet<QString> tokens_used;
        for (const QJsonValue& request : sim.RequestsTo(QStringLiteral("/openapi/")))
            if (request[QStringLiteral("path")].toString().contains(QStringLiteral("sendGoodsNoOnline")))
                tokens_used.insert(
                    request[QStringLiteral("params")][QStringLiteral("access_token")].toString());
        QCOMPARE(tokens_used.size(), 3);
    }

    // A shop added today brings its history for the statistics: its shipped and finished orders of the
    // months asked for, never the waiting tabs' orders; its waiting orders come first, so the history's
    // newer payments cannot hide one from the next download.
    void aShopBringsItsHistory() {
        QJsonArray orders;
        orders.append(SeedOrder(1));
        const auto of_second = [](int i, const QString& status, int days_ago) {
            QJsonObject order = SeedOrder(i, status);
            order.insert(QStringLiteral("sellerMemberId"), QStringLiteral("b2b-222"));
            order.insert(QStringLiteral("paidMinutesAgo"), days_ago * 24 * 60);
            return order;
        };
        orders.append(of_second(21, QStringLiteral("waitsellersend"), 10));
        orders.append(of_second(22, QStringLiteral("success"), 1));
        orders.append(of_second(23, QStringLiteral("waitbuyerreceive"), 30));
        orders.append(of_second(24, QStringLiteral("success"), 200));
        PlatformSim sim(PlatformSim::Seed(orders));
        SellerAtDesk desk(sim, stores_, QStringLiteral("history"));
        Client& client = desk.client;
        ShopSession& session = desk.session;
        QVERIFY(session.store);
        OrderStore& store = *session.store;
        QString error;
        QVERIFY2(session.AddShop(store,
                                 {QStringLiteral("1688"),
                                  QStringLiteral("seller2"),
                                  QStringLiteral("店铺B"),
                                  {},
                                  ShopState::kActive},
                                 client.GrantCode(QStringLiteral("seller2"), QStringLiteral("pw2")), &error),
                 qPrintable(error));

        QVERIFY(!session.History(store, QStringLiteral("店铺B"), 0, {}).ok);
        QVERIFY(!session.History(store, QStringLiteral("店铺C"), 3, {}).ok);
        const HistoryRun run = session.History(store, QStringLiteral("店铺B"), 3, {});
        QVERIFY2(run.ok, qPrintable(run.failure));
        QCOMPARE(run.stored, 2);
        QMap<QString, QString> status;
        RecordCursor row = store.Query(QStringLiteral("SELECT 订单号, 订单状态, 店铺 FROM 订单详表"));
        while (row.Next()) {
            QCOMPARE(row.Text(QStringLiteral("店铺")), QStringLiteral("seller2"));
            status.insert(row.Text(QStringLiteral("订单号")), row.Text(QStringLiteral("订单状态")));
        }
        row.Close();
        QCOMPARE(status, (QMap<QString, QString>{{OrderNumber(21), QStringLiteral("waitsellersend")},
                                                 {OrderNumber(22), QStringLiteral("success")},
                                                 {OrderNumber(23), QStringLiteral("waitbuyerreceive")}}));
        // The next download of every shop finds the own shop's order and nothing of the second shop's lost.
        const DownloadRun next = session.Download(store, false, {});
        QVERIFY2(next.Ok(), qPrintable(next.last_phase));
        QCOMPARE(ShopOfOrders(store).size(), 4);
    }

    // Another user's store of this computer taken in as a shop: its orders arrive as that shop's, counted
    // before and after; taken in again, nothing doubles. A name that is no user's store is refused.
    void anotherUsersStoreBecomesAShop() {
        PlatformSim sim;
        Client client(sim);
        QVERIFY(MakeOwnerOnlyFolder(client.run_dir.UserFolder(QStringLiteral("factory"))));
        QString error;
        {
            std::unique_ptr<OrderStore> other =
                OrderStore::Open(client.run_dir.UserDatabase(QStringLiteral("factory")), &error);
            QVERIFY2(other, qPrintable(error));
            for (int n = 1; n <= 3; ++n)
                QVERIFY(other->Append(
                    QStringLiteral("订单详表"),
                    {{QStringLiteral("订单号"), QStringLiteral("F%1").arg(n)},
                     {QStringLiteral("订单状态"), QStringLiteral("waitsellersend")},
                     {QStringLiteral("付款时间"), DateTimeText(QDateTime::currentDateTime())}}));
        }
        ShopSession session(client.run_dir, client.endpoints, client.http, client.tokens, client.user,
                            client.clock);
        std::unique_ptr<OrderStore> store = stores_.Open(QStringLiteral("import"));
        QVERIFY(store);
        QVERIFY(!session.ImportUserStore(*store, QStringLiteral("nobody"), {}).ok);
        QVERIFY(!session.ImportUserStore(*store, QStringLiteral("../factory"), {}).ok);
        UserStoreImport taken =
            session.ImportUserStore(*store, QStringLiteral("factory"), QStringLiteral("工厂店"));
        QVERIFY2(taken.ok, qPrintable(taken.error));
        QCOMPARE(taken.before, 0);
        QCOMPARE(taken.after, 3);
        QCOMPARE(taken.copy.copied_orders, 3);
        QCOMPARE(ShopOfOrders(*store).value(QStringLiteral("F2")), QStringLiteral("factory"));
        const std::optional<Shop> shop = FindShop(session.Shops(*store), QStringLiteral("工厂店"));
        QVERIFY(shop && shop->key == QStringLiteral("factory"));
        taken = session.ImportUserStore(*store, QStringLiteral("factory"), {});
        QVERIFY2(taken.ok, qPrintable(taken.error));
        QCOMPARE(taken.copy.kept_orders, 3);
        QCOMPARE(taken.after, 3);
    }

    // The lists of a seller with two shops: the 店铺 column last with each shop's name, the shop filter, and
    // the same buyer at the same address in both shops printed as two parcels.
    void theListsNameTheShopAndNeverMergeAcrossShops() {
        std::unique_ptr<OrderStore> store = stores_.Open(QStringLiteral("lists"));
        QVERIFY(store);
        const QDateTime paid = QDateTime::currentDateTime().addSecs(-600);
        int n = 0;
        for (const QString& shop :
             {QStringLiteral(""), QStringLiteral("seller2"), QStringLiteral("seller2")}) {
            ++n;
            QVERIFY(store->Append(
                QStringLiteral("订单详表"),
                {{QStringLiteral("订单号"), QStringLiteral("L%1").arg(n)},
                 {QStringLiteral("订单状态"), QStringLiteral("waitsellersend")},
                 {QStringLiteral("买家会员名"), QStringLiteral("同一买家")},
                 {QStringLiteral("收货人信息"), QStringLiteral("张三，13800000000，北京市 朝阳区 一号")},
                 {QStringLiteral("付款时间"), DateTimeText(paid.addSecs(n))},
                 {QStringLiteral("店铺"), shop}}));
        }
        OrderLists lists;
        QVERIFY(lists.Fill(*store, PaidSinceSql(), PaidSinceValues(QDateTime::currentDateTime(), 3)));
        OrderListModel& waiting = lists.List(OrderListId::kWaiting);
        QCOMPARE(waiting.rowCount(), 3);
        QCOMPARE(waiting.columnCount(), kOrderColumnCount);
        lists.SetShops(
            {{QString(), QStringLiteral("本店")}, {QStringLiteral("seller2"), QStringLiteral("店铺B")}},
            true);
        QCOMPARE(waiting.columnCount(), kOrderColumnCount + 1);
        QCOMPARE(waiting.headerData(kOrderColumnCount, Qt::Horizontal).toString(), QStringLiteral("店铺"));
        QCOMPARE(
            lists.List(OrderListId::kShipped).headerData(kShippedListColumnCount, Qt::Horizontal).toString(),
            QStringLiteral("店铺"));
        QStringList shown;
        for (int row = 0; row < 3; ++row)
            shown.append(waiting.index(row, kOrderColumnCount).data().toString());
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("本店"), QStringLiteral("店铺B"), QStringLiteral("店铺B")}));
        QCOMPARE(waiting.Cell(1, OrderColumn::kShop), QStringLiteral("seller2"));
        QCOMPARE(lists.ShopCountsText(OrderListId::kWaiting), QStringLiteral("店铺B：2  本店：1"));
        // A shop's colour marks its cells; a shop without one has none.
        lists.SetShops(
            {{QString(), QStringLiteral("本店")}, {QStringLiteral("seller2"), QStringLiteral("店铺B")}}, true,
            {{QStringLiteral("seller2"), QStringLiteral("#3366cc")}});
        QCOMPARE(waiting.index(1, kOrderColumnCount).data(Qt::DecorationRole).value<QColor>(),
                 QColor(0x33, 0x66, 0xcc));
        QVERIFY(!waiting.index(0, kOrderColumnCount).data(Qt::DecorationRole).isValid());

        // Two parcels: the own shop's order alone, the second shop's two together; the receiver printed
        // without the shop.
        QList<WaybillOrder> orders;
        for (int row = 0; row < 3; ++row) orders.append(WaybillOrder::FromRow(waiting, row));
        const QList<QList<int>> groups = WaybillGroups(orders, true);
        QCOMPARE(groups, (QList<QList<int>>{{0}, {1, 2}}));
        QCOMPARE(WaybillReceiver(orders, groups[1], true).toString(),
                 QStringLiteral("张三，13800000000，北京市 朝阳区 一号"));

        // The shop filter narrows the lists to one shop's orders.
        QString sql = PaidSinceSql();
        QVariantList values = PaidSinceValues(QDateTime::currentDateTime(), 3);
        LimitToShop(QStringLiteral("1688"), QStringLiteral("seller2"), &sql, &values);
        QVERIFY(lists.Fill(*store, sql, values));
        QCOMPARE(waiting.rowCount(), 2);
        sql = PaidSinceSql();
        values = PaidSinceValues(QDateTime::currentDateTime(), 3);
        LimitToShop(QStringLiteral("1688"), QString(), &sql, &values);
        QVERIFY(lists.Fill(*store, sql, values));
        QCOMPARE(waiting.rowCount(), 1);

        // The statistics: every shop together, or one shop alone.
        SalesRange range = RangeOf(SalesPeriod::kSevenDays, QDate::currentDate());
        SalesFigures figures;
        QString error;
        QVERIFY2(ReadSalesFigures(*store, range, &figures, &error), qPrintable(error));
        QCOMPARE(figures.orders, 3);
        // The day's orders stacked by shop.
        QCOMPARE(
            figures.days.back().shop_orders,
            (QMap<QString, qint64>{{SalesShopKey(QStringLiteral("1688"), QString()), 1},
                                   {SalesShopKey(QStringLiteral("1688"), QStringLiteral("seller2")), 2}}));
        range.shop = QStringList{QStringLiteral("1688"), QStringLiteral("seller2")};
        QVERIFY2(ReadSalesFigures(*store, range, &figures, &error), qPrintable(error));
        QCOMPARE(figures.orders, 2);
    }

  private:
    TestStores& stores_;
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // the labels are laid out with the desktop's fonts
    return RunOnBothStores<ShopsTest>(argc, argv);
}

#include "test_shops.moc"
