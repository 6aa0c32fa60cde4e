// Several packing stations on one shared order store: each station is its own program (the command line),
// with its own run directory, on one private MariaDB server and the simulated platform. Downloads and
// prints run at the same time, a station is killed mid-write, and a shop moves its file over; each ends
// with the shared store checked.
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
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
        QFile password(QDir(root).filePath(QStringLiteral("password")));
        if (!password.open(QIODevice::WriteOnly)) return {};
        password.write("demo123\n");
        password.close();
        password.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        server_->Sql(
            QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_bin")
                .arg(database));
        if (shared && Cli(root, {QStringLiteral("store"), QStringLiteral("use"), kShared}).code != 0)
            return {};
        return root;
    }

    std::unique_ptr<QProcess> Start(const QString& root, const QStringList& arguments) {
        auto cli = std::make_unique<QProcess>();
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
            return Start(root,
                         {QStringLiteral("print"), QStringLiteral("waybills"), QStringLiteral("--printer"),
                          QStringLiteral("OA-PDF"), QStringLiteral("--template"), QStringLiteral("圆通速递"),
                          QStringLiteral("--orders"), orders.join(QLatin1Char(','))});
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
        QCOMPARE(QString(ra.err + rb.err).count(QStringLiteral("已跳过")), 3);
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
};

QTEST_GUILESS_MAIN(StationsTest)
#include "test_stations.moc"
