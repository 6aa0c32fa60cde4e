// The packing bench against the simulator, on both stores: scans bring up a parcel, checks stop a wrong one
// with nothing written, counted goods queue it, and the queue ships each order once, also after the bench
// that queued it is gone.
#include <QProcess>
#include <QTest>

#include "common/DateTimeText.h"
#include "config/IniFile.h"
#include "config/ServerProfiles.h"
#include "orders/StationClaims.h"
#include "packing/PackingBench.h"
#include "packing/ShipmentQueue.h"
#include "platform/OpenApi.h"
#include "store/OrderStore.h"
#include "support/PlatformClient.h"
#include "support/PlatformSim.h"
#include "support/SeedOrders.h"
#include "support/TestStores.h"
#include "sync/OrderDetail.h"

using namespace oa;
using Kind = PackingVerdict::Kind;

namespace {

struct StoredOrder {
    int i;
    QString waybill;
    QString status = QStringLiteral("waitsellersend");
    QString names = QStringLiteral("连衣裙 + 帽子");
    QString quantities = QStringLiteral("2 + 1");
    QString codes = QStringLiteral("QZ-01 + MZ-02");
};

}  // namespace

class PackingTest : public QObject {
    Q_OBJECT
  public:
    explicit PackingTest(TestStores& stores) : stores_(stores) {}

  private:
    TestStores& stores_;
    int next_store_ = 0;

    std::unique_ptr<OrderStore> NewStore(QString* name) {
        *name = QStringLiteral("packing-%1").arg(next_store_++);
        return stores_.Open(*name);
    }

    static void Store(OrderStore& store, const StoredOrder& order) {
        QVERIFY(
            store.Append(QStringLiteral("订单详表"),
                         {{QStringLiteral("订单号"), OrderNumber(order.i)},
                          {QStringLiteral("订单状态"), order.status},
                          {QStringLiteral("子订单号"), QString::number(900000 + order.i)},
                          {QStringLiteral("宝贝名称"), order.names},
                          {QStringLiteral("子数量"), order.quantities},
                          {QStringLiteral("二级货号"), order.codes},
                          {QStringLiteral("收货人姓名"), QStringLiteral("张三")},
                          {QStringLiteral("收货人地址"), QStringLiteral("浙江省 杭州市 滨江区 江南大道1号")},
                          {QStringLiteral("买家留言"), QStringLiteral("请用纸箱")},
                          {QStringLiteral("物流公司"), QStringLiteral("中通快递")},
                          {QStringLiteral("运单号"), order.waybill},
                          {QStringLiteral("买家会员名"), QStringLiteral("buyer%1").arg(order.i)}}));
    }

    static QString Checker(OrderStore& store, int i) {
        RecordCursor row =
            store.Query(QStringLiteral("SELECT 核单人 FROM 订单详表 WHERE 订单号=?"), {OrderNumber(i)});
        return row.Next() ? row.Text(QStringLiteral("核单人")) : QStringLiteral("<none>");
    }

    static int Queued(OrderStore& store) {
        RecordCursor row = store.Query(QStringLiteral("SELECT COUNT(*) AS n FROM 发货队列"));
        return row.Next() ? static_cast<int>(row.Integer(QStringLiteral("n"))) : -1;
    }

    static Station StationNamed(const QString& name, const QString& user) {
        Station station;
        station.name = name;
        station.user = user;
        return station;
    }

    static PackingBench::Context BenchContext(OrderStore& store, Client& client, const QString& station,
                                              bool online = false) {
        return {store, StationNamed(station, QStringLiteral("packer-") + station), client.clock, true,
                online ? &client.market : nullptr};
    }

    static BatchShipment::Context ShipContext(OrderStore& store, Client& client) {
        WriteIni(client.run_dir.CarrierIni(), QStringLiteral("中通快递"), QStringLiteral("id"),
                 QStringLiteral("3"));
        return {store, client.market, client.run_dir, client.user.user_name, client.clock, 4};
    }

    static int Shipments(PlatformSim& sim) {
        return static_cast<int>(
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder")).size());
    }

  private slots:
    // A parcel of two lines checked piece by piece by product code: a wrong code and one piece too many are
    // caught; the last piece queues it with its checker; the queue ships it once.
    void goodParcelCheckedByCodesShipsOnce() {
        PlatformSim sim(PlatformSim::Seed(QJsonArray{SeedOrder(1)}));
        Client client(sim);
        QString name;
        auto store = NewStore(&name);
        Store(*store, {1, QStringLiteral("ZT1001")});
        PackingBench bench(BenchContext(*store, client, QStringLiteral("A"), true));

        QCOMPARE(bench.Scan(QStringLiteral("ZT1001\n")).kind, Kind::kShown);
        QCOMPARE(bench.Current().receiver, QStringLiteral("张三 浙江省 杭州市 滨江区 江南大道1号"));
        QCOMPARE(bench.Current().buyer_message, QStringLiteral("请用纸箱"));
        QCOMPARE(bench.Current().lines.size(), 2);
        QCOMPARE(bench.Current().lines[0].pieces, 2);
        const QList<QPair<QString, Kind>> scans = {{QStringLiteral("qz-01"), Kind::kCounted},
                                                   {QStringLiteral("XX-99"), Kind::kWrongItem},
                                                   {QStringLiteral("QZ-01"), Kind::kCounted},
                                                   {QStringLiteral("QZ-01"), Kind::kTooMany},
                                                   {QStringLiteral("MZ-02"), Kind::kReady}};
        for (const auto& [code, kind] : scans) {
            const PackingVerdict verdict = bench.Scan(code);
            QVERIFY2(verdict.kind == kind, qPrintable(code + QLatin1Char(' ') + verdict.text));
        }
        QVERIFY(!bench.Checking());
        QCOMPARE(Checker(*store, 1), QStringLiteral("packer-A"));
        QCOMPARE(ShipmentQueue::WaitingCount(*store), 1);
        // The same label again: checked already, waiting for its shipment.
        QCOMPARE(bench.Scan(QStringLiteral("ZT1001")).kind, Kind::kQueued);

        const QueuePass pass = ShipmentQueue::Ship(ShipContext(*store, client));
        QCOMPARE(pass.shipped, 1);
        QCOMPARE(Shipments(sim), 1);
        const QList<QueuedParcel> listed =
            ShipmentQueue::Listed(*store, QStringLiteral("A"), client.clock.Now());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].state, QueuedParcel::State::kShipped);
        QCOMPARE(listed[0].waybill, QStringLiteral("ZT1001"));
        QCOMPARE(ShipmentQueue::Ship(ShipContext(*store, client)).sent, 0);
        QCOMPARE(Shipments(sim), 1);
        PackingVerdict again = bench.Scan(QStringLiteral("ZT1001"));
        QCOMPARE(again.kind, Kind::kShipped);
        QVERIFY2(again.text.contains(QStringLiteral("packer-A")), qPrintable(again.text));
    }

    // Each check that stops a parcel says why and writes nothing.
    void wrongParcelsAreStoppedWithNothingWritten() {
        // Order 4 has a refund that only the platform knows yet.
        PlatformSim sim(PlatformSim::Seed(
            QJsonArray{SeedOrder(1), SeedOrder(2), SeedOrder(3),
                       SeedOrder(4, QStringLiteral("waitsellersend"), QStringLiteral("waitselleragree"))}));
        Client client(sim);
        QString name;
        auto store = NewStore(&name);
        Store(*store, {1, QStringLiteral("R1"), QStringLiteral("waitselleragree")});
        Store(*store, {2, QStringLiteral("S1"), QStringLiteral("waitbuyerreceive")});
        Store(*store, {3, QStringLiteral("H1")});
        Store(*store, {4, QStringLiteral("P1")});
        Store(*store, {5, QStringLiteral("C1"), QStringLiteral("cancel")});
        // Another station has parcel H1 on its bench right now.
        auto other_store = stores_.Open(name);
        PackingBench other(BenchContext(*other_store, client, QStringLiteral("B")));
        QCOMPARE(other.Scan(QStringLiteral("H1")).kind, Kind::kShown);

        PackingBench bench(BenchContext(*store, client, QStringLiteral("A"), true));
        const QList<std::tuple<QString, Kind, QString>> cases = {
            {QStringLiteral("NOPE"), Kind::kUnknown, QStringLiteral("NOPE")},
            {QStringLiteral("R1"), Kind::kRefund, OrderNumber(1)},
            {QStringLiteral("S1"), Kind::kShipped, OrderNumber(2)},
            {QStringLiteral("H1"), Kind::kHeldElsewhere, QStringLiteral("B")},
            {QStringLiteral("P1"), Kind::kRefund, QStringLiteral("平台上")},
            {QStringLiteral("C1"), Kind::kClosed, QStringLiteral("cancel")}};
        for (const auto& [label, kind, named] : cases) {
            const PackingVerdict verdict = bench.Scan(label);
            QVERIFY2(verdict.kind == kind && verdict.Error() && verdict.text.contains(named),
                     qPrintable(label + QLatin1Char(' ') + verdict.text));
            QVERIFY(!bench.Checking());
        }
        for (int i = 1; i <= 5; ++i) QCOMPARE(Checker(*store, i), QString());
        QCOMPARE(Queued(*store), 0);
        // Once the other station lets it go, this one checks it.
        other.Drop();
        QCOMPARE(bench.Scan(QStringLiteral("H1")).kind, Kind::kShown);
    }

    // Two bench processes on one shared store scan the same label: one checks it, the other is told which
    // station has it; once the first lets it go, the other checks it.
    void twoStationProcessesScanOneLabel() {
        if (!stores_.Shared()) QSKIP("two stations share a MariaDB store");
        PlatformSim sim(PlatformSim::Seed(QJsonArray{SeedOrder(1)}));
        Client client(sim);
        QString name;
        auto store = NewStore(&name);
        Store(*store, {1, QStringLiteral("T1")});
        const ServerProfile profile = stores_.Server()->OrderStoreProfile(stores_.Database(name));
        const auto bench = [&profile](const QString& station) {
            auto process = std::make_unique<QProcess>();
            process->start(qEnvironmentVariable("OA_CHECK_ONCE"),
                           {station, QStringLiteral("T1"), profile.host, profile.port, profile.user,
                            profile.password, profile.database, profile.ca_file});
            return process;
        };
        const auto said = [](QProcess& process) {
            for (int i = 0; i < 100 && !process.canReadLine(); ++i) process.waitForReadyRead(200);
            return QString::fromUtf8(process.readLine()).trimmed();
        };
        auto first = bench(QStringLiteral("打包台1"));
        QVERIFY(said(*first).startsWith(QString::number(static_cast<int>(Kind::kShown))));
        auto second = bench(QStringLiteral("打包台2"));
        const QString refused = said(*second);
        QVERIFY2(refused.startsWith(QString::number(static_cast<int>(Kind::kHeldElsewhere))) &&
                     refused.contains(QStringLiteral("打包台1")),
                 qPrintable(refused));
        second->write("\n");
        QVERIFY(second->waitForFinished(20000));
        first->write("\n");
        QVERIFY(first->waitForFinished(20000));
        auto third = bench(QStringLiteral("打包台2"));
        QVERIFY(said(*third).startsWith(QString::number(static_cast<int>(Kind::kShown))));
        third->write("\n");
        QVERIFY(third->waitForFinished(20000));
    }

    // Two orders merged under one label are one parcel: checked line by line whole, queued and shipped
    // together. Without the item check the label alone queues a parcel.
    void mergedParcelAndLabelOnlyCheck() {
        PlatformSim sim(PlatformSim::Seed(QJsonArray{SeedOrder(1), SeedOrder(2), SeedOrder(3)}));
        Client client(sim);
        QString name;
        auto store = NewStore(&name);
        Store(*store, {1, QStringLiteral("M1")});
        Store(*store, {2, QStringLiteral("M1"), QStringLiteral("waitsellersend"),
                       QStringLiteral("E0901 羊毛围巾"), QStringLiteral("3"), QString()});
        Store(*store, {3, QStringLiteral("L1")});
        PackingBench bench(BenchContext(*store, client, QStringLiteral("A")));
        QCOMPARE(bench.Scan(QStringLiteral("M1")).kind, Kind::kShown);
        QCOMPARE(bench.Current().order_numbers, (QStringList{OrderNumber(1), OrderNumber(2)}));
        QCOMPARE(bench.Current().lines.size(), 3);
        // A line without a product code is named by its product name or the style number in it.
        QCOMPARE(bench.Scan(QStringLiteral("E0901 羊毛围巾")).kind, Kind::kCounted);
        QCOMPARE(bench.Scan(QStringLiteral("e0901")).kind, Kind::kCounted);
        QCOMPARE(bench.Scan(QStringLiteral("羊毛围巾")).kind, Kind::kWrongItem);
        QCOMPARE(bench.CheckLine(0).kind, Kind::kCounted);
        QCOMPARE(bench.CheckLine(1).kind, Kind::kCounted);
        QCOMPARE(bench.CheckLine(2).kind, Kind::kReady);
        QCOMPARE(ShipmentQueue::WaitingCount(*store), 2);

        PackingBench::Context label_only = BenchContext(*store, client, QStringLiteral("A"));
        label_only.check_items = false;
        PackingBench quick(label_only);
        QCOMPARE(quick.Scan(QStringLiteral("L1")).kind, Kind::kReady);
        QCOMPARE(ShipmentQueue::WaitingCount(*store), 3);
        QCOMPARE(ShipmentQueue::Ship(ShipContext(*store, client)).shipped, 3);
        QCOMPARE(Shipments(sim), 3);
    }

    // The queue is in the store: parcels queued by a bench that is gone are shipped by a later pass on a
    // new connection, each once. A refusal stays listed with its reason until the packer has seen it.
    void queueOutlivesTheBenchAndKeepsRefusals() {
        // Order 2 is not the platform's to ship: it refuses it.
        PlatformSim sim(PlatformSim::Seed(QJsonArray{SeedOrder(1)}));
        Client client(sim);
        QString name;
        {
            auto store = NewStore(&name);
            Store(*store, {1, QStringLiteral("Q1")});
            Store(*store, {2, QStringLiteral("Q2")});
            PackingBench::Context context = BenchContext(*store, client, QStringLiteral("A"));
            context.check_items = false;
            PackingBench bench(context);
            QCOMPARE(bench.Scan(QStringLiteral("Q1")).kind, Kind::kReady);
            QCOMPARE(bench.Scan(QStringLiteral("Q2")).kind, Kind::kReady);
        }
        auto store = stores_.Open(name);
        QCOMPARE(ShipmentQueue::WaitingCount(*store), 2);
        const QueuePass pass = ShipmentQueue::Ship(ShipContext(*store, client));
        QCOMPARE(pass.shipped, 1);
        QCOMPARE(pass.refused, 1);
        QCOMPARE(Shipments(sim), 2);
        QCOMPARE(ShipmentQueue::Ship(ShipContext(*store, client)).sent, 0);
        QCOMPARE(Shipments(sim), 2);

        // Seen the next day: the refusal is still listed, the shipped parcel of yesterday is not.
        client.clock.AdvanceSeconds(24 * 3600);
        QList<QueuedParcel> listed = ShipmentQueue::Listed(*store, QStringLiteral("A"), client.clock.Now());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].order_number, OrderNumber(2));
        QCOMPARE(listed[0].state, QueuedParcel::State::kRefused);
        QVERIFY(!listed[0].reason.isEmpty());
        QVERIFY(ShipmentQueue::MarkSeen(*store, listed[0].id));
        QVERIFY(ShipmentQueue::Listed(*store, QStringLiteral("A"), client.clock.Now()).isEmpty());
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return RunOnBothStores<PackingTest>(argc, argv);
}

#include "test_packing.moc"
