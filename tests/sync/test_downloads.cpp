// The order and refund downloads against the simulated platform: paging, folding, faults, a killed run.
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <csignal>

#include "common/DateTimeText.h"
#include "store/OrderStore.h"
#include "support/PlatformClient.h"
#include "support/StandIn.h"
#include "support/TestStores.h"
#include "sync/OrderDownload.h"
#include "sync/RefundDownload.h"

using namespace oa;

namespace {

QJsonObject SeedOrder(int i, const QString& status = QStringLiteral("waitsellersend"),
                      const QString& refund = QString()) {
    const QString title = QStringLiteral("A%1 韩版毛衣").arg(1000 + i % 7);
    QJsonObject line{{QStringLiteral("id"), 900000 + i},
                     {QStringLiteral("entryStatus"), status},
                     {QStringLiteral("price"), 1000 + i},
                     {QStringLiteral("quantity"), 1 + i % 3},
                     {QStringLiteral("productName"), title}};
    QJsonObject order{{QStringLiteral("id"), qint64(2301000000000000) + i},
                      {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-111")},
                      {QStringLiteral("status"), status},
                      {QStringLiteral("buyerMemberId"), QStringLiteral("buyer%1").arg(i)},
                      {QStringLiteral("toFullName"), QStringLiteral("张三")},
                      {QStringLiteral("toMobile"), QStringLiteral("138%1").arg(i)},
                      {QStringLiteral("toArea"), QStringLiteral("浙江省 杭州市 西湖区 文三路%1号").arg(i)},
                      {QStringLiteral("toPost"), QStringLiteral("310012")},
                      {QStringLiteral("paidMinutesAgo"), 5000 - i * 10},
                      {QStringLiteral("sumPayment"), (1000 + i) * (1 + i % 3)},
                      {QStringLiteral("orderEntries"), QJsonArray{line}},
                      {QStringLiteral("buyerFeedback"), QStringLiteral("留言%1").arg(i)},
                      {QStringLiteral("remarks"),
                       QJsonArray{QJsonObject{{QStringLiteral("remark"), QStringLiteral("备注%1").arg(i)},
                                              {QStringLiteral("memberId"), QStringLiteral("b2b-111")}}}}};
    if (!refund.isEmpty()) order.insert(QStringLiteral("refundStatus"), refund);
    return order;
}

QJsonArray SeedOrders(int count) {
    QJsonArray orders;
    for (int i = 1; i <= count; ++i) orders.append(SeedOrder(i));
    return orders;
}

// Turns on automatic style numbers of that many bytes.
void EnableStyleNumbers(const Client& client, int digits) {
    const QString settings = client.run_dir.GlobalSettingsIni();
    WriteIni(settings, QStringLiteral("自动款号"), QStringLiteral("自动款号"), QStringLiteral("1"));
    WriteIni(settings, QStringLiteral("自动款号"), QStringLiteral("位数"), QString::number(digits));
}

struct Downloader {
    Client& client;
    std::unique_ptr<OrderStore> store;
    QStringList counters;

    // The client's store: its user's file, or on MariaDB a database of its own.
    Downloader(Client& c, TestStores& stores) : client(c), store(stores.Open(Name())) {}
    QString Name() const { return client.run_dir.UserDatabase(client.user.user_name); }
    OrderDownloader::Context Context(int parallelism = 4) {
        return {*store,     client.market, client.run_dir, client.user.user_name, client.clock.Now(),
                parallelism};
    }
    OrderDownloader::Result Run(bool forced = false) {
        OrderDownloader downloader(Context());
        return downloader.Run(forced, {{}, [this](const QString& text) { counters.append(text); }, {}});
    }
    qint64 Count(const QString& where = QString()) {
        RecordCursor cursor = store->Query(QStringLiteral("SELECT count(*) AS n FROM 订单详表 ") + where);
        return cursor.Next() ? cursor.Integer(QStringLiteral("n")) : -1;
    }
};

}  // namespace

class DownloadsTest : public QObject {
    Q_OBJECT
  public:
    explicit DownloadsTest(TestStores& stores) : stores_(stores) {}

  private:
    TestStores& stores_;

  private slots:
    void fortyOneOrdersInThreePages() {
        PlatformSim sim(PlatformSim::Seed(SeedOrders(41)));
        Client client(sim);
        EnableStyleNumbers(client, 6);
        Downloader download(client, stores_);
        QCOMPARE(download.Run(), OrderDownloader::Result::kDone);
        QStringList pages;
        for (const QJsonValue& call :
             sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.order.orderList.get")))
            pages.append(call[QStringLiteral("params")][QStringLiteral("pageNO")].toString());
        QCOMPARE(pages, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"),
                                     QStringLiteral("3")}));
        QCOMPARE(download.counters.last(), QStringLiteral("共：41条，已下载：41条"));
        QCOMPARE(download.Count(), qint64(41));
        // Automatic style numbers: the front 6 bytes, trimmed, in the product table and the mirror file.
        QCOMPARE(ReadIni(client.run_dir.ShortNameIni(QStringLiteral("seller1")), QStringLiteral("宝贝简称"),
                         QStringLiteral("A1003 韩版毛衣")),
                 QStringLiteral("A1003"));
        RecordCursor short_name = download.store->Query(
            QStringLiteral("SELECT 宝贝简称 FROM 宝贝档口对应表 WHERE 宝贝名称='A1003 韩版毛衣'"));
        QVERIFY(short_name.Next());
        QCOMPARE(short_name.Text(QStringLiteral("宝贝简称")), QStringLiteral("A1003"));
        short_name.Close();
        // The next run asks again from the newest payment inclusive: that order is updated in place.
        QCOMPARE(download.Run(), OrderDownloader::Result::kDone);
        QCOMPARE(download.Count(), qint64(41));
        QCOMPARE(download.Run(true), OrderDownloader::Result::kDone);  // forced: all again, updated in place
        QCOMPARE(download.Count(), qint64(41));
        RecordCursor row =
            download.store->Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 订单号='2301000000000007'"));
        QVERIFY(row.Next());
        QCOMPARE(row.Text(QStringLiteral("买家留言")), QStringLiteral("留言7"));
        QCOMPARE(row.Text(QStringLiteral("卖家备注")), QStringLiteral("备注7"));
        QCOMPARE(row.Text(QStringLiteral("订单状态")), QStringLiteral("waitsellersend"));
        QCOMPARE(row.Text(QStringLiteral("收货人信息")),
                 QStringLiteral("张三, 1387,  , 浙江省 杭州市 西湖区 文三路7号(310012)"));
        QCOMPARE(row.Integer(QStringLiteral("数量")), qint64(2));
    }

    void startTimes() {
        PlatformSim sim;
        Client client(sim);
        Downloader download(client, stores_);
        QCOMPARE(download.Run(), OrderDownloader::Result::kNothingWaiting);
        QCOMPARE(sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.order.orderList.get"))
                     [0][QStringLiteral("params")][QStringLiteral("payStartTime")]
                         .toString(),
                 QStringLiteral("1899-12-30 00:00:00"));  // an empty store asks for every waiting order
        auto store_paid = [&download](const QString& number, const QDateTime& paid) {
            return download.store->Append(QStringLiteral("订单详表"), {{QStringLiteral("订单号"), number},
                                                                       {QStringLiteral("付款时间"), paid}});
        };
        QVERIFY(store_paid(QStringLiteral("1"), QDateTime(QDate(2013, 5, 1), QTime(10, 0))));
        OrderDownloader downloader(download.Context());
        // From the newest payment itself: an order paid in the same second may still come.
        QCOMPARE(downloader.StartTime(false), QStringLiteral("2013-05-01 10:00:00"));
        QCOMPARE(downloader.StartTime(true), QStringLiteral("2010-05-01 10:00:00"));
        // A payment time from the future never moves the start past now.
        QVERIFY(store_paid(QStringLiteral("2"), QDateTime(QDate(2099, 1, 1), QTime(0, 0))));
        QCOMPARE(downloader.StartTime(false), DateTimeText(client.clock.Now()));
        QCOMPARE(downloader.StartTime(true), DateTimeText(client.clock.Now().addYears(-3)));
    }

    void anOrderPaidInTheSameSecondStillComes() {
        // Two orders paid in one second; the second reaches the store only on a later run (it came late, or
        // its page failed).
        QJsonArray orders = SeedOrders(2);
        for (int i = 0; i < 2; ++i) {
            QJsonObject order = orders[i].toObject();
            order.insert(QStringLiteral("paidMinutesAgo"), 100);
            orders[i] = order;
        }
        PlatformSim sim(PlatformSim::Seed(orders));
        Client client(sim);
        Downloader download(client, stores_);
        QCOMPARE(download.Run(), OrderDownloader::Result::kDone);
        QVERIFY(
            download.store->Execute(QStringLiteral("DELETE FROM 订单详表 WHERE 订单号='2301000000000002'")));
        QCOMPARE(download.Run(), OrderDownloader::Result::kDone);
        QCOMPARE(download.Count(), qint64(2));
    }

    // A gateway written from the platform's public documentation rather than from our simulator: JSON laid
    // out with blanks, the seller's memo in a list of another name, an order whose first line is cancelled
    // while its second waits, records without a usable id, and a total that promises pages without end.
    void anIndependentGatewayIsReadAsItIsWritten() {
        QList<int> list_pages;
        StandIn gateway([&list_pages](const QUrl& target, QTcpSocket* socket) {
            const QUrlQuery query(target);
            if (target.path().contains(QLatin1String("trade.order.orderList.get"))) {
                const int page = query.queryItemValue(QStringLiteral("pageNO")).toInt();
                list_pages.append(page);
                const QByteArray records =
                    page > 1
                        ? QByteArray()
                        : QByteArray(
                              R"({ "id" : 7001 , "gmtPayment" : "20240501100000000+0800" , "orderEntries" : [ { "id" : 1 , "entryStatus" : "waitsellersend" , "quantity" : 1 , "productName" : "A" } ] } ,
                                 { "id" : "7002" , "gmtPayment" : "20240501100000000+0800" , "orderEntries" : [ { "id" : 2 , "entryStatus" : "cancel" , "quantity" : 1 , "productName" : "B" } , { "id" : 3 , "entryStatus" : "waitsellersend" , "quantity" : 2 , "productName" : "C" } ] } ,
                                 { "id" : "not a number" , "orderEntries" : [ ] } ,
                                 { "id" : null , "orderEntries" : [ ] } ,
                                 { "orderEntries" : [ ] })");
                StandIn::Reply(socket,
                               "{ \"result\" : { \"success\" : true ,\n  \"total\" : 1000000000000 ,\n"
                               "  \"toReturn\" : [ " +
                                   records + " ] } }");
            } else if (target.path().contains(QLatin1String("trade.order.orderDetail.get"))) {
                const QString id = query.queryItemValue(QStringLiteral("orderId"));
                const QByteArray entries =
                    id == QLatin1String("7002")
                        ? R"([ { "entryStatus" : "cancel" } , { "entryStatus" : "waitsellersend" } ])"
                        : R"([ { "entryStatus" : "waitsellersend" } ])";
                StandIn::Reply(
                    socket,
                    R"({ "result" : { "success" : true , "toReturn" : [ { "buyerFeedback" : "msg )" +
                        id.toUtf8() + R"(" , "orderEntries" : )" + entries +
                        R"( , "sellerRemarkList" : [ { "memberId" : "b1" , "remark" : "buyer" } , { "memberId" : "b2b-111" , "remark" : "memo )" +
                        id.toUtf8() + R"(" } ] } ] } })");
            } else {
                StandIn::Reply(socket, "{}");
            }
        });
        PlatformSim sim;
        Client client(sim);
        client.endpoints.gateway = gateway.Base();
        Downloader download(client, stores_);
        OrderDownloader downloader(download.Context());
        QCOMPARE(downloader.Run(false, {}), OrderDownloader::Result::kDone);
        QCOMPARE(list_pages, (QList<int>{1, 1, 2}));  // the empty second page ends it
        QCOMPARE(downloader.RefusedCount(), 3);
        QCOMPARE(download.Count(), qint64(2));
        for (const QString& id : {QStringLiteral("7001"), QStringLiteral("7002")}) {
            RecordCursor row =
                download.store->Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 订单号=?"), {id});
            QVERIFY2(row.Next(), qPrintable(id));
            QCOMPARE(row.Text(QStringLiteral("卖家备注")), QStringLiteral("memo ") + id);
            QCOMPARE(row.Text(QStringLiteral("买家留言")), QStringLiteral("msg ") + id);
            QCOMPARE(row.Text(QStringLiteral("订单状态")),
                     QStringLiteral("waitsellersend"));  // the 待发货 tab
        }
    }

    // A later page that says nothing waits ends the run as the first would.
    void aLaterPageWithoutOrdersEndsTheRun() {
        StandIn gateway([](const QUrl& target, QTcpSocket* socket) {
            const QUrlQuery query(target);
            if (!target.path().contains(QLatin1String("trade.order.orderList.get"))) {
                StandIn::Reply(
                    socket,
                    R"({"result":{"success":true,"toReturn":[{"orderEntries":[{"entryStatus":"waitsellersend"}]}]}})");
                return;
            }
            if (query.queryItemValue(QStringLiteral("pageNO")) != QLatin1String("1")) {
                StandIn::Reply(socket, R"({"result":{"success":true,"total":0,"toReturn":[]}})");
                return;
            }
            QByteArray records;
            for (int i = 1; i <= 20; ++i)
                records += (i > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(8000 + i) +
                           R"(,"orderEntries":[{"id":1,"entryStatus":"waitsellersend","quantity":1}]})";
            StandIn::Reply(socket, R"({"result":{"success":true,"total":25,"toReturn":[)" + records + "]}}");
        });
        PlatformSim sim;
        Client client(sim);
        client.endpoints.gateway = gateway.Base();
        Downloader download(client, stores_);
        OrderDownloader downloader(download.Context());
        QStringList phases;
        QCOMPARE(downloader.Run(false, {[&phases](const QString& text) { phases.append(text); }, {}, {}}),
                 OrderDownloader::Result::kNothingWaiting);
        QCOMPARE(phases.last(), QStringLiteral("无等待发货的订单..."));
        QCOMPARE(download.Count(), qint64(20));
    }

    void aStoreThatCannotBeWrittenIsReported() {
        PlatformSim sim(PlatformSim::Seed(SeedOrders(3)));
        Client client(sim);
        Downloader download(client, stores_);
        // Any write to the orders table fails, as on a full or read-only disk.
        QVERIFY(stores_.AsAdmin(
            download.Name(), *download.store,
            stores_.Shared() ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 订单详表 FOR EACH ROW "
                                              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'disk full'")
                             : QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON 订单详表 BEGIN SELECT "
                                              "RAISE(ABORT, 'disk full'); END")));
        OrderDownloader downloader(download.Context());
        QStringList phases;
        QCOMPARE(downloader.Run(false, {[&phases](const QString& text) { phases.append(text); }, {}, {}}),
                 OrderDownloader::Result::kStoreFailed);
        QVERIFY2(phases.last().startsWith(QStringLiteral("订单保存失败：")), qPrintable(phases.last()));
        QVERIFY(phases.last().contains(QLatin1String("disk full")));
        QVERIFY(!phases.join(QString()).contains(QStringLiteral("已下载的订单已保存")));
        QCOMPARE(download.Count(), qint64(0));
    }

    // An address of 22,000 characters is stored as on SQLite; an order the store refuses is left out alone,
    // named with the store's reason, and the rest of its page is stored.
    void aLongOrderIsStoredAndARefusedOneLeftOutAlone() {
        QJsonArray orders = SeedOrders(3);
        QJsonObject long_one = orders[1].toObject();
        long_one[QStringLiteral("toArea")] = QString(22000, QChar(0x6587));
        orders[1] = long_one;
        PlatformSim sim(PlatformSim::Seed(orders));
        Client client(sim);
        Downloader download(client, stores_);
        QCOMPARE(download.Run(), OrderDownloader::Result::kDone);
        QCOMPARE(download.Count(), qint64(3));
        RecordCursor row = download.store->Query(
            QStringLiteral("SELECT 收货人信息 FROM 订单详表 WHERE 订单号='2301000000000002'"));
        QVERIFY(row.Next());
        QVERIFY(row.Text(QStringLiteral("收货人信息")).count(QChar(0x6587)) == 22000);
        row.Close();

        QVERIFY(download.store->Execute(QStringLiteral("DELETE FROM 订单详表")));
        QVERIFY(stores_.AsAdmin(
            download.Name(), *download.store,
            stores_.Shared()
                ? QStringLiteral(
                      "CREATE TRIGGER refuse_one BEFORE INSERT ON 订单详表 FOR EACH ROW IF NEW.订单号 = "
                      "'2301000000000002' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'too long'; "
                      "END IF")
                : QStringLiteral("CREATE TRIGGER refuse_one BEFORE INSERT ON 订单详表 WHEN NEW.订单号 = "
                                 "'2301000000000002' BEGIN SELECT RAISE(ABORT, 'too long'); END")));
        OrderDownloader downloader(download.Context());
        QStringList phases;
        QCOMPARE(downloader.Run(false, {[&phases](const QString& text) { phases.append(text); }, {}, {}}),
                 OrderDownloader::Result::kDone);
        QCOMPARE(download.Count(), qint64(2));
        QCOMPARE(downloader.Unstorable().size(), qsizetype(1));
        QVERIFY(downloader.Unstorable().first().startsWith(QStringLiteral("2301000000000002")));
        QVERIFY(downloader.Unstorable().first().contains(QLatin1String("too long")));
        QVERIFY2(phases.last().startsWith(QStringLiteral("下载完成，1条订单无法保存")),
                 qPrintable(phases.last()));
        QVERIFY(stores_.AsAdmin(download.Name(), *download.store, QStringLiteral("DROP TRIGGER refuse_one")));
    }

    void firstPageFailureIsReported() {
        PlatformSim sim(PlatformSim::Seed(SeedOrders(3)));
        Client client(sim);
        Downloader download(client, stores_);
        sim.Fault(QStringLiteral("error"));
        QCOMPARE(download.Run(), OrderDownloader::Result::kFirstPageFailed);
        QCOMPARE(download.Count(), qint64(0));
    }

    void faultsNeverLoseOrDoubleAnOrder() {
        PlatformSim sim(PlatformSim::Seed(SeedOrders(300)));
        Client client(sim);
        Downloader download(client, stores_);
        sim.Control("GET", QStringLiteral("/__sim/fault?kind=random&drop=5&error=5&malformed=2"));
        for (int run = 0; run < 10; ++run) download.Run();
        sim.Control("GET", QStringLiteral("/__sim/fault?kind=random&drop=0&error=0&malformed=0"));
        // After one clean run every order is there once, with the seed's values.
        do {
        } while (download.Run() == OrderDownloader::Result::kStoppedEarly);
        QCOMPARE(download.Count(), qint64(300));
        QCOMPARE(download.Count(QStringLiteral("GROUP BY 订单号 HAVING count(*) > 1")), qint64(-1));
        RecordCursor rows = download.store->Query(QStringLiteral("SELECT * FROM 订单详表 ORDER BY 订单号"));
        int i = 0;
        while (rows.Next()) {
            ++i;
            QCOMPARE(rows.Text(QStringLiteral("订单号")), QString::number(2301000000000000 + i));
            QCOMPARE(rows.Text(QStringLiteral("宝贝名称")), QStringLiteral("A%1 韩版毛衣").arg(1000 + i % 7));
            QCOMPARE(rows.Integer(QStringLiteral("数量")), qint64(1 + i % 3));
            QCOMPARE(rows.Double(QStringLiteral("商品总价")), (1000.0 + i) * (1 + i % 3) / 100.0);
            QCOMPARE(rows.Text(QStringLiteral("订单状态")), QStringLiteral("waitsellersend"));
            QCOMPARE(rows.Text(QStringLiteral("买家留言")), QStringLiteral("留言%1").arg(i));
            QCOMPARE(rows.Text(QStringLiteral("卖家备注")), QStringLiteral("备注%1").arg(i));
        }
        QCOMPARE(i, 300);
    }

    void aKilledDownloadLeavesAWholeStore() {
        if (stores_.Shared()) QSKIP("the stations test kills a program writing to the shared store");
        PlatformSim sim(PlatformSim::Seed(SeedOrders(300)),
                        {QStringLiteral("--latency-ms"), QStringLiteral("40")});
        Client client(sim);
        QProcess child;
        child.setProgram(qEnvironmentVariable("OA_DOWNLOAD_ONCE"));
        child.setArguments({client.run_dir.Root(), sim.Base()});
        child.start();
        QVERIFY(child.waitForStarted());
        QTest::qWait(300 + static_cast<int>(QRandomGenerator::global()->bounded(1500)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        Downloader download(client, stores_);
        RecordCursor check = download.store->Query(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check.Next());
        QCOMPARE(check.ValueAt(0).toString(), QStringLiteral("ok"));
        check.Close();
        const qint64 before = download.Count();
        QVERIFY(before < 300);
        // Whatever is there is whole: every stored order has its line.
        QCOMPARE(download.Count(QStringLiteral("WHERE 宝贝名称 = '' OR 子订单号 = ''")), qint64(0));
        QCOMPARE(download.Run(), OrderDownloader::Result::kDone);
        QCOMPARE(download.Count(), qint64(300));
    }

    void refundDownload() {
        QJsonArray orders;
        orders.append(SeedOrder(1, QStringLiteral("waitbuyerreceive"), QStringLiteral("waitselleragree")));
        orders.append(SeedOrder(2, QStringLiteral("waitbuyerreceive")));
        orders.append(SeedOrder(3, QStringLiteral("success")));
        PlatformSim sim(PlatformSim::Seed(orders));
        Client client(sim);
        EnableStyleNumbers(client, 4);
        Downloader download(client, stores_);
        // The refund list shows order 3, which has since succeeded.
        QVERIFY(download.store->Append(QStringLiteral("订单详表"),
                                       {{QStringLiteral("订单号"), QStringLiteral("2301000000000003")},
                                        {QStringLiteral("订单状态"), QStringLiteral("waitselleragree")}}));
        RefundDownloader refunds(download.Context());
        QString shown = QStringLiteral("正在查找订单，请稍后...\r\n");
        DownloadProgress window;
        window.phase = [&shown](const QString& text) { shown = text; };
        window.append_phase = [&shown](const QString& text) { shown += text; };
        bool appended = false;
        window.counter = [&](const QString&) {
            appended =
                appended || shown == QStringLiteral("正在查找订单，请稍后...\r\n正在核对列表中订单状态\r\n");
        };
        const QList<int> removed =
            refunds.Recheck({{download.store->LastInsertId(), QStringLiteral("2301000000000003")}}, window);
        QVERIFY(appended);  // "正在核对…" goes after what the box showed
        QCOMPARE(removed, QList<int>{0});
        QCOMPARE(download.Count(), qint64(0));
        QFile log(client.run_dir.RefundLog(QStringLiteral("seller1")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("2301000000000003   success\r\n"));
        QStringList phases;
        QCOMPARE(refunds.Download({[&phases](const QString& text) { phases.append(text); }, {}, {}}),
                 RefundDownloader::Result::kDone);
        // Only the shipped order whose refund waits for consent is stored; both titles got short names.
        QCOMPARE(download.Count(), qint64(1));
        QCOMPARE(
            download.Count(QStringLiteral("WHERE 订单号='2301000000000001' AND 订单状态='waitselleragree'")),
            qint64(1));
        // The refund store leaves the receiver's separate columns alone, also over a stored order.
        QCOMPARE(download.Count(QStringLiteral("WHERE 订单号='2301000000000001' AND 收货人姓名 IS NULL")),
                 qint64(1));
        QVERIFY(download.store->Execute(
            QStringLiteral("UPDATE 订单详表 SET 收货人姓名='改过' WHERE 订单号='2301000000000001'")));
        QCOMPARE(refunds.Download({}), RefundDownloader::Result::kDone);
        QCOMPARE(download.Count(QStringLiteral("WHERE 收货人姓名='改过'")), qint64(1));
        RecordCursor names =
            download.store->Query(QStringLiteral("SELECT 宝贝简称 FROM 宝贝档口对应表 ORDER BY 宝贝名称"));
        QStringList shorts;
        while (names.Next()) shorts.append(names.Text(QStringLiteral("宝贝简称")));
        QCOMPARE(shorts,
                 (QStringList{QStringLiteral("韩版毛衣").right(2), QStringLiteral("韩版毛衣").right(2)}));
        QCOMPARE(phases.last(), QStringLiteral("下载完成"));
    }

    void refundDownloadWithNothingShipped() {
        PlatformSim sim(PlatformSim::Seed(SeedOrders(2)));
        Client client(sim);
        Downloader download(client, stores_);
        RefundDownloader refunds(download.Context());
        QStringList phases;
        QCOMPARE(refunds.Download({[&phases](const QString& text) { phases.append(text); }, {}, {}}),
                 RefundDownloader::Result::kNothingShipped);
        QCOMPARE(phases.last(), QStringLiteral("无等待发货的订单"));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return RunOnBothStores<DownloadsTest>(argc, argv);
}
#include "test_downloads.moc"
