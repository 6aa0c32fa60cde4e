// Electronic waybills against the simulated e-waybill service: the gateway's form and errors, numbers
// applied for ten to a call and stored as they arrive, faults and a kill that never double or lose a number,
// an exhausted balance, 重新取号 and the recycling of a refunded order's number, and labels that a scanner
// reads back from the PDF and from the thermal printer's ZPL.
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <csignal>

#include "common/DateTimeText.h"
#include "config/RunDirectory.h"
#include "ewaybill/EwaybillAccount.h"
#include "ewaybill/EwaybillJob.h"
#include "ewaybill/EwaybillNumbers.h"
#include "ewaybill/EwaybillShop.h"
#include "ewaybill/TopGateway.h"
#include "orders/OrderEdits.h"
#include "printing/WaybillList.h"
#include "printing/report/ReportDocument.h"
#include "store/StoreRetry.h"
#include "support/PlatformSim.h"
#include "support/PrintServer.h"
#include "support/ZplImage.h"

using namespace oa;

namespace {

const StoreWait kNoWait{0, 1};

int GetCalls(PlatformSim& sim) {
    int calls = 0;
    for (const QJsonValue& request : sim.RequestsTo(QStringLiteral("/router/rest")))
        if (request[QStringLiteral("params")][QStringLiteral("method")].toString() ==
            QStringLiteral("cainiao.waybill.ii.get"))
            ++calls;
    return calls;
}

// What zbar reads off an image file: one code per line.
QStringList Scan(const QString& image) {
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), image});
    zbar.waitForFinished(30000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Column(OrderStore& store, const QString& sql) {
    RecordCursor row = store.Query(sql);
    return row.Next() ? row.ValueAt(0).toString() : QString();
}

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class EwaybillTest : public QObject {
    Q_OBJECT

  private slots:
    // The signed form reaches the service: search lists both subscriptions with balance, branch and address;
    // a wrong session, a wrong secret and an unknown carrier come back in the gateway's error shape, said
    // in the service's words.
    void gatewaySpeaksTheServiceForm() {
        PlatformSim sim;
        EwaybillShop shop(sim, 0);
        TopGateway gateway = shop.Gateway();
        QList<WaybillBranchAccount> accounts;
        QString error;
        QVERIFY2(SearchWaybillAccounts(gateway, QString(), &accounts, &error), qPrintable(error));
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts[0].cp_code, QStringLiteral("ZTO"));
        QCOMPARE(accounts[0].branch_name, QStringLiteral("杭州滨江网点"));
        QCOMPARE(accounts[0].quantity, 500);
        QCOMPARE(accounts[0].addresses.value(0).city, QStringLiteral("杭州市"));
        QCOMPARE(accounts[1].quantity, 300);

        // The request time is Beijing time whatever zone the computer keeps (the service refuses any
        // other, which every call of these tests would show).
        const QDateTime utc(QDate(2026, 12, 15), QTime(1, 2, 3), Qt::UTC);
        for (const QDateTime& now : {utc, utc.toTimeZone(QTimeZone("America/New_York")), utc.toLocalTime()})
            QCOMPARE(TopTimestamp(now), QStringLiteral("2026-12-15 09:02:03"));

        TopGateway stranger = shop.Gateway(QStringLiteral("not-a-session"));
        QVERIFY(!SearchWaybillAccounts(stranger, QString(), &accounts, &error));
        QVERIFY2(error.contains(QStringLiteral("SessionKey")) && error.contains(QStringLiteral("27")),
                 qPrintable(error));
        TopGateway forged(shop.client.http,
                          {shop.client.endpoints.waybill_gateway, QStringLiteral("oa-waybill-demo"),
                           QStringLiteral("wrong"), QStringLiteral("demo-waybill-session")},
                          shop.client.clock);
        const TopAnswer refused = forged.Ask(QStringLiteral("cainiao.waybill.ii.search"), {});
        QVERIFY(refused.reached && !refused.ok);
        QCOMPARE(refused.code, QStringLiteral("25"));

        EwaybillConfig config = EwaybillShop::Config();
        EwaybillCarrier unknown = config.carriers[0];
        unknown.cp_code = QStringLiteral("SF");
        config.carriers.append(unknown);
        EwaybillApplication application(*shop.store, gateway, config, unknown, shop.client.clock);
        EwaybillParcel parcel;
        parcel.ids = {1};
        parcel.order_numbers = {EOrderNumber(1)};
        parcel.receiver =
            ReceiverInfoParse(QStringLiteral("李四, 13900000000, , 江苏省 苏州市 姑苏区 观前街(215000)"));
        const QList<EwaybillNumber> numbers = application.Apply({parcel}, EwaybillShop::Sender(), 1, kNoWait);
        QVERIFY2(numbers[0].error.contains(QStringLiteral("没有订购")), qPrintable(numbers[0].error));
        // A code that maps to no carrier of 快递公司.ini is said before any number is taken.
        unknown.cp_code = QStringLiteral("XYZ");
        sim.ClearRequests();
        EwaybillApplication unmapped(*shop.store, gateway, config, unknown, shop.client.clock);
        const QString said = unmapped.Apply({parcel}, EwaybillShop::Sender(), 1, kNoWait)[0].error;
        QVERIFY2(said.contains(QStringLiteral("没有对应的快递公司")), qPrintable(said));
        QCOMPARE(GetCalls(sim), 0);
        QVERIFY(shop.LiveNumbers().isEmpty());
    }

    // 25 orders with two merged pairs: 23 parcels, three calls; each pair shares its number; every number is
    // stored with its routing, the order carries it as its waybill number and carrier; asking again calls
    // nothing and keeps every number.
    void applyGivesEachParcelOneNumber() {
        PlatformSim sim;
        EwaybillShop shop(sim, 25, 2);
        TopGateway gateway = shop.Gateway();
        const EwaybillConfig config = EwaybillShop::Config();
        EwaybillApplication application(*shop.store, gateway, config, config.carriers[0], shop.client.clock);
        const QList<EwaybillParcel> parcels = shop.Parcels(true);
        QCOMPARE(parcels.size(), 23);
        const QList<EwaybillNumber> numbers = application.Apply(parcels, EwaybillShop::Sender(), 3, kNoWait);
        QCOMPARE(GetCalls(sim), 3);
        QSet<QString> distinct;
        for (const EwaybillNumber& number : numbers) {
            QVERIFY2(!number.number.isEmpty(), qPrintable(number.error));
            QVERIFY(number.fresh);
            QVERIFY(!number.routing.sortation.isEmpty() && !number.routing.route_code.isEmpty());
            distinct.insert(number.number);
        }
        QCOMPARE(distinct.size(), 23);
        const QMap<qint64, QStringList> live = shop.LiveNumbers();
        QCOMPARE(live.size(), 25);
        QCOMPARE(live.value(parcels[0].ids[0]), live.value(parcels[0].ids[1]));
        RecordCursor order = shop.store->Query(
            QStringLiteral("SELECT 物流公司, 运单号 FROM 订单详表 WHERE ID=?"), {parcels[5].ids[0]});
        QVERIFY(order.Next());
        QCOMPARE(order.Text(QStringLiteral("物流公司")), QStringLiteral("中通快递"));
        QCOMPARE(order.Text(QStringLiteral("运单号")), numbers[5].number);
        order.Close();
        QCOMPARE(WaybillState(sim)[QStringLiteral("balances")][QStringLiteral("ZTO")].toInt(), 500 - 23);

        sim.ClearRequests();
        const QList<EwaybillNumber> again = application.Apply(parcels, EwaybillShop::Sender(), 3, kNoWait);
        QCOMPARE(GetCalls(sim), 0);
        for (qsizetype k = 0; k < again.size(); ++k) {
            QCOMPARE(again[k].number, numbers[k].number);
            QVERIFY(!again[k].fresh);
        }
    }

    // Stopped while the first call's answer is handled: the call already out in its place (the pool refills
    // a slot before it handles the answer) is answered and kept, no call starts after the stop, the numbers
    // got are stored and kept, the rest are named as cancelled; the next run asks only for those.
    void aStoppedApplicationKeepsWhatItGot() {
        PlatformSim sim;
        EwaybillShop shop(sim, 25, 2);
        TopGateway gateway = shop.Gateway();
        const EwaybillConfig config = EwaybillShop::Config();
        EwaybillApplication application(*shop.store, gateway, config, config.carriers[0], shop.client.clock);
        const QList<EwaybillParcel> parcels = shop.Parcels(true);
        QList<std::pair<int, int>> told;
        RunWatch watch;
        watch.progress = [&told](int done, int total) { told.append({done, total}); };
        watch.stopped = [&told] { return told.size() > 1; };
        const QList<EwaybillNumber> numbers =
            application.Apply(parcels, EwaybillShop::Sender(), 1, kNoWait, watch);
        QCOMPARE(GetCalls(sim), 2);
        QCOMPARE(told, (QList<std::pair<int, int>>{{0, 23}, {10, 23}, {20, 23}}));
        for (qsizetype k = 0; k < numbers.size(); ++k) {
            if (k < 20) {
                QVERIFY2(!numbers[k].number.isEmpty(), qPrintable(numbers[k].error));
            } else {
                QVERIFY(numbers[k].number.isEmpty());
                QCOMPARE(numbers[k].error, kCancelledText);
            }
        }
        sim.ClearRequests();
        const QList<EwaybillNumber> rest = application.Apply(parcels, EwaybillShop::Sender(), 1, kNoWait);
        QCOMPARE(GetCalls(sim), 1);
        for (qsizetype k = 0; k < rest.size(); ++k) {
            QVERIFY(!rest[k].number.isEmpty());
            QCOMPARE(rest[k].fresh, k >= 20);
            if (k < 20) QCOMPARE(rest[k].number, numbers[k].number);
        }
        QCOMPARE(WaybillState(sim)[QStringLiteral("issued")].toInt(), 23);
    }

    // Drops, errors and garbled answers: what got no answer is asked again; every order ends with exactly one
    // live number and the service issued one per parcel.
    void faultsNeverDoubleOrLoseANumber() {
        PlatformSim sim;
        EwaybillShop shop(sim, 80);
        sim.Control("GET", QStringLiteral("/__sim/fault?kind=random&drop=5&error=5&malformed=2"));
        TopGateway gateway = shop.Gateway();
        const EwaybillConfig config = EwaybillShop::Config();
        EwaybillApplication application(*shop.store, gateway, config, config.carriers[0], shop.client.clock);
        const QList<EwaybillParcel> parcels = shop.Parcels(false);
        application.Apply(parcels, EwaybillShop::Sender(), 4, kNoWait);
        sim.Control("GET", QStringLiteral("/__sim/fault?kind=random&drop=0&error=0&malformed=0"));
        const QList<EwaybillNumber> numbers = application.Apply(parcels, EwaybillShop::Sender(), 4, kNoWait);
        for (const EwaybillNumber& number : numbers)
            QVERIFY2(!number.number.isEmpty(), qPrintable(number.error));
        const QMap<qint64, QStringList> live = shop.LiveNumbers();
        QCOMPARE(live.size(), 80);
        for (const QStringList& held : live) QCOMPARE(held.size(), 1);
        QCOMPARE(WaybillState(sim)[QStringLiteral("issued")].toInt(), 80);
    }

    // A broken or hostile answer stores nothing: a number that is not a carrier's, one number for two
    // parcels, several numbers for one parcel (all given back), print data far beyond a label's. The
    // message quotes what the service said.
    void hostileAnswersStoreNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("cancelled");
        QTest::newRow("a JSON object")
            << QStringLiteral("code-object") << QStringLiteral("不是快递单号") << 0;
        QTest::newRow("control characters")
            << QStringLiteral("code-control") << QStringLiteral("不是快递单号") << 0;
        QTest::newRow("100,000 digits") << QStringLiteral("code-long") << QStringLiteral("不是快递单号") << 0;
        QTest::newRow("one for all") << QStringLiteral("same-code") << QStringLiteral("已经用于另一个包裹")
                                     << 0;
        QTest::newRow("three each") << QStringLiteral("extra-codes") << QStringLiteral("不止一个") << 9;
        QTest::newRow("huge print data")
            << QStringLiteral("huge-print-data") << QStringLiteral("打印数据过大") << 0;
    }
    void hostileAnswersStoreNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QFETCH(int, cancelled);
        PlatformSim sim;
        EwaybillShop shop(sim, 3);
        TopGateway gateway = shop.Gateway();
        const EwaybillConfig config = EwaybillShop::Config();
        EwaybillApplication application(*shop.store, gateway, config, config.carriers[0], shop.client.clock);
        sim.Control("GET", QStringLiteral("/__sim/waybill-answer?kind=") + kind);
        const QList<EwaybillNumber> numbers =
            application.Apply(shop.Parcels(false), EwaybillShop::Sender(), 1, kNoWait);
        QCOMPARE(numbers.size(), 3);
        for (const EwaybillNumber& number : numbers) {
            QVERIFY(number.number.isEmpty());
            QVERIFY2(number.error.contains(said), qPrintable(number.error));
            QVERIFY(number.error.size() < 300);
        }
        QVERIFY(shop.LiveNumbers().isEmpty());
        QCOMPARE(
            Column(*shop.store, QStringLiteral("SELECT COUNT(*) FROM 订单详表 WHERE 运单号 <> ''")).toInt(),
            0);
        QCOMPARE(WaybillState(sim)[QStringLiteral("cancelled")].toInt(), cancelled);
    }

    // A run killed while its calls are out (the answers of some reached the service, not the store): the
    // next run asks for the orders without a number and gets the service's numbers back. No order is given
    // a second number, no number issued is lost.
    void killedRunAppliesForTheSameNumbers() {
        // Fifteen calls, four at a time, of 200 ms each: the kill falls inside the run on any machine.
        PlatformSim sim(PlatformSim::Seed(), {QStringLiteral("--latency-ms"), QStringLiteral("200")});
        EwaybillShop shop(sim, 150);
        QProcess child;
        child.setProgram(qEnvironmentVariable("OA_EWAYBILL_ONCE"));
        child.setArguments({shop.client.run_dir.Root(), sim.Base()});
        child.start();
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(GetCalls(sim) > 0, 60000);
        QTest::qWait(20 + static_cast<int>(QRandomGenerator::global()->bounded(300)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        const int issued_at_kill = WaybillState(sim)[QStringLiteral("issued")].toInt();
        QVERIFY2(issued_at_kill < 150, qPrintable(QString::number(issued_at_kill)));

        TopGateway gateway = shop.Gateway();
        const EwaybillConfig config = EwaybillShop::Config();
        EwaybillApplication application(*shop.store, gateway, config, config.carriers[0], shop.client.clock);
        const QList<EwaybillNumber> numbers =
            application.Apply(shop.Parcels(false), EwaybillShop::Sender(), 4, kNoWait);
        for (const EwaybillNumber& number : numbers)
            QVERIFY2(!number.number.isEmpty(), qPrintable(number.error));
        const QMap<qint64, QStringList> live = shop.LiveNumbers();
        QCOMPARE(live.size(), 150);
        for (const QStringList& held : live) QCOMPARE(held.size(), 1);
        const QJsonObject state = WaybillState(sim);
        QCOMPARE(state[QStringLiteral("issued")].toInt(), 150);
        QCOMPARE(state[QStringLiteral("cancelled")].toInt(), 0);
    }

    // An exhausted balance is said in the service's words and stores nothing; 重新取号 recycles the old
    // number before the new one; a refunded order's unshipped number is recycled and the balance rises again.
    void balanceReapplyAndRefund() {
        PlatformSim sim;
        EwaybillShop shop(sim, 4);
        sim.Control("GET", QStringLiteral("/__sim/waybill-balance?cp_code=ZTO&balance=3"));
        TopGateway gateway = shop.Gateway();
        const EwaybillConfig config = EwaybillShop::Config();
        EwaybillApplication application(*shop.store, gateway, config, config.carriers[0], shop.client.clock);
        const QList<EwaybillParcel> parcels = shop.Parcels(false);
        QList<EwaybillNumber> numbers = application.Apply(parcels, EwaybillShop::Sender(), 1, kNoWait);
        QVERIFY2(numbers[0].error.contains(QStringLiteral("余额不足")), qPrintable(numbers[0].error));
        QVERIFY(shop.LiveNumbers().isEmpty());

        sim.Control("GET", QStringLiteral("/__sim/waybill-balance?cp_code=ZTO&balance=10"));
        numbers = application.Apply(parcels, EwaybillShop::Sender(), 1, kNoWait);
        QCOMPARE(shop.LiveNumbers().size(), 4);
        QCOMPARE(WaybillState(sim)[QStringLiteral("balances")][QStringLiteral("ZTO")].toInt(), 6);

        // 重新取号 of the first order: recycled first, then a new number.
        int cancelled = 0;
        const auto gateway_of = [&gateway](const QString&, const QString&) -> TopGateway& { return gateway; };
        QVERIFY(CancelEwaybills(*shop.store, {parcels[0].ids[0]}, config, gateway_of, kNoWait, &cancelled)
                    .isEmpty());
        QCOMPARE(cancelled, 1);
        const QList<EwaybillNumber> renewed =
            application.Apply({parcels[0]}, EwaybillShop::Sender(), 1, kNoWait);
        QVERIFY(!renewed[0].number.isEmpty() && renewed[0].number != numbers[0].number);
        QJsonObject state = WaybillState(sim);
        QCOMPARE(state[QStringLiteral("cancelled")].toInt(), 1);
        QCOMPARE(state[QStringLiteral("balances")][QStringLiteral("ZTO")].toInt(), 6);

        // Only a parcel that will never leave gives its number back: not one whose refund is only asked
        // for, not one shipped before its refund, not one whose shipment call is out. Once the second
        // order's refund succeeded, its number comes back.
        const auto set = [&shop](const QString& assignments, qint64 id) {
            QVERIFY(shop.store->Execute(
                QStringLiteral("UPDATE 订单详表 SET ") + assignments + QStringLiteral(" WHERE ID=?"), {id}));
        };
        set(QStringLiteral("订单状态='waitselleragree'"), parcels[1].ids[0]);
        set(QStringLiteral("订单状态='refundsuccess', 卖家发货时间='2026-12-15 00:00:00'"),
            parcels[2].ids[0]);
        set(QStringLiteral("订单状态='refundsuccess'"), parcels[3].ids[0]);
        QVERIFY(
            shop.store->Execute(QStringLiteral("INSERT INTO 订单认领 (订单ID, 用途, 站点, 用户, 进程, 到期, "
                                               "发送中) VALUES (?, 3, '站点2', 'x', 1, 0, 1)"),
                                {parcels[3].ids[0]}));
        QVERIFY(RefundedWithEwaybill(*shop.store).isEmpty());
        set(QStringLiteral("订单状态='refundsuccess'"), parcels[1].ids[0]);
        QCOMPARE(RefundedWithEwaybill(*shop.store), QList<qint64>{parcels[1].ids[0]});
        // 回收单号 by hand leaves the order whose shipment call is out alone too.
        QStringList journalled =
            CancelEwaybills(*shop.store, {parcels[3].ids[0]}, config, gateway_of, kNoWait, &cancelled);
        QVERIFY2(journalled.size() == 1 && journalled[0].contains(QStringLiteral("正在发货")),
                 qPrintable(journalled.join(QLatin1Char('\n'))));
        QVERIFY(CancelEwaybills(*shop.store, RefundedWithEwaybill(*shop.store), config, gateway_of, kNoWait,
                                &cancelled)
                    .isEmpty());
        QCOMPARE(cancelled, 1);
        QVERIFY(!shop.LiveNumbers().contains(parcels[1].ids[0]));
        RecordCursor order = shop.store->Query(
            QStringLiteral("SELECT 运单号, 物流公司 FROM 订单详表 WHERE ID=?"), {parcels[1].ids[0]});
        QVERIFY(order.Next());
        QCOMPARE(order.Text(QStringLiteral("运单号")), QString());
        order.Close();
        const QStringList kept =
            CancelEwaybills(*shop.store, {parcels[2].ids[0]}, config, gateway_of, kNoWait, &cancelled);
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept[0].contains(QStringLiteral("已发货")));
        QCOMPARE(WaybillState(sim)[QStringLiteral("balances")][QStringLiteral("ZTO")].toInt(), 7);

        // A printed label may be on a parcel: its number goes only when the seller says so, and the order
        // is then unprinted again.
        QVERIFY(shop.store->Execute(QStringLiteral("DELETE FROM 订单认领")));
        set(QStringLiteral("订单状态='waitsellersend', 快递单打印状态='已打印 2026-12-15 10:00:00'"),
            parcels[3].ids[0]);
        QStringList asked;
        const QStringList printed =
            CancelEwaybills(*shop.store, {parcels[3].ids[0]}, config, gateway_of, kNoWait, &cancelled,
                            [&asked](const QStringList& numbers) {
                                asked = numbers;
                                return false;
                            });
        QVERIFY(printed.size() == 1 && printed[0].contains(QStringLiteral("已经打印")));
        QCOMPARE(asked, QStringList{parcels[3].order_numbers[0]});
        QVERIFY(CancelEwaybills(*shop.store, {parcels[3].ids[0]}, config, gateway_of, kNoWait, &cancelled,
                                [](const QStringList&) { return true; })
                    .isEmpty());
        RecordCursor unprinted = shop.store->Query(
            QStringLiteral("SELECT 快递单打印状态, 运单号 FROM 订单详表 WHERE ID=?"), {parcels[3].ids[0]});
        QVERIFY(unprinted.Next());
        QCOMPARE(unprinted.ValueAt(0).toString(), QStringLiteral("未打印"));
        QCOMPARE(unprinted.ValueAt(1).toString(), QString());
    }

    // Both label sizes print through the print service, each to OA-PDF and to the Zebra ZPL queue (the
    // second print of a size uses the numbers the first took). A scanner reads every number off the PDF
    // rendered at 203 dpi and off the ZPL's graphics, whose width is the label's at 203 dpi; the 大头笔 and
    // 三段码 read back from the PDF's text layer, and the receiver's phone is masked.
    void labelsReadBackAtPrinterDots() {
        QTemporaryDir spool;
        PrintServer server(spool.path());
        QVERIFY(server.Started());
        PlatformSim sim;
        EwaybillShop shop(sim, 3);
        const QList<WaybillOrder> orders = shop.Orders();
        struct Case {
            QString cp_code;
            QString printer;
            int dots_wide;
        };
        const QList<Case> cases = {{QStringLiteral("ZTO"), QStringLiteral("OA-PDF"), 608},
                                   {QStringLiteral("ZTO"), QStringLiteral("OA-LABEL"), 608},
                                   {QStringLiteral("YTO"), QStringLiteral("OA-PDF"), 800},
                                   {QStringLiteral("YTO"), QStringLiteral("OA-LABEL"), 800}};
        const auto print_states = [&shop, &orders] {
            QStringList seen;
            for (const WaybillOrder& order : orders) {
                RecordCursor state = shop.store->Query(
                    QStringLiteral("SELECT 快递单打印状态 FROM 订单详表 WHERE ID=?"), {order.id});
                seen.append(state.Next() ? state.Text(QStringLiteral("快递单打印状态")) : QString());
            }
            return seen;
        };
        const ReportParameters sender = {{QStringLiteral("发件人姓名"), QStringLiteral("王五")},
                                         {QStringLiteral("发件人手机"), QStringLiteral("13700000000")}};
        // Stopped once the numbers are in: no label prints, the numbers are the orders', named for the list.
        {
            EwaybillChoices choices;
            choices.cp_code = QStringLiteral("ZTO");
            choices.printer = QStringLiteral("OA-PDF");
            choices.sender = sender;
            bool answered = false;
            RunWatch watch;
            watch.progress = [&answered](int done, int) { answered = answered || done > 0; };
            watch.stopped = [&answered] { return answered; };
            ReportDocument report;
            EwaybillJob job(*shop.store, shop.client.run_dir, shop.client.user.user_name, shop.client.clock,
                            shop.client.http, shop.client.endpoints);
            const EwaybillRunResult run = job.Run(report, orders, print_states(), choices, {}, watch);
            QVERIFY(!run.printed);
            QVERIFY2(run.error.startsWith(QStringLiteral("已取消")), qPrintable(run.error));
            QCOMPARE(run.numbered.size(), 3);
            for (const WaybillOrder& order : run.numbered)
                QCOMPARE(StoredEwaybill(*shop.store, order.id).number, order.waybill_number);
            QTest::qWait(300);
            QVERIFY(server.Jobs().isEmpty());
        }
        qsizetype pdf_jobs = 0;
        qsizetype label_jobs = 0;
        for (const Case& c : cases) {
            EwaybillChoices choices;
            choices.cp_code = c.cp_code;
            choices.printer = c.printer;
            choices.merge = false;
            // The orders hold ZTO numbers when YTO first prints: recycled, then YTO's taken.
            choices.reapply = c.cp_code == QLatin1String("YTO") && c.printer == QLatin1String("OA-PDF");
            choices.sender = sender;
            ReportDocument report;
            EwaybillJob job(*shop.store, shop.client.run_dir, shop.client.user.user_name, shop.client.clock,
                            shop.client.http, shop.client.endpoints);
            const EwaybillRunResult run = job.Run(report, orders, print_states(), choices, {});
            QVERIFY2(run.printed, qPrintable(run.error + run.failures.join(QLatin1Char(' '))));
            QCOMPARE(run.orders.size(), 3);
            QCOMPARE(run.pages, 3);
            if (choices.reapply) QCOMPARE(run.recycled, 3);
            QStringList expected;
            for (const WaybillOrder& order : run.orders) expected.append(order.waybill_number);
            expected.sort();
            QStringList read;
            if (c.printer == QLatin1String("OA-PDF")) {
                ++pdf_jobs;
                QTRY_COMPARE_WITH_TIMEOUT(server.Jobs().size(), pdf_jobs, 30000);
                const QString pdf = server.Jobs().back();
                const QString text = Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
                const EwaybillNumber stored = StoredEwaybill(*shop.store, orders[0].id);
                QVERIFY2(text.contains(stored.routing.sortation), qPrintable(text));
                QVERIFY(text.contains(stored.routing.route_code));
                QVERIFY(text.contains(QStringLiteral("139****0001")));
                QVERIFY(!text.contains(QStringLiteral("13900000001")));
                const QString prefix = spool.filePath(c.cp_code + QStringLiteral("-page"));
                Run(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("203"), QStringLiteral("-mono"), pdf, prefix});
                for (const QString& page :
                     QDir(spool.path()).entryList({c.cp_code + QStringLiteral("-page*.pbm")}))
                    read += Scan(spool.filePath(page));
            } else {
                ++label_jobs;
                QTRY_COMPARE_WITH_TIMEOUT(server.LabelJobs().size(), label_jobs, 60000);
                QFile zpl(server.LabelJobs().back());
                QVERIFY(zpl.open(QIODevice::ReadOnly));
                const QList<QImage> labels = ZplGraphics(zpl.readAll());
                QCOMPARE(labels.size(), 3);
                for (qsizetype k = 0; k < labels.size(); ++k) {
                    QVERIFY2(qAbs(labels[k].width() - c.dots_wide) <= 8,
                             qPrintable(QString::number(labels[k].width())));
                    const QString png =
                        spool.filePath(QStringLiteral("%1-label%2.png").arg(c.cp_code).arg(k));
                    QVERIFY(labels[k].save(png));
                    read += Scan(png);
                }
            }
            read.sort();
            QCOMPARE(read, expected);
        }
    }

    // Labels are laid out while the numbers come in, a run of them at a time: however the answers arrive,
    // the job holds every label once, in the order chosen, a parcel that got no number left out and named.
    void labelsLaidOutAheadKeepTheOrderChosen() {
        QTemporaryDir spool;
        PrintServer server(spool.path());
        QVERIFY(server.Started());
        PlatformSim sim;
        EwaybillShop shop(sim, 47);
        QList<WaybillOrder> orders = shop.Orders();
        std::reverse(orders.begin(), orders.end());  // the order chosen is not the store's
        orders[30].receiver = QStringLiteral("王二, , , 江苏省 苏州市 姑苏区 观前街 1 号(215000)");
        EwaybillChoices choices;
        choices.cp_code = QStringLiteral("ZTO");
        choices.printer = QStringLiteral("OA-PDF");
        choices.merge = false;
        choices.parallelism = 4;
        choices.sender = {{QStringLiteral("发件人姓名"), QStringLiteral("王五")},
                          {QStringLiteral("发件人手机"), QStringLiteral("13700000000")}};
        ReportDocument report;
        EwaybillJob job(*shop.store, shop.client.run_dir, shop.client.user.user_name, shop.client.clock,
                        shop.client.http, shop.client.endpoints);
        const EwaybillRunResult run = job.Run(report, orders, QStringList(47, kNotPrinted), choices, {});
        QVERIFY2(run.printed, qPrintable(run.error));
        QCOMPARE(run.pages, 46);
        QCOMPARE(run.failures.size(), 1);
        QVERIFY2(run.failures[0].startsWith(orders[30].order_number), qPrintable(run.failures[0]));
        QTRY_COMPARE_WITH_TIMEOUT(server.Jobs().size(), 1, 30000);
        const QString text = Run(QStringLiteral("pdftotext"), {server.Jobs().back(), QStringLiteral("-")});
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 46);
        QCOMPARE(run.orders.size(), 46);
        for (qsizetype k = 0; k < run.orders.size(); ++k) {
            QCOMPARE(run.orders[k].order_number, orders[k < 30 ? k : k + 1].order_number);
            QVERIFY2(pages[k].contains(run.orders[k].waybill_number), qPrintable(pages[k]));
        }
    }

    // A selection of two shops' orders, one with an account of its own at the carrier: each parcel's number
    // comes from the account serving its shop, each label names that account's branch address, the labels
    // print in the selection's order as one job under each shop's sender, and a number goes back through the
    // account that issued it.
    // A shop served by no account gets no number and is named.
    void eachShopsParcelsTakeTheirShopsAccount() {
        QTemporaryDir spool;
        PrintServer server(spool.path());
        QVERIFY(server.Started());
        PlatformSim sim;
        EwaybillShop shop(sim, 4);
        QVERIFY(
            shop.store->Execute(QStringLiteral("UPDATE 订单详表 SET 店铺='factory' WHERE 订单号 IN (?, ?)"),
                                {EOrderNumber(2), EOrderNumber(4)}));
        EwaybillConfig config = EwaybillShop::Config();
        EwaybillCarrier factory = config.carriers[0];
        factory.shop = QStringLiteral("factory");
        factory.session = QStringLiteral("factory-waybill-session");
        factory.branch_code = QStringLiteral("579001");
        factory.address = {QStringLiteral("浙江省"), QStringLiteral("金华市"), QStringLiteral("义乌市"),
                           QStringLiteral("福田街道"), QStringLiteral("工人北路 1 号")};
        config.carriers.append(factory);
        UserSettings settings(shop.client.run_dir, shop.client.user.user_name);
        settings.SetEwaybill(config);
        QVERIFY(settings.Save());
        QVERIFY(UserSettings(shop.client.run_dir, shop.client.user.user_name).Ewaybill().carriers ==
                config.carriers);

        QList<WaybillOrder> orders = shop.Orders();
        for (WaybillOrder& order : orders)  // as the lists key them: the shop ends the merge key
            order.merge_key =
                MergeKey(order.buyer, order.receiver, StoredOrderOf(*shop.store, order.id).shop);
        EwaybillChoices choices;
        choices.cp_code = QStringLiteral("ZTO");
        choices.printer = QStringLiteral("OA-PDF");
        choices.sender = {{QStringLiteral("发件人姓名"), QStringLiteral("王五")},
                          {QStringLiteral("发件人手机"), QStringLiteral("13700000000")}};
        choices.shop_senders.insert(QStringLiteral("factory"),
                                    {{QStringLiteral("发件人姓名"), QStringLiteral("赵六工厂")},
                                     {QStringLiteral("发件人手机"), QStringLiteral("13600000000")}});
        ReportDocument report;
        EwaybillJob job(*shop.store, shop.client.run_dir, shop.client.user.user_name, shop.client.clock,
                        shop.client.http, shop.client.endpoints);
        const EwaybillRunResult run = job.Run(report, orders, QStringList(4, kNotPrinted), choices, {});
        QVERIFY2(run.printed, qPrintable(run.error + run.failures.join(QLatin1Char(' '))));
        QCOMPARE(run.pages, 4);
        const QJsonObject state = WaybillState(sim);
        QCOMPARE(state[QStringLiteral("balances")][QStringLiteral("ZTO")].toInt(), 500 - 2);
        QCOMPARE(state[QStringLiteral("balances")][QStringLiteral("ZTO@demo_factory")].toInt(), 300 - 2);
        for (const QJsonValue& waybill : state[QStringLiteral("waybills")].toArray()) {
            const QString order = waybill[QStringLiteral("orders")][0].toString();
            const bool of_factory = order == EOrderNumber(2) || order == EOrderNumber(4);
            QCOMPARE(waybill[QStringLiteral("account")].toString(),
                     of_factory ? QStringLiteral("demo_factory") : QString());
        }
        QTRY_COMPARE_WITH_TIMEOUT(server.Jobs().size(), 1, 30000);
        for (int page = 1; page <= 4; ++page) {
            const QString text = Run(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                      QString::number(page), server.Jobs().back(), QStringLiteral("-")});
            QVERIFY2(text.contains(StoredEwaybill(*shop.store, orders[page - 1].id).number),
                     qPrintable(text));
            QVERIFY2(text.contains(page % 2 == 0 ? QStringLiteral("义乌市") : QStringLiteral("滨江区")),
                     qPrintable(text));
            QVERIFY2(text.contains(page % 2 == 0 ? QStringLiteral("赵六工厂") : QStringLiteral("王五")),
                     qPrintable(text));
        }

        // The factory's number is cancelled through the factory's own session: the service knows it there.
        EwaybillAccounts accounts(*shop.store, shop.client.run_dir, shop.client.user.user_name,
                                  shop.client.http, shop.client.endpoints, shop.client.clock);
        int cancelled = 0;
        QVERIFY(
            accounts.Recycle({orders[1].id}, &cancelled, [](const QStringList&) { return true; }).isEmpty());
        QCOMPARE(cancelled, 1);
        QCOMPARE(WaybillState(sim)[QStringLiteral("balances")][QStringLiteral("ZTO@demo_factory")].toInt(),
                 299);

        // A number the factory's order took before the factory had an account of its own goes back through
        // the shared account that issued it.
        const EwaybillConfig with_factory = config;
        config.carriers = {config.carriers[0]};
        settings.SetEwaybill(config);
        QVERIFY(settings.Save());
        ReportDocument shared_report;
        const EwaybillRunResult through_shared =
            job.Run(shared_report, {orders[1]}, {kNotPrinted}, choices, {});
        QVERIFY2(through_shared.printed, qPrintable(through_shared.error));
        QCOMPARE(WaybillState(sim)[QStringLiteral("balances")][QStringLiteral("ZTO")].toInt(), 500 - 3);
        config = with_factory;
        settings.SetEwaybill(config);
        QVERIFY(settings.Save());
        EwaybillAccounts reloaded(*shop.store, shop.client.run_dir, shop.client.user.user_name,
                                  shop.client.http, shop.client.endpoints, shop.client.clock);
        const QStringList refused =
            reloaded.Recycle({orders[1].id}, &cancelled, [](const QStringList&) { return true; });
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char(' '))));
        QCOMPARE(cancelled, 1);
        QCOMPARE(WaybillState(sim)[QStringLiteral("balances")][QStringLiteral("ZTO")].toInt(), 500 - 2);
        QVERIFY(StoredEwaybill(*shop.store, orders[1].id).number.isEmpty());

        // Without a shared account, the own shop's orders get no number and are named.
        config.carriers = {factory};
        settings.SetEwaybill(config);
        QVERIFY(settings.Save());
        QVERIFY(shop.store->Execute(QStringLiteral("UPDATE 订单详表 SET 快递单打印状态=?"), {kNotPrinted}));
        ReportDocument again;
        const EwaybillRunResult second = job.Run(again, orders, QStringList(4, kNotPrinted), choices, {});
        QVERIFY2(second.printed, qPrintable(second.error));
        QCOMPARE(second.orders.size(), 2);
        QCOMPARE(second.failures.size(), 2);
        QVERIFY2(second.failures[0].contains(QStringLiteral("没有设置快递公司 ZTO 的电子面单账号")),
                 qPrintable(second.failures[0]));
    }
};

QTEST_MAIN(EwaybillTest)
#include "test_ewaybills.moc"
