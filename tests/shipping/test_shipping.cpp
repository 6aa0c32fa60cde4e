// Shipping on the platform against the simulator: batch shipment with its counters, log and store, under
// faults and a kill; the logistics numbers; the carrier list update.
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <csignal>

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/TextCodec.h"
#include "config/AtomicFile.h"
#include "config/CarrierFile.h"
#include "orders/OrderEdits.h"
#include "orders/WaybillNumbers.h"
#include "refdata/CarrierListUpdate.h"
#include "shipping/BatchShipment.h"
#include "shipping/LogisticsEdit.h"
#include "store/OrderStore.h"
#include "support/PlatformClient.h"
#include "support/PlatformSim.h"
#include "support/SeedOrders.h"

using namespace oa;

namespace {

// The seller's store with the orders waiting, each with its carrier and waybill.
struct Shop {
    Client client;
    std::unique_ptr<OrderStore> store;

    Shop(PlatformSim& sim, int orders) : client(sim) {
        QString error;
        store = OrderStore::Open(client.run_dir.UserDatabase(client.user.user_name), &error);
        WriteIni(client.run_dir.CarrierIni(), QStringLiteral("中通快递"), QStringLiteral("id"),
                 QStringLiteral("3"));
        WriteIni(client.run_dir.CarrierIni(), QStringLiteral("顺丰速运"), QStringLiteral("id"),
                 QStringLiteral("8"));
        OrderStore::Transaction transaction(*store);
        for (int i = 1; i <= orders; ++i) {
            store->Append(QStringLiteral("订单详表"),
                          {{QStringLiteral("订单号"), OrderNumber(i)},
                           {QStringLiteral("订单状态"), QStringLiteral("waitsellersend")},
                           {QStringLiteral("子订单号"), QString::number(900000 + i)},
                           {QStringLiteral("物流公司"), QStringLiteral("中通快递")},
                           {QStringLiteral("运单号"), QStringLiteral("ZT%1").arg(i)},
                           {QStringLiteral("买家会员名"), QStringLiteral("buyer%1").arg(i)}});
        }
        transaction.Commit();
    }
    QList<ShipmentOrder> Waiting() {
        QList<ShipmentOrder> orders;
        RecordCursor cursor = store->Query(
            QStringLiteral("SELECT * FROM 订单详表 WHERE 订单状态='waitsellersend' ORDER BY ID"));
        while (cursor.Next()) {
            orders.append({cursor.Text(QStringLiteral("订单号")),
                           cursor.Text(QStringLiteral("子订单号")),
                           cursor.Text(QStringLiteral("物流公司")),
                           cursor.Text(QStringLiteral("运单号")),
                           cursor.Text(QStringLiteral("买家会员名")),
                           {}});
        }
        return orders;
    }
    // A call of this order is journalled as sent without a known outcome.
    bool Journalled(const QString& number) {
        RecordCursor cursor = store->Query(
            QStringLiteral("SELECT COUNT(*) AS n FROM 订单认领 c JOIN 订单详表 o ON o.ID=c.订单ID "
                           "WHERE o.订单号=? AND c.发送中=1"),
            {number});
        return cursor.Next() && cursor.Integer(QStringLiteral("n")) > 0;
    }
    QSet<QString> Shipped() {
        QSet<QString> numbers;
        RecordCursor cursor =
            store->Query(QStringLiteral("SELECT 订单号 FROM 订单详表 WHERE 订单状态='waitbuyerreceive'"));
        while (cursor.Next()) numbers.insert(cursor.Text(QStringLiteral("订单号")));
        return numbers;
    }
    BatchShipment Shipment(int parallelism) {
        return BatchShipment(
            {*store, client.market, client.run_dir, client.user.user_name, client.clock, parallelism});
    }
};

QSet<QString> ShippedOnPlatform(PlatformSim& sim) {
    QSet<QString> numbers;
    for (const QJsonValue& order :
         QJsonDocument::fromJson(sim.Control("GET", QStringLiteral("/__sim/orders"))).array()) {
        if (order[QStringLiteral("status")].toString() == QStringLiteral("waitbuyerreceive"))
            numbers.insert(QString::number(order[QStringLiteral("id")].toInteger()));
    }
    return numbers;
}

QString ReadLog(const RunDirectory& run_dir) {
    QFile file(run_dir.ShipmentLog());
    return file.open(QIODevice::ReadOnly) ? DecodeGb18030(file.readAll()) : QString();
}

}  // namespace

class ShippingTest : public QObject {
    Q_OBJECT

  private slots:
    // Three orders, the second refused (already shipped on the platform): counters, log with the reason,
    // the others stored as shipped today; the parameters as the platform expects them.
    void refusedOrderIsLoggedOthersStored() {
        PlatformSim sim(PlatformSim::Seed(
            QJsonArray{SeedOrder(1), SeedOrder(2, QStringLiteral("waitbuyerreceive")), SeedOrder(3)}));
        Shop shop(sim, 3);
        QVERIFY(shop.store->Execute(QStringLiteral("UPDATE 订单详表 SET 子订单号='111;222' WHERE 订单号=?"),
                                    {OrderNumber(1)}));
        QVERIFY(shop.store->Execute(QStringLiteral("UPDATE 订单详表 SET 物流公司='顺丰速运' WHERE 订单号=?"),
                                    {OrderNumber(3)}));
        shop.client.SetTokenAge(9 * 3600);
        BatchShipment shipment = shop.Shipment(4);
        QStringList texts;
        shipment.Run(shop.Waiting(),
                     [&texts](const ShipmentProgress& progress) { texts.append(progress.Text()); });
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.last(), QStringLiteral("发送完成3条，成功2条，失败1条"));
        QVERIFY(shipment.WriteLog());
        QCOMPARE(ReadLog(shop.client.run_dir),
                 QStringLiteral("发送失败：\r\n订单号：%1  快递单号：ZT2  原因：订单状态不允许发货\r\n")
                     .arg(OrderNumber(2)));
        // The refused order is shipped on the platform: the store takes that state, and says so.
        QCOMPARE(shop.Shipped(), (QSet<QString>{OrderNumber(1), OrderNumber(2), OrderNumber(3)}));
        QCOMPARE(shipment.ConfirmedAfterwards(), QStringList{OrderNumber(2)});
        QVERIFY2(
            shipment.LeftOutText().contains(
                QStringLiteral("1条订单发货没有成功，但平台上已经发货，已记为已发货：") + OrderNumber(2)),
            qPrintable(shipment.LeftOutText()));
        RecordCursor day = shop.store->Query(
            QStringLiteral("SELECT 卖家发货时间 FROM 订单详表 WHERE 订单号=?"), {OrderNumber(1)});
        QVERIFY(day.Next());
        QCOMPARE(day.Text(QStringLiteral("卖家发货时间")),
                 DateTimeText(shop.client.clock.Now().date().startOfDay()));

        const QJsonArray calls =
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder"));
        QCOMPARE(calls.size(), 3);
        QHash<QString, QJsonObject> by_order;
        for (const QJsonValue& call : calls) {
            const QJsonObject params = call[QStringLiteral("params")].toObject();
            by_order.insert(params[QStringLiteral("orderId")].toString(), params);
        }
        QCOMPARE(by_order[OrderNumber(1)][QStringLiteral("orderEntryIds")].toString(),
                 QStringLiteral("111,222"));
        QCOMPARE(by_order[OrderNumber(1)][QStringLiteral("sendGoodsType")].toString(), QStringLiteral("0"));
        QCOMPARE(by_order[OrderNumber(1)][QStringLiteral("logisticsCompanyId")].toString(),
                 QStringLiteral("3"));
        QCOMPARE(by_order[OrderNumber(3)][QStringLiteral("sendGoodsType")].toString(), QStringLiteral("2"));
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(by_order[OrderNumber(i)][QStringLiteral("toMemberId")].toString(),
                     QStringLiteral("buyer%1").arg(i));
            QCOMPARE(by_order[OrderNumber(i)][QStringLiteral("memberId")].toString(),
                     QStringLiteral("b2b-111"));
            QVERIFY(!by_order[OrderNumber(i)].contains(QStringLiteral("Remarks")));
        }
        // The same three again, as from the 已发货 tab: all three are stored as shipped, named and not sent.
        QList<ShipmentOrder> again;
        for (int i = 1; i <= 3; ++i)
            again.append({OrderNumber(i), QString::number(900000 + i), QStringLiteral("中通快递"),
                          QStringLiteral("ZT%1").arg(i), QStringLiteral("buyer%1").arg(i)});
        // An order this store does not hold cannot be claimed: it is named, not sent and not lost silently.
        again.append({QStringLiteral("999999"), QString(), QStringLiteral("中通快递"), QStringLiteral("ZT9"),
                      QStringLiteral("buyer9")});
        BatchShipment repeat = shop.Shipment(4);
        repeat.Run(again, {});
        QCOMPARE(repeat.AlreadyShipped(), (QStringList{OrderNumber(1), OrderNumber(2), OrderNumber(3)}));
        QCOMPARE(repeat.Progress().total, 0);
        QVERIFY(repeat.AlreadyShippedText().startsWith(QStringLiteral("3条订单已经发货")));
        QVERIFY2(repeat.LeftOutText().contains(QStringLiteral("本地没有这笔订单，没有发送：999999")),
                 qPrintable(repeat.LeftOutText()));
        QCOMPARE(
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder")).size(),
            3);
        // A token 9 hours old was used as it was.
        QCOMPARE(sim.RequestsTo(QStringLiteral("/openapi/http/1/system.oauth2")).size(), 0);
    }

    // All accepted: no log is written and an older one stays; a token 11 hours old is renewed first.
    void allAcceptedLeavesTheOldLog() {
        PlatformSim sim(PlatformSim::Seed(QJsonArray{SeedOrder(1), SeedOrder(2)}));
        Shop shop(sim, 2);
        QVERIFY(WriteFileAtomically(shop.client.run_dir.ShipmentLog(), "old"));
        shop.client.SetTokenAge(11 * 3600);
        BatchShipment shipment = shop.Shipment(1);
        // A minute passes with each answer: each call carries the moment it was made.
        shipment.Run(shop.Waiting(),
                     [&shop](const ShipmentProgress&) { shop.client.clock.AdvanceSeconds(60); });
        QCOMPARE(shipment.Progress().Text(), QStringLiteral("发送完成2条，成功2条，失败0条"));
        const QJsonArray calls =
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder"));
        QCOMPARE(calls.size(), 2);
        const auto sent = [&calls](int k) {
            return QDateTime::fromString(
                calls[k][QStringLiteral("params")][QStringLiteral("gmtSystemSend")].toString(),
                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        };
        QCOMPARE(sent(0).secsTo(sent(1)), 60);
        QCOMPARE(calls[1][QStringLiteral("params")][QStringLiteral("gmtLogisticsCompanySend")].toString(),
                 calls[1][QStringLiteral("params")][QStringLiteral("gmtSystemSend")].toString());
        QVERIFY(shipment.WriteLog());
        QFile log(shop.client.run_dir.ShipmentLog());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("old"));
        const QJsonArray requests = sim.Requests();
        QVERIFY(requests.size() >= 3);
        QVERIFY(requests[0][QStringLiteral("path")].toString().contains(QStringLiteral("oauth2")));
    }

    // 300 orders while the platform answers 5% with errors, drops 5% and garbles 2%: what the platform took
    // is stored, the rest untouched and logged; a second run over those ships them all, none twice.
    void faultsNeverLoseOrDoubleAShipment() {
        QJsonArray seed;
        for (int i = 1; i <= 300; ++i) seed.append(SeedOrder(i));
        PlatformSim sim(PlatformSim::Seed(seed));
        Shop shop(sim, 300);
        sim.Control("GET", QStringLiteral("/__sim/fault?kind=random&drop=5&error=5&malformed=2"));
        BatchShipment first = shop.Shipment(4);
        first.Run(shop.Waiting(), {});
        const ShipmentProgress progress = first.Progress();
        QVERIFY2(progress.failures > 0 && progress.successes > 0, qPrintable(progress.Text()));
        // Nothing is stored as shipped that the platform did not take; what it took and the store does not
        // hold yet (the answer and the look-up both lost) is still journalled, for the next run to look up.
        const QSet<QString> stored = shop.Shipped();
        const QSet<QString> on_platform = ShippedOnPlatform(sim);
        QVERIFY((stored - on_platform).isEmpty());
        for (const QString& number : on_platform - stored)
            QVERIFY2(shop.Journalled(number), qPrintable(number));
        QCOMPARE(stored.size(), progress.successes + first.ConfirmedAfterwards().size());
        QVERIFY(first.WriteLog());
        const QString log = ReadLog(shop.client.run_dir);
        QCOMPARE(log.count(QStringLiteral("订单号：")), progress.failures);
        for (const ShipmentOrder& left : shop.Waiting()) QVERIFY(log.contains(left.order_number));

        sim.Control("GET", QStringLiteral("/__sim/fault?kind=random&drop=0&error=0&malformed=0"));
        sim.ClearRequests();
        BatchShipment second = shop.Shipment(4);
        second.Run(shop.Waiting(), {});
        // A second report of an order the platform already took would be refused: there is none.
        QCOMPARE(second.Progress().failures, 0);
        QCOMPARE(second.Progress().successes + second.AlreadyShipped().size(), 300 - stored.size());
        QCOMPARE(
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder")).size(),
            second.Progress().successes);
        QCOMPARE(shop.Shipped().size(), 300);
        QCOMPARE(ShippedOnPlatform(sim).size(), 300);
    }

    // The platform carries out a call and its answer is lost on the way back: the run logs the failure it
    // saw, looks the order up, stores it as shipped and ends its journal entry, so no run sends it again.
    void answerLostOnTheWayBackIsSettledFromThePlatform() {
        PlatformSim sim(PlatformSim::Seed(QJsonArray{SeedOrder(1), SeedOrder(2)}));
        Shop shop(sim, 2);
        sim.Fault(QStringLiteral("lost"));
        BatchShipment shipment = shop.Shipment(1);
        shipment.Run(shop.Waiting(), {});
        QCOMPARE(shipment.Progress().Text(), QStringLiteral("发送完成2条，成功1条，失败1条"));
        QVERIFY2(shipment.FailureText().contains(OrderNumber(1)), qPrintable(shipment.FailureText()));
        QCOMPARE(shipment.ConfirmedAfterwards(), QStringList{OrderNumber(1)});
        QCOMPARE(shop.Shipped(), ShippedOnPlatform(sim));
        QCOMPARE(shop.Shipped().size(), 2);
        QVERIFY(!shop.Journalled(OrderNumber(1)));

        BatchShipment again = shop.Shipment(1);
        again.Run({{OrderNumber(1), QStringLiteral("900001"), QStringLiteral("中通快递"),
                    QStringLiteral("ZT1"), QStringLiteral("buyer1")}},
                  {});
        QCOMPARE(again.AlreadyShipped(), QStringList{OrderNumber(1)});
        QCOMPARE(
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder")).size(),
            2);
    }

    // Another station ships an order after this run's first look at the store but before its claim (its claim
    // ended as it stored the answer): the run sees the shipped state under its own claim and does not send
    // the order a second time.
    void shippedBetweenTheLookAndTheClaimIsNotSentAgain() {
        PlatformSim sim(PlatformSim::Seed(QJsonArray{SeedOrder(1), SeedOrder(2)}));
        Shop shop(sim, 2);
        // The run first reads the clock once its orders are claimed; the other station's write lands there.
        struct ShipsOnFirstRead final : Clock {
            OrderStore& store;
            mutable bool done = false;
            explicit ShipsOnFirstRead(OrderStore& s) : store(s) {}
            QDateTime Now() const override {
                if (!done) {
                    done = true;
                    store.Execute(
                        QStringLiteral("UPDATE 订单详表 SET 订单状态='waitbuyerreceive' WHERE 订单号=?"),
                        {OrderNumber(1)});
                }
                return QDateTime::currentDateTime();
            }
        } clock(*shop.store);
        const QList<ShipmentOrder> waiting = shop.Waiting();
        BatchShipment shipment(
            {*shop.store, shop.client.market, shop.client.run_dir, shop.client.user.user_name, clock, 1});
        shipment.Run(waiting, {});
        QVERIFY(clock.done);
        QCOMPARE(shipment.AlreadyShipped(), QStringList{OrderNumber(1)});
        const QJsonArray calls =
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0][QStringLiteral("params")][QStringLiteral("orderId")].toString(), OrderNumber(2));
        QCOMPARE(shipment.Progress().Text(), QStringLiteral("发送完成1条，成功1条，失败0条"));
    }

    // A run killed half-way: the store is whole, holds no shipment the platform did not take, and lacks at
    // most the answers in flight at the kill.
    void killedRunKeepsWhatThePlatformTook() {
        QJsonArray seed;
        for (int i = 1; i <= 200; ++i) seed.append(SeedOrder(i));
        PlatformSim sim(PlatformSim::Seed(seed), {QStringLiteral("--latency-ms"), QStringLiteral("20")});
        Shop shop(sim, 200);
        QProcess child;
        child.setProgram(qEnvironmentVariable("OA_SHIP_ONCE"));
        child.setArguments({shop.client.run_dir.Root(), sim.Base()});
        child.start();
        QVERIFY(child.waitForStarted());
        // Killed once the calls have begun (the run claims its orders first, which takes its own time on a
        // busy machine), at a moment of its own.
        QTRY_VERIFY_WITH_TIMEOUT(
            !sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder"))
                 .isEmpty(),
            60000);
        QTest::qWait(50 + static_cast<int>(QRandomGenerator::global()->bounded(300)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        RecordCursor check = shop.store->Query(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check.Next());
        QCOMPARE(check.ValueAt(0).toString(), QStringLiteral("ok"));
        check.Close();
        const QSet<QString> stored = shop.Shipped();
        const QSet<QString> taken = ShippedOnPlatform(sim);
        QVERIFY2(taken.size() > 0 && taken.size() < 200, qPrintable(QString::number(taken.size())));
        QVERIFY(taken.contains(stored));
        QVERIFY2(taken.size() - stored.size() <= 4,
                 qPrintable(QStringLiteral("%1 %2").arg(taken.size()).arg(stored.size())));
    }

    // Numbers one by one and merged, a letter prefix, long numbers; a save without numbers keeps the stored
    // ones; clearing empties carrier and number.
    void logisticsNumbers() {
        const QStringList keys = {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")};
        QCOMPARE(WaybillNumbers(QStringLiteral("100"), 2, static_cast<int>(DistinctKeys(keys).size())),
                 (QStringList{QStringLiteral("100"), QStringLiteral("102")}));
        const auto merged = AssignedNumbers(keys, {QStringLiteral("100"), QStringLiteral("102")}, true);
        QCOMPARE(QString(*merged[0] + *merged[1] + *merged[2]), QStringLiteral("100100102"));
        const auto single = AssignedNumbers(keys, WaybillNumbers(QStringLiteral("100"), 2, 3), false);
        QCOMPARE(QString(*single[0] + QLatin1Char(' ') + *single[1] + QLatin1Char(' ') + *single[2]),
                 QStringLiteral("100 102 104"));
        QCOMPARE(WaybillNumbers(QStringLiteral("A0009"), 1, 4),
                 (QStringList{QStringLiteral("A0009"), QStringLiteral("A10"), QStringLiteral("A11"),
                              QStringLiteral("A12")}));
        QCOMPARE(WaybillIncrement(QStringLiteral("1234567890123"), 1), QStringLiteral("1234567890124"));
        QCOMPARE(WaybillIncrement(QStringLiteral("12345678901234567899"), 1),
                 QStringLiteral("12345678901234567900"));
        QVERIFY(!AssignedNumbers(keys, {}, false)[0].has_value());

        PlatformSim sim;
        Shop shop(sim, 1);
        RecordCursor row = shop.store->Query(QStringLiteral("SELECT ID FROM 订单详表"));
        QVERIFY(row.Next());
        const qint64 id = row.Integer(QStringLiteral("ID"));
        row.Close();
        auto stored = [&shop, id]() -> QString {
            RecordCursor cursor =
                shop.store->Query(QStringLiteral("SELECT * FROM 订单详表 WHERE ID=?"), {id});
            cursor.Next();
            return cursor.Text(QStringLiteral("物流公司")) + QLatin1Char('|') +
                   cursor.Text(QStringLiteral("运单号")) + QLatin1Char('|') +
                   cursor.Text(QStringLiteral("快递单打印状态"));
        };
        QVERIFY(SaveWaybillPrint(*shop.store, id, QStringLiteral("已打印 x"), QStringLiteral("顺丰速运"),
                                 std::nullopt));
        QCOMPARE(stored(), QStringLiteral("顺丰速运|ZT1|已打印 x"));
        QVERIFY(SaveWaybillPrint(*shop.store, id, QStringLiteral("未打印"), QString(), QString()));
        QCOMPARE(stored(), QStringLiteral("||未打印"));
    }

    // The carrier list: the later of two equal names wins, a renamed carrier gets a new section while the old
    // keeps its courier, a failed call changes nothing.
    void carrierListUpdate() {
        QJsonObject seed = PlatformSim::Seed();
        seed[QStringLiteral("carriers")] = QJsonArray{
            QJsonObject{{QStringLiteral("companyName"), QStringLiteral("中通快递")},
                        {QStringLiteral("companyPhone"), QStringLiteral("111")},
                        {QStringLiteral("id"), 3},
                        {QStringLiteral("companyNo"), QStringLiteral("ZTO")}},
            QJsonObject{{QStringLiteral("companyName"), QStringLiteral("中通快递")},
                        {QStringLiteral("companyPhone"), QStringLiteral("95311")},
                        {QStringLiteral("id"), 3},
                        {QStringLiteral("companyNo"), QStringLiteral("ZTO")}},
            QJsonObject{{QStringLiteral("companyName"), QStringLiteral("极兔速递")},
                        {QStringLiteral("companyPhone"), QStringLiteral("956025")},
                        {QStringLiteral("id"), 8},
                        {QStringLiteral("companyNo"), QStringLiteral("JT")}},
            // Names the file cannot hold as themselves: said, not written.
            QJsonObject{{QStringLiteral("companyName"), QString(QChar(1) + QStringLiteral("中通快递"))},
                        {QStringLiteral("id"), 99}},
            QJsonObject{{QStringLiteral("companyName"), QStringLiteral("[坏]")}, {QStringLiteral("id"), 98}}};
        PlatformSim sim(seed);
        Client client(sim);
        WriteIni(client.run_dir.CarrierIni(), QStringLiteral("百世快递"), QStringLiteral("收件员"),
                 QStringLiteral("老王"));
        WriteIni(client.run_dir.CarrierIni(), QStringLiteral("中通快递"), QStringLiteral("收件员"),
                 QStringLiteral("小李"));
        const CarrierUpdate update = UpdateCarrierList(client.market, client.run_dir);
        QVERIFY2(update.ok, qPrintable(update.error));
        QCOMPARE(update.written, 3);
        QCOMPARE(update.Text(),
                 QStringLiteral("快递公司信息更新完毕，2家名称无法保存，已跳过：\\x01中通快递、[坏]"));
        const CarrierFile carriers = CarrierFile::Load(client.run_dir);
        QCOMPARE(carriers.Names(), (QStringList{QStringLiteral("百世快递"), QStringLiteral("中通快递"),
                                                QStringLiteral("极兔速递")}));
        QCOMPARE(carriers.Value(QStringLiteral("中通快递"), QStringLiteral("companyPhone")),
                 QStringLiteral("95311"));
        QCOMPARE(carriers.Value(QStringLiteral("中通快递"), QStringLiteral("收件员")),
                 QStringLiteral("小李"));
        QCOMPARE(carriers.Value(QStringLiteral("极兔速递"), QStringLiteral("id")), QStringLiteral("8"));
        QCOMPARE(carriers.Value(QStringLiteral("百世快递"), QStringLiteral("收件员")),
                 QStringLiteral("老王"));
        const QString path = client.run_dir.CarrierIni();
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray content = before.readAll();
        sim.Fault(QStringLiteral("error"));
        QVERIFY(!UpdateCarrierList(client.market, client.run_dir).ok);
        QVERIFY(!ApplyCarrierList(ReadCarrierList(QString()), client.run_dir).ok);
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), content);
    }
};

QTEST_GUILESS_MAIN(ShippingTest)
#include "test_shipping.moc"
