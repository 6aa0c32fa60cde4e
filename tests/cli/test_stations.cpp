// Several packing stations on one shared order store: each station is its own program (the command line),
// with its own run directory, on one private MariaDB server and the simulated platform. Downloads and
// prints run at the same time, a station is killed mid-write, and a shop moves its file over; each ends
// with the shared store checked.
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "config/ServerProfiles.h"
#include "store/OrderStore.h"
#include "support/AccountServerFixture.h"
#include "support/PlatformSim.h"
#include "support/PrintServer.h"

using namespace oa;

namespace {

const QString kUser = QStringLiteral("demo_seller");
constexpr int kOrders = 400;

// The demo seller (as the account server's demo data names it) with a busy day: every order waits to ship.
QJsonObject BusySeed() {
    QJsonArray orders;
    for (int i = 1; i <= kOrders; ++i) {
        const QJsonObject line{
            {QStringLiteral("id"), 700000 + i},
            {QStringLiteral("entryStatus"), QStringLiteral("waitsellersend")},
            {QStringLiteral("price"), 2500},
            {QStringLiteral("quantity"), 1 + i % 3},
            {QStringLiteral("productName"), QStringLiteral("A%1 连衣裙").arg(1200 + i % 7)}};
        orders.append(QJsonObject{
            {QStringLiteral("id"), 900000 + i},
            {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-2201234567")},
            {QStringLiteral("status"), QStringLiteral("waitsellersend")},
            {QStringLiteral("buyerMemberId"), QStringLiteral("buyer%1").arg(i)},
            {QStringLiteral("toFullName"), QStringLiteral("收件人%1").arg(i)},
            {QStringLiteral("toMobile"), QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'))},
            {QStringLiteral("toArea"), QStringLiteral("浙江省 杭州市 西湖区 文三路%1号").arg(i)},
            {QStringLiteral("paidMinutesAgo"), 3 * kOrders - i},
            {QStringLiteral("orderEntries"), QJsonArray{line}}});
    }
    const QJsonObject seller{{QStringLiteral("loginId"), QStringLiteral("demo_seller")},
                             {QStringLiteral("memberId"), QStringLiteral("b2b-2201234567")},
                             {QStringLiteral("uid"), QStringLiteral("2201234567")},
                             {QStringLiteral("aliId"), QStringLiteral("8801234567")},
                             {QStringLiteral("appKey"), QStringLiteral("1000000")},
                             {QStringLiteral("refreshToken"), QStringLiteral("demo-refresh-token")}};
    const QJsonObject app{{QStringLiteral("appKey"), QStringLiteral("1000000")},
                          {QStringLiteral("appSecret"), QStringLiteral("test123")}};
    return {{QStringLiteral("apps"), QJsonArray{app}},
            {QStringLiteral("sellers"), QJsonArray{seller}},
            {QStringLiteral("orders"), orders}};
}
const QString kShared = QStringLiteral("共享订单库");

struct Result {
    int code = -1;
    QString out;
    QString err;
};

}  // namespace

class StationsTest : public QObject {
    Q_OBJECT
    QTemporaryDir print_dir_;
    std::unique_ptr<PrintServer> printers_;
    std::unique_ptr<AccountServerFixture> server_;
    std::unique_ptr<PlatformSim> sim_;
    std::list<QTemporaryDir> stations_;

    // A station of its own: a run directory with the account profile, the shared store's profile on the
    // database given, the platform's addresses and the seller's password; its orders in that database
    // unless it stays local.
    QString NewStation(const QString& database, bool shared = true) {
        const QString root = stations_.emplace_back().path();
        if (!SeedRunDirectory(root, qEnvironmentVariable("OA_RUN_DIR"))) return {};
        const RunDirectory run_dir(root);
        server_->WriteProfile(run_dir.ServerIni());
        ServerProfile profile = server_->OrderStoreProfile(database);
        profile.name = kShared;
        ServerProfiles(run_dir.ServerIni()).Save(&profile);
        for (const auto& [key, value] : {std::pair{QStringLiteral("开放平台"), sim_->Base()},
                                         {QStringLiteral("交易网站"), sim_->Base()},
                                         {QStringLiteral("IP查询"), sim_->Base() + QStringLiteral("/ip")}})
            WriteIni(run_dir.GlobalSettingsIni(), QStringLiteral("服务地址"), key, value);
        WriteIni(run_dir.GlobalSettingsIni(), QStringLiteral("站点"), QStringLiteral("名称"),
                 QStringLiteral("站点%1").arg(stations_.size()));
        QFile password(QDir(root).filePath(QStringLiteral("password")));
        if (!password.open(QIODevice::WriteOnly)) return {};
        password.write("demo123\n");
        password.close();
        password.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (!server_->SetUpStore(database)) return {};
        if (shared && Cli(root, {QStringLiteral("store"), QStringLiteral("use"), kShared}).code != 0)
            return {};
        return root;
    }

    std::unique_ptr<QProcess> Start(const QString& root, const QStringList& arguments) {
        auto cli = std::make_unique<QProcess>();
        // These runs are stopped, killed and raced against a database taken away under them. The leak
        // checker's stop-the-world tracer now and then crashes as such a run exits, which replaces the
        // run's own exit code with its own failure; the same commands are leak-checked in test_cli.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        cli->setProcessEnvironment(environment);
        cli->start(
            qEnvironmentVariable("OA_CLI"),
            QStringList{QStringLiteral("--root"), root, QStringLiteral("--user"), kUser,
                        QStringLiteral("--password-file"), QDir(root).filePath(QStringLiteral("password"))} +
                arguments);
        return cli;
    }
    static Result Finish(QProcess& cli) {
        cli.waitForFinished(180000);
        return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
                QString::fromUtf8(cli.readAllStandardOutput()),
                QString::fromUtf8(cli.readAllStandardError())};
    }
    Result Cli(const QString& root, const QStringList& arguments) { return Finish(*Start(root, arguments)); }

    std::unique_ptr<OrderStore> Shared(const QString& database) {
        QString error;
        auto store = OrderStore::OpenShared(server_->OrderStoreProfile(database), &error);
        if (!store) qWarning("%s", qPrintable(error));
        return store;
    }
    static QStringList Column(OrderStore& store, const QString& sql) {
        QStringList values;
        RecordCursor cursor = store.Query(sql);
        while (cursor.Next()) values.append(cursor.ValueAt(0).toString());
        return values;
    }
    static QStringList OrderNumbers(OrderStore& store) {
        QStringList numbers = Column(store, QStringLiteral("SELECT 订单号 FROM 订单详表"));
        numbers.sort();
        return numbers;
    }

    // The orders one station alone stores: what every other run must end with.
    QStringList reference_;

    // A waybill print from the command line; each run numbers from a range of its own unless more gives a
    // start.
    int ranges_ = 0;
    QStringList PrintCommand(const QStringList& orders, const QStringList& more = {}) {
        QStringList start;
        if (!more.contains(QStringLiteral("--start")))
            start = {QStringLiteral("--start"), QStringLiteral("YT%1000000").arg(++ranges_ + 10)};
        return QStringList{QStringLiteral("print"),      QStringLiteral("waybills"),
                           QStringLiteral("--printer"),  QStringLiteral("OA-PDF"),
                           QStringLiteral("--template"), QStringLiteral("圆通速递"),
                           QStringLiteral("--orders"),   orders.join(QLatin1Char(','))} +
               start + more;
    }
    // The store a station works on: the shared database, or its own file.
    std::unique_ptr<OrderStore> StoreOf(const QString& root, const QString& database, bool shared) {
        return shared ? Shared(database) : OrderStore::Open(RunDirectory(root).UserDatabase(kUser), nullptr);
    }
    // Two processes working as two stations: two run directories on the shared database, or two runs of
    // one computer's own file. Each claim lasts lease seconds.
    QStringList TwoStations(const QString& database, bool shared, int lease) {
        QStringList roots = {NewStation(database, shared)};
        roots.append(shared ? NewStation(database) : roots.front());
        for (const QString& root : roots)
            WriteIni(RunDirectory(root).GlobalSettingsIni(), QStringLiteral("站点"),
                     QStringLiteral("认领租期秒"), QString::number(lease));
        return roots;
    }
    static int Count(OrderStore& store, const QString& sql) { return Column(store, sql).value(0).toInt(); }
    // Waiting orders not printed yet, oldest payment first.
    static QStringList Unprinted(OrderStore& store, int count) {
        return Column(store, QStringLiteral("SELECT 订单号 FROM 订单详表 WHERE 订单状态='waitsellersend' AND "
                                            "快递单打印状态='未打印' ORDER BY 付款时间 LIMIT %1")
                                 .arg(count));
    }
    // The order numbers of the shipment calls the platform received, one per call.
    QStringList ShipmentCalls() {
        QStringList orders;
        for (const QJsonValue& request :
             sim_->RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder"))) {
            orders.append(request[QStringLiteral("params")][QStringLiteral("orderId")].toString());
        }
        return orders;
    }

  private slots:
    void initTestCase() {
        printers_ = std::make_unique<PrintServer>(print_dir_.path());
        QVERIFY(printers_->Started());
        server_ = std::make_unique<AccountServerFixture>();
        // Every call waits a little, as the real platform does, so two stations' downloads overlap.
        sim_ = std::make_unique<PlatformSim>(
            BusySeed(), QStringList{QStringLiteral("--latency-ms"), QStringLiteral("15")});
        server_->Sql(QStringLiteral("UPDATE ravizadu_Appkey SET URL='%1/oauth'").arg(sim_->Base()));
        const QString alone = NewStation(QStringLiteral("oa_orders_alone"));
        QVERIFY(!alone.isEmpty());
        const Result result = Cli(alone, {QStringLiteral("download")});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        reference_ = OrderNumbers(*Shared(QStringLiteral("oa_orders_alone")));
        QVERIFY2(reference_.size() == kOrders,
                 qPrintable(QString::number(reference_.size()) + result.out + result.err));
    }
    void cleanupTestCase() {
        sim_.reset();
        server_.reset();
        printers_.reset();
    }

    void concurrentDownloadsStoreEveryOrderOnce() {
        const QString first = NewStation(QStringLiteral("oa_orders_together"));
        const QString second = NewStation(QStringLiteral("oa_orders_together"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        auto a = Start(first, {QStringLiteral("download")});
        auto b = Start(second, {QStringLiteral("download")});
        const Result ra = Finish(*a);
        const Result rb = Finish(*b);
        QVERIFY2(ra.code == 0, qPrintable(ra.err));
        QVERIFY2(rb.code == 0, qPrintable(rb.err));
        auto store = Shared(QStringLiteral("oa_orders_together"));
        QCOMPARE(OrderNumbers(*store), reference_);
        // The keyword index followed both stations' writes.
        const QString buyer =
            Column(*store, QStringLiteral("SELECT 买家会员名 FROM 订单详表 ORDER BY ID LIMIT 1")).value(0);
        QVariantList values;
        const QString condition = store->KeywordCondition(buyer.left(2), &values);
        RecordCursor through_index =
            store->Query(QStringLiteral("SELECT COUNT(*) FROM 订单详表 WHERE ") + condition, values);
        RecordCursor scanned = store->Query(
            QStringLiteral("SELECT COUNT(*) FROM 订单详表 WHERE 买家会员名 LIKE ? OR 收货人信息 LIKE ? OR "
                           "宝贝名称 LIKE ? "
                           "OR 买家留言 LIKE ? OR 卖家备注 LIKE ?"),
            QVariantList(5, QVariant(QStringLiteral("%") + buyer.left(2) + QStringLiteral("%"))));
        QVERIFY(through_index.Next() && scanned.Next());
        QVERIFY(through_index.ValueAt(0).toInt() > 0);
        QVERIFY(through_index.ValueAt(0).toInt() >= scanned.ValueAt(0).toInt());
    }

    void killedMidDownloadLeavesTheStoreWhole() {
        const QString station = NewStation(QStringLiteral("oa_orders_killed"));
        QVERIFY(!station.isEmpty());
        auto store = Shared(QStringLiteral("oa_orders_killed"));
        auto cli = Start(station, {QStringLiteral("download")});
        // Killed once the first pages are in, while the next are being written.
        QTRY_VERIFY_WITH_TIMEOUT(OrderNumbers(*store).size() >= 40, 60000);
        ::kill(static_cast<pid_t>(cli->processId()), SIGKILL);
        cli->waitForFinished(10000);
        const QStringList partial = OrderNumbers(*store);
        QVERIFY(partial.size() < reference_.size());
        // Whole orders only: each stored order is one the platform has, once, with its receiver.
        QCOMPARE(QSet<QString>(partial.begin(), partial.end()).size(), partial.size());
        for (const QString& number : partial) QVERIFY(reference_.contains(number));
        QCOMPARE(
            Column(*store, QStringLiteral("SELECT COUNT(*) FROM 订单详表 WHERE 收货人信息 = ''")).value(0),
            QStringLiteral("0"));
        // The next run completes the store.
        const Result again = Cli(station, {QStringLiteral("download")});
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QCOMPARE(OrderNumbers(*store), reference_);
    }

    void overlappingPrintsPrintEachOrderOnce() {
        const QString first = NewStation(QStringLiteral("oa_orders_alone"));
        const QString second = NewStation(QStringLiteral("oa_orders_alone"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        auto store = Shared(QStringLiteral("oa_orders_alone"));
        const QStringList waiting = Column(
            *store,
            QStringLiteral(
                "SELECT 订单号 FROM 订单详表 WHERE 订单状态='waitsellersend' AND 快递单打印状态='未打印' "
                "ORDER BY 付款时间 DESC LIMIT 9"));
        QCOMPARE(waiting.size(), 9);
        const auto print = [this](const QString& root, const QStringList& orders) {
            return Start(root, PrintCommand(orders));
        };
        auto a = print(first, waiting.mid(0, 6));
        auto b = print(second, waiting.mid(3, 6));
        const Result ra = Finish(*a);
        const Result rb = Finish(*b);
        QVERIFY2(ra.code == 0 || ra.code == 1, qPrintable(ra.err));
        QVERIFY2(rb.code == 0 || rb.code == 1, qPrintable(rb.err));
        QStringList printed;
        for (const QString& line : QString(ra.out + rb.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            printed.append(line.section(QLatin1Char('\t'), 0, 0));
        printed.sort();
        QStringList expected = waiting;
        expected.sort();
        // Every order printed, none twice; the overlap went to one station, the other said so.
        QCOMPARE(printed, expected);
        QStringList skipped;
        for (const QString& line : QString(ra.err + rb.err).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("已跳过"))) skipped.append(line);
        for (const QString& number : waiting.mid(3, 3))
            QVERIFY2(skipped.join(QLatin1Char('\n')).contains(number),
                     qPrintable(skipped.join(QLatin1Char('\n'))));
        for (const QString& number : waiting) {
            RecordCursor row =
                store->Query(QStringLiteral("SELECT 快递单打印状态 FROM 订单详表 WHERE 订单号=?"), {number});
            QVERIFY(row.Next());
            QVERIFY(row.ValueAt(0).toString().startsWith(QStringLiteral("已打印")));
        }
        // Delivery notes and the picking list come from each station's own print lists, while the other
        // station prints too.
        auto notes = Start(
            second, {QStringLiteral("print"), QStringLiteral("notes"), QStringLiteral("--printer"),
                     QStringLiteral("OA-PDF"), QStringLiteral("--orders"), waiting.join(QLatin1Char(','))});
        auto picking = Start(
            first, {QStringLiteral("print"), QStringLiteral("picking"), QStringLiteral("--printer"),
                    QStringLiteral("OA-PDF"), QStringLiteral("--orders"), waiting.join(QLatin1Char(','))});
        const Result rn = Finish(*notes);
        const Result rp = Finish(*picking);
        QVERIFY2(rn.code == 0, qPrintable(rn.err));
        QVERIFY2(rp.code == 0, qPrintable(rp.err));
        QCOMPARE(rn.out.count(QStringLiteral("已打印")), waiting.size());
    }

    void aShopMovesItsFileToTheSharedStoreAndBack() {
        const QString local = NewStation(QStringLiteral("oa_orders_moved"), false);
        QVERIFY(!local.isEmpty());
        Result result = Cli(local, {QStringLiteral("download")});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        const QString file = RunDirectory(local).UserDatabase(kUser);
        auto source = OrderStore::Open(file, nullptr);
        const QStringList before = OrderNumbers(*source);
        QCOMPARE(before, reference_);
        result = Cli(local,
                     {QStringLiteral("store"), QStringLiteral("copy"), QStringLiteral("to-shared"), kShared});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(QStringLiteral("copied\t%1").arg(before.size())),
                 qPrintable(result.out));
        QCOMPARE(OrderNumbers(*Shared(QStringLiteral("oa_orders_moved"))), before);
        QCOMPARE(OrderNumbers(*source), before);  // nothing taken from the source
        // Run again, nothing is doubled.
        result = Cli(local,
                     {QStringLiteral("store"), QStringLiteral("copy"), QStringLiteral("to-shared"), kShared});
        QVERIFY2(result.out.contains(QStringLiteral("copied\t0")) &&
                     result.out.contains(QStringLiteral("kept\t%1").arg(before.size())),
                 qPrintable(result.out));
        // And back into a station that has no file yet.
        const QString back = NewStation(QStringLiteral("oa_orders_moved"), false);
        result =
            Cli(back, {QStringLiteral("store"), QStringLiteral("copy"), QStringLiteral("to-local"), kShared});
        QVERIFY2(result.code == 0, qPrintable(result.err));
        QCOMPARE(OrderNumbers(*OrderStore::Open(RunDirectory(back).UserDatabase(kUser), nullptr)), before);
        // A profile that is not there is refused before anything is written.
        QCOMPARE(
            Cli(back, {QStringLiteral("store"), QStringLiteral("use"), QStringLiteral("无此服务器")}).code,
            2);
        QVERIFY(Cli(back, {QStringLiteral("store"), QStringLiteral("show")})
                    .out.startsWith(QStringLiteral("local")));
    }

    // A station killed while its print claim stands: its orders are not "printed", another station is told
    // who holds them while the lease runs, and prints them once it has passed.
    void aKilledStationsClaimLapses() {
        const QString killed = NewStation(QStringLiteral("oa_orders_alone"));
        const QString other = NewStation(QStringLiteral("oa_orders_alone"));
        QVERIFY(!killed.isEmpty() && !other.isEmpty());
        for (const QString& root : {killed, other})
            WriteIni(RunDirectory(root).GlobalSettingsIni(), QStringLiteral("站点"),
                     QStringLiteral("认领租期秒"), QStringLiteral("8"));
        auto store = Shared(QStringLiteral("oa_orders_alone"));
        const QStringList orders = Unprinted(*store, 120);
        QCOMPARE(orders.size(), 120);
        auto cli = Start(killed, PrintCommand(orders));
        QTRY_VERIFY_WITH_TIMEOUT(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单认领")) > 0, 60000);
        ::kill(static_cast<pid_t>(cli->processId()), SIGKILL);
        cli->waitForFinished(10000);
        const QString in =
            QStringLiteral(" WHERE 订单号 IN ('") + orders.join(QStringLiteral("','")) + QStringLiteral("')");
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单详表") + in +
                                   QStringLiteral(" AND 快递单打印状态 <> '未打印'")),
                 0);
        const Result early = Cli(other, PrintCommand(orders.mid(0, 3)));
        QCOMPARE(early.code, 1);
        QVERIFY2(
            early.err.contains(QStringLiteral("正在由 站点")) && early.err.contains(QStringLiteral("已跳过")),
            qPrintable(early.err));
        QTest::qWait(8500);
        const Result late = Cli(other, PrintCommand(orders));
        QVERIFY2(late.code == 0, qPrintable(late.err));
        QCOMPARE(late.out.count(QLatin1Char('\n')), orders.size());
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单详表") + in +
                                   QStringLiteral(" AND 快递单打印状态 LIKE '已打印%'")),
                 orders.size());
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单认领")), 0);
    }

    // Two stations typing the same start number at once never put one number on two parcels: one prints,
    // the other is refused with the order that has the number. Orders asked for in opposite orders by two
    // stations end printed once, both runs finishing.
    void numbersAndOppositeClaimsStayUnique() {
        const QString first = NewStation(QStringLiteral("oa_orders_alone"));
        const QString second = NewStation(QStringLiteral("oa_orders_alone"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        auto store = Shared(QStringLiteral("oa_orders_alone"));
        const QStringList orders = Unprinted(*store, 40);
        QCOMPARE(orders.size(), 40);
        const QStringList start = {QStringLiteral("--start"), QStringLiteral("YT7000000001")};
        auto a = Start(first, PrintCommand(orders.mid(0, 20), start));
        auto b = Start(second, PrintCommand(orders.mid(20, 20), start));
        const Result ra = Finish(*a);
        const Result rb = Finish(*b);
        QVERIFY2((ra.code == 0) != (rb.code == 0), qPrintable(ra.err + rb.err));
        QVERIFY2(QString(ra.err + rb.err).contains(QStringLiteral("已经用于订单")),
                 qPrintable(ra.err + rb.err));
        QCOMPARE(Count(*store,
                       QStringLiteral("SELECT COUNT(*) FROM (SELECT 运单号 FROM 订单详表 WHERE 运单号 <> '' "
                                      "GROUP BY 运单号 HAVING COUNT(*) > 1) d")),
                 0);
        // The orders not printed yet, one station forwards and the other backwards.
        const QStringList rest = ra.code == 0 ? orders.mid(20, 20) : orders.mid(0, 20);
        QStringList backwards = rest;
        std::reverse(backwards.begin(), backwards.end());
        auto c = Start(first, PrintCommand(rest));
        auto d = Start(second, PrintCommand(backwards));
        const Result rc = Finish(*c);
        const Result rd = Finish(*d);
        QVERIFY2(rc.code == 0 || rc.code == 1, qPrintable(rc.err));
        QVERIFY2(rd.code == 0 || rd.code == 1, qPrintable(rd.err));
        QVERIFY2(!QString(rc.err + rd.err).contains(QStringLiteral("Deadlock")), qPrintable(rc.err + rd.err));
        QCOMPARE(rc.out.count(QLatin1Char('\n')) + rd.out.count(QLatin1Char('\n')), 20);
    }

    // The database killed and started again while a large print goes out and is written down: the
    // write-back waits for it, and every order keeps its number. Down longer than the wait, nothing is
    // marked printed without its number, and the next start of the station finishes the write-back.
    void theWriteBackWaitsForTheDatabase_data() {
        QTest::addColumn<int>("wait_seconds");
        QTest::addColumn<int>("down_ms");
        QTest::newRow("within the wait") << 60 << 3000;
        QTest::newRow("longer than the wait") << 1 << 6000;
    }
    void theWriteBackWaitsForTheDatabase() {
        QFETCH(int, wait_seconds);
        QFETCH(int, down_ms);
        const QString station = NewStation(QStringLiteral("oa_orders_alone"));
        QVERIFY(!station.isEmpty());
        WriteIni(RunDirectory(station).GlobalSettingsIni(), QStringLiteral("站点"),
                 QStringLiteral("数据库等待秒"), QString::number(wait_seconds));
        auto store = Shared(QStringLiteral("oa_orders_alone"));
        const QStringList orders = Unprinted(*store, 100);
        QCOMPARE(orders.size(), 100);
        const QString prefix = QStringLiteral("ZT8%1").arg(wait_seconds, 3, 10, QLatin1Char('0'));
        auto cli = Start(
            station, PrintCommand(orders, {QStringLiteral("--start"), prefix + QStringLiteral("000001")}));
        // Killed once the job's write-back is recorded, as the job goes to the print system.
        QElapsedTimer waited;
        waited.start();
        while (Count(*store, QStringLiteral("SELECT COUNT(*) FROM 打印写回")) == 0 &&
               waited.elapsed() < 120000)
            QTest::qWait(2);
        server_->Kill();
        QTest::qWait(down_ms);
        server_->Start();
        const Result result = Finish(*cli);
        store = Shared(QStringLiteral("oa_orders_alone"));
        const QString with_number = QStringLiteral(
                                        "SELECT COUNT(*) FROM 订单详表 WHERE 运单号 LIKE '%1%' AND "
                                        "快递单打印状态 LIKE '已打印%'")
                                        .arg(prefix);
        const QString printed_without = QStringLiteral(
            "SELECT COUNT(*) FROM 订单详表 WHERE 快递单打印状态 LIKE '已打印%' AND 运单号 = ''");
        QCOMPARE(Count(*store, printed_without), 0);
        // Killed as the record was taken, before its answer came back, the job never goes out: nothing may
        // be marked for it, not even once the station starts again.
        const bool never_sent = result.err.contains(QStringLiteral("订单都没有改动"));
        if (result.code != 0) {
            QVERIFY2(never_sent || result.err.contains(QStringLiteral("补记")), qPrintable(result.err));
            QCOMPARE(Count(*store, with_number), 0);
            // The station starts again: the job's orders are written down, numbers and all.
            QCOMPARE(Cli(station, {QStringLiteral("status")}).code, 0);
        }
        QCOMPARE(Count(*store, with_number), never_sent ? 0 : orders.size());
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 打印写回")), 0);
        if (wait_seconds > 10) QVERIFY2(result.code == 0, qPrintable(result.err));
    }

    // Stops the process (SIGSTOP, as a laptop put to sleep). On a computer's own file it is stopped where it
    // holds no write lock: a frozen writer holds every other run's writes until it wakes, which the shared
    // server's row locks do not.
    static void Freeze(QProcess& process, bool shared, const QString& file) {
        const auto pid = static_cast<pid_t>(process.processId());
        if (shared) {
            ::kill(pid, SIGSTOP);
            return;
        }
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        probe.setDatabaseName(file);
        probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(probe.open());
        for (int tries = 0; tries < 500; ++tries) {
            ::kill(pid, SIGSTOP);
            QSqlQuery write(probe);
            if (write.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                write.exec(QStringLiteral("ROLLBACK"));
                break;
            }
            ::kill(pid, SIGCONT);
            QTest::qWait(2);
        }
        probe.close();
        probe = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    }

    // A station stopped past its lease while it prints (SIGSTOP, as a laptop put to sleep): another station
    // takes its orders over, and when it wakes it prints none of them. One job reaches the print system,
    // every order is printed once with one number.
    void aStationWokenPastItsLeasePrintsNothingTwice_data() {
        QTest::addColumn<bool>("shared");
        QTest::newRow("shared store") << true;
        QTest::newRow("own file") << false;
    }
    void aStationWokenPastItsLeasePrintsNothingTwice() {
        QFETCH(bool, shared);
        const QString database = QStringLiteral("oa_orders_woken_print");
        const QStringList roots = TwoStations(database, shared, 4);
        QVERIFY(!roots.front().isEmpty() && !roots.back().isEmpty());
        if (!shared) QCOMPARE(Cli(roots.front(), {QStringLiteral("download")}).code, 0);
        auto store = StoreOf(roots.front(), database, shared);
        if (shared && OrderNumbers(*store).isEmpty())
            QCOMPARE(Cli(roots.front(), {QStringLiteral("download")}).code, 0);
        const QStringList orders = Unprinted(*store, 120);
        QCOMPARE(orders.size(), 120);
        const qsizetype jobs = printers_->Jobs().size();
        auto sleeper = Start(roots.front(), PrintCommand(orders));
        QTRY_VERIFY_WITH_TIMEOUT(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单认领")) > 0, 60000);
        Freeze(*sleeper, shared, RunDirectory(roots.front()).UserDatabase(kUser));
        QTest::qWait(5500);
        const Result awake = Cli(roots.back(), PrintCommand(orders));
        ::kill(static_cast<pid_t>(sleeper->processId()), SIGCONT);
        const Result woken = Finish(*sleeper);
        QVERIFY2(awake.code == 0 || awake.code == 1, qPrintable(awake.err));
        // Whoever printed an order named it once on its output; the woken one names what it lost: taken over
        // (woken with its layout made) or printed by the other meanwhile (woken before its check of them).
        QCOMPARE(awake.out.count(QLatin1Char('\n')) + woken.out.count(QLatin1Char('\n')), orders.size());
        if (awake.out.count(QLatin1Char('\n')) > 0) {
            QVERIFY2(woken.code != 0 && (woken.err.contains(QStringLiteral("接手")) ||
                                         woken.err.contains(QStringLiteral("另一台电脑刚刚打印过"))),
                     qPrintable(woken.err));
        }
        QTRY_COMPARE_WITH_TIMEOUT(printers_->Jobs().size(), jobs + 1, 30000);
        QTest::qWait(2000);
        QCOMPARE(printers_->Jobs().size(), jobs + 1);
        const QString in =
            QStringLiteral(" WHERE 订单号 IN ('") + orders.join(QStringLiteral("','")) + QStringLiteral("')");
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单详表") + in +
                                   QStringLiteral(" AND 快递单打印状态 LIKE '已打印%' AND 运单号 <> ''")),
                 orders.size());
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单认领")), 0);
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 打印写回")), 0);
    }

    // The same for shipping: a station stopped after a few of its calls sends none of the orders another
    // station took over once it wakes. The platform gets exactly one call per order.
    void aStationWokenPastItsLeaseSendsNoCallTwice_data() {
        QTest::addColumn<bool>("shared");
        QTest::newRow("shared store") << true;
        QTest::newRow("own file") << false;
    }
    void aStationWokenPastItsLeaseSendsNoCallTwice() {
        QFETCH(bool, shared);
        const QStringList roots = TwoStations(QStringLiteral("oa_orders_woken_ship"), shared, 4);
        QVERIFY(!roots.front().isEmpty() && !roots.back().isEmpty());
        // One call at a time, so the stop lands while a call is out (between an answer and the next call a
        // stopped station could still hold a journalled request the network layer has not written yet).
        for (const QString& root : roots)
            WriteIni(RunDirectory(root).GlobalSettingsIni(), QStringLiteral("批量发货"),
                     QStringLiteral("并发"), QStringLiteral("1"));
        // Orders of their own that arrive now, so the other tests' orders are left to them.
        sim_->Control("GET", QStringLiteral("/__sim/arrive?count=60"));
        QCOMPARE(Cli(roots.front(), {QStringLiteral("download")}).code, 0);
        auto store = StoreOf(roots.front(), QStringLiteral("oa_orders_woken_ship"), shared);
        const QStringList waiting =
            Column(*store, QStringLiteral("SELECT 订单号 FROM 订单详表 WHERE 订单状态='waitsellersend' "
                                          "ORDER BY 付款时间 DESC LIMIT 60"));
        QCOMPARE(waiting.size(), 60);
        QList<QVariantList> numbered;
        for (const QString& number : waiting)
            numbered.append(QVariantList{QString(QStringLiteral("YT") + number), number});
        QVERIFY(store->ExecuteEach(
            QStringLiteral("UPDATE 订单详表 SET 物流公司='圆通速递', 运单号=? WHERE 订单号=?"), numbered));
        sim_->ClearRequests();
        sim_->Fault(QStringLiteral("latency"), 60, 250);
        // The waiting tab: these are its only orders with a carrier.
        auto sleeper = Start(roots.front(), {QStringLiteral("ship")});
        QTRY_VERIFY_WITH_TIMEOUT(ShipmentCalls().size() >= 8, 60000);
        QTest::qWait(120);  // half a call: the next call is at the platform
        Freeze(*sleeper, shared, RunDirectory(roots.front()).UserDatabase(kUser));
        QTest::qWait(5500);
        const Result awake = Cli(roots.back(), {QStringLiteral("ship")});
        ::kill(static_cast<pid_t>(sleeper->processId()), SIGCONT);
        const Result woken = Finish(*sleeper);
        QVERIFY2(awake.code == 0 || awake.code == 1, qPrintable(awake.err));
        QVERIFY2(woken.code != 0 && woken.err.contains(QStringLiteral("接手")), qPrintable(woken.err));
        const QStringList calls = ShipmentCalls();
        QCOMPARE(QSet<QString>(calls.begin(), calls.end()).size(), calls.size());
        QCOMPARE(calls.size(), waiting.size());
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单详表 WHERE 订单号 IN ('") +
                                   waiting.join(QStringLiteral("','")) +
                                   QStringLiteral("') AND 订单状态='waitsellersend'")),
                 0);
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单认领")), 0);
    }

    // Three stations shipping the same 300 orders at once: one call per order, each order shipped once.
    void threeStationsShipEachOrderOnce() {
        QStringList roots;
        for (int i = 0; i < 3; ++i) roots.append(NewStation(QStringLiteral("oa_orders_ship")));
        for (const QString& root : roots) QVERIFY(!root.isEmpty());
        QCOMPARE(Cli(roots[0], {QStringLiteral("download")}).code, 0);
        server_->Sql(
            QStringLiteral("UPDATE oa_orders_ship.订单详表 SET 物流公司='圆通速递', 运单号=CONCAT('YT', "
                           "订单号) ORDER BY 付款时间 LIMIT 300"));
        sim_->ClearRequests();
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const QString& root : roots) runs.push_back(Start(root, {QStringLiteral("ship")}));
        for (auto& run : runs) {
            const Result result = Finish(*run);
            QVERIFY2(result.code == 0 || result.code == 1, qPrintable(result.err));
        }
        const QStringList calls = ShipmentCalls();
        QCOMPARE(calls.size(), 300);
        QCOMPARE(QSet<QString>(calls.begin(), calls.end()).size(), 300);
        auto store = Shared(QStringLiteral("oa_orders_ship"));
        QCOMPARE(
            Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单详表 WHERE 订单状态='waitbuyerreceive'")),
            300);
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单认领")), 0);
    }

    // A station killed while its shipment calls are out: the next run looks the orders in flight up and
    // sends none the platform already took.
    void aKilledShipmentIsLookedUpNotSentAgain() {
        const QString station = NewStation(QStringLiteral("oa_orders_ship"));
        QVERIFY(!station.isEmpty());
        server_->Sql(
            QStringLiteral("UPDATE oa_orders_ship.订单详表 SET 物流公司='圆通速递', 运单号=CONCAT('YT', "
                           "订单号) WHERE 订单状态='waitsellersend'"));
        auto store = Shared(QStringLiteral("oa_orders_ship"));
        const int waiting =
            Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单详表 WHERE 订单状态='waitsellersend'"));
        QCOMPARE(waiting, kOrders - 300);
        sim_->ClearRequests();
        auto cli = Start(station, {QStringLiteral("ship")});
        QTRY_VERIFY_WITH_TIMEOUT(
            Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单认领 WHERE 发送中=1")) > 0 &&
                Count(*store,
                      QStringLiteral("SELECT COUNT(*) FROM 订单详表 WHERE 订单状态='waitsellersend'")) <
                    waiting - 5,
            60000);
        ::kill(static_cast<pid_t>(cli->processId()), SIGKILL);
        cli->waitForFinished(10000);
        QVERIFY(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单认领 WHERE 发送中=1")) > 0);
        const Result again = Cli(station, {QStringLiteral("ship")});
        QVERIFY2(again.code == 0 || again.code == 1, qPrintable(again.err));
        const QStringList calls = ShipmentCalls();
        QCOMPARE(QSet<QString>(calls.begin(), calls.end()).size(), calls.size());
        QCOMPARE(calls.size(), waiting);
        QCOMPARE(
            Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单详表 WHERE 订单状态='waitsellersend'")),
            0);
        QCOMPARE(Count(*store, QStringLiteral("SELECT COUNT(*) FROM 订单认领")), 0);
    }
};

QTEST_GUILESS_MAIN(StationsTest)
#include "test_stations.moc"
