// The packing bench window as a packer meets it: a scanner types each code a few milliseconds per key and
// Enter into the scan box; the parcel shows, wrong scans turn the banner red, checked parcels ship in the
// background, and a queue left by a closed window goes out once after the next start.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "common/DateTimeText.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "gui/packing/PackingShipper.h"
#include "gui/packing/PackingStationWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/PaletteColours.h"
#include "store/OrderStore.h"
#include "support/PlatformSim.h"
#include "support/SeedOrders.h"

using namespace oa;
using Kind = PackingVerdict::Kind;

namespace {

// A scanner: the code's keys a few milliseconds apart, then Enter.
void Scan(QWidget* box, const QString& code) {
    // The last argument of keyClicks is a delay in milliseconds taken before each key, so a
    // six-character code arrives over about 18 ms rather than all at once.
    QTest::keyClicks(box, code, Qt::NoModifier, 3);
    // The checks after each Scan read LastVerdict straight away, so they depend on the window
    // handling the code when Return is delivered, inside this call.
    QTest::keyClick(box, Qt::Key_Return);
}

// A throwaway run directory, a session logged in as one seller against the simulator, and that
// seller's order store. dir is declared first, so it is built before the others and destroyed
// after them: the store is closed before its folder goes.
struct Bench {
    QTemporaryDir dir;
    AppSession session;
    std::unique_ptr<OrderStore> store;

    explicit Bench(const PlatformSim& sim) {
        // Copies the run directory named by OA_RUN_DIR into the temporary folder, so the ini files
        // and database templates used below exist there.
        SeedRunDirectory(dir.path(), qEnvironmentVariable("OA_RUN_DIR"));
        session.run_dir = RunDirectory(dir.path());
        // Platform calls go to the simulator, which is what lets Shipments() count them.
        session.endpoints.gateway = sim.Base();
        session.user.user_name = QStringLiteral("seller1");
        session.user.user_folder = session.run_dir.UserFolder(session.user.user_name);
        session.user.app_key = QStringLiteral("1000000");
        session.user.app_secret = QStringLiteral("test123");
        session.user.member_id = QStringLiteral("b2b-111");
        session.user.refresh_token = QStringLiteral("rt-seller1");
        session.user.access_token = QStringLiteral("at-seller1");
        QDir().mkpath(session.user.user_folder);
        // Stamps the access-token time 60 seconds before the session clock's now, in the text form
        // that ChineseDateTimeText produces.
        WriteIni(session.run_dir.AccountsIni(), session.user.user_name, QStringLiteral("Accesstoken时间"),
                 ChineseDateTimeText(session.clock->Now().addSecs(-60)));
        // The carrier entry matches the carrier that Order() writes on every row.
        WriteIni(session.run_dir.CarrierIni(), QStringLiteral("中通快递"), QStringLiteral("id"),
                 QStringLiteral("3"));
        WriteIni(session.run_dir.GlobalSettingsIni(), QStringLiteral("站点"), QStringLiteral("名称"),
                 QStringLiteral("打包台1"));
        QString error;
        // The database path is the seller's own database in the run directory, opened after the
        // user folder exists.
        store = OrderStore::Open(session.run_dir.UserDatabase(session.user.user_name), &error);
    }

    // names, quantities and codes are parallel " + "-joined lists, one entry per parcel line. "2 +
    // 1" gives the first name a quantity of 2 and the second a quantity of 1. An empty codes
    // string leaves a line without a product code, as with orders 2 and 3, which are checked with
    // Space below.
    void Order(int i, const QString& waybill, const QString& names, const QString& quantities,
               const QString& codes, const QString& status = QStringLiteral("waitsellersend")) {
        // QVERIFY returns from Order itself on failure, not from the calling test; the failure is
        // still recorded and the test goes on.
        QVERIFY(
            store->Append(QStringLiteral("订单详表"),
                          {{QStringLiteral("订单号"), OrderNumber(i)},
                           {QStringLiteral("订单状态"), status},
                           {QStringLiteral("子订单号"), QString::number(900000 + i)},
                           {QStringLiteral("宝贝名称"), names},
                           {QStringLiteral("子数量"), quantities},
                           {QStringLiteral("二级货号"), codes},
                           {QStringLiteral("收货人姓名"), QStringLiteral("李四")},
                           {QStringLiteral("收货人手机"), QStringLiteral("13800000000")},
                           {QStringLiteral("收货人地址"), QStringLiteral("广东省 广州市 天河区 体育西路2号")},
                           {QStringLiteral("买家留言"), QStringLiteral("周五前送到")},
                           {QStringLiteral("卖家备注"), QStringLiteral("加送袜子")},
                           {QStringLiteral("物流公司"), QStringLiteral("中通快递")},
                           {QStringLiteral("运单号"), waybill},
                           {QStringLiteral("买家会员名"), QStringLiteral("buyer%1").arg(i)}}));
    }
};

// Counts every logistics-order request the simulator has recorded since it started, so callers
// compare against running totals.
int Shipments(PlatformSim& sim) {
    return static_cast<int>(
        sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder")).size());
}

// Saves a PNG of the window only when OA_SCREENSHOT_DIR is set; otherwise it does nothing.
void Shot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("OA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace

class PackingStationTest : public QObject {
    Q_OBJECT

  private slots:
    void scansCheckAndShipInTheBackground() {
        // Order 4 is seeded with an extra status argument that its local row, added below with the
        // default status, does not carry; the refund verdict later depends on what the simulator
        // holds.
        PlatformSim sim(PlatformSim::Seed(
            QJsonArray{SeedOrder(1), SeedOrder(2), SeedOrder(3),
                       SeedOrder(4, QStringLiteral("waitsellersend"), QStringLiteral("waitselleragree"))}));
        Bench bench(sim);
        bench.Order(1, QStringLiteral("ZT1001"), QStringLiteral("连衣裙 + 帽子"), QStringLiteral("2 + 1"),
                    QStringLiteral("QZ-01 + MZ-02"));
        // Orders 2 and 3 share waybill ZT2002, so one scan of that label brings up both orders.
        bench.Order(2, QStringLiteral("ZT2002"), QStringLiteral("围巾"), QStringLiteral("1"), QString());
        bench.Order(3, QStringLiteral("ZT2002"), QStringLiteral("手套 + 袜子"), QStringLiteral("1 + 2"),
                    QString());
        bench.Order(4, QStringLiteral("ZT4004"), QStringLiteral("帽子"), QStringLiteral("1"),
                    QStringLiteral("MZ-02"));
        // The shipper reaches the store through a lambda, so it reads bench.store at the moment of
        // each call.
        PackingShipper shipper(bench.session, [&bench] { return bench.store.get(); });
        PackingStationWindow window(bench.session, *bench.store, shipper);
        window.show();
        window.activateWindow();
        // Focus checks only mean something once the window is the active one.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* box = window.findChild<QLineEdit*>(QStringLiteral("扫描框"));
        auto* banner = window.findChild<QLabel*>(QStringLiteral("提示条"));
        auto* lines = window.findChild<QTableWidget*>(QStringLiteral("商品列表"));
        auto* today = window.findChild<QTableWidget*>(QStringLiteral("今日包裹"));
        QTRY_VERIFY(box->hasFocus());
        // The bench's two sounds come from the sound library, loaded with the window.
        int sounds = 0;
        // inherits() gives a bool, which adds as 0 or 1. Only direct children of the window are
        // counted.
        for (const QObject* child : window.children()) sounds += child->inherits("QSoundEffect");
        QCOMPARE(sounds, 2);

        // A good parcel of two lines, checked by product codes; a wrong code on the way is caught.
        Scan(box, QStringLiteral("ZT1001"));
        QCOMPARE(window.LastVerdict().kind, Kind::kShown);
        QCOMPARE(lines->rowCount(), 2);
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("收货人"))
                    ->text()
                    .contains(QStringLiteral("体育西路2号")));
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("留言备注"))
                    ->text()
                    .contains(QStringLiteral("加送袜子")));
        // The first QZ-01 counts 1 of the 2 dresses; the wrong code comes between the two good
        // scans.
        Scan(box, QStringLiteral("QZ-01"));
        Scan(box, QStringLiteral("XX-99"));
        QCOMPARE(window.LastVerdict().kind, Kind::kWrongItem);
        QVERIFY(banner->styleSheet().contains(QStringLiteral("#c62828")));
        // The second QZ-01 reaches the line's quantity of 2; column 5 shows scanned over needed.
        Scan(box, QStringLiteral("QZ-01"));
        QCOMPARE(lines->item(0, 5)->text(), QStringLiteral("2/2"));
        Scan(box, QStringLiteral("MZ-02"));
        // MZ-02 completes the hat's single unit, and with both lines full the parcel is ready.
        QCOMPARE(window.LastVerdict().kind, Kind::kReady);
        QVERIFY(box->hasFocus());
        // Shipped in the background: the simulator took one shipment, and the list says so.
        QTRY_COMPARE_WITH_TIMEOUT(Shipments(sim), 1, 20000);
        // Row 0 of today's list is the parcel just shipped, and column 4 holds its state.
        QTRY_COMPARE(today->item(0, 4)->text(), QStringLiteral("已发货"));

        // A refund only the platform knows yet stops the parcel.
        Scan(box, QStringLiteral("ZT4004"));
        QCOMPARE(window.LastVerdict().kind, Kind::kRefund);
        // Scanned again, the shipped parcel is named as shipped.
        Scan(box, QStringLiteral("ZT1001"));
        QCOMPARE(window.LastVerdict().kind, Kind::kShipped);

        // Two orders merged under one label: Space checks the highlighted line whole.
        Scan(box, QStringLiteral("ZT2002"));
        // 1 line from order 2 plus 2 lines from order 3 gives 3 rows.
        QCOMPARE(lines->rowCount(), 3);
        Shot(&window, QStringLiteral("10-packing-station"));
        // Three Spaces, one per line. Each Space checks a whole line, so the socks' quantity of 2
        // needs no second key.
        for (int i = 0; i < 3; ++i) QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(window.LastVerdict().kind, Kind::kReady);
        // 3 is the earlier shipment plus one each for orders 2 and 3, so the merged label ships
        // per order.
        QTRY_COMPARE_WITH_TIMEOUT(Shipments(sim), 3, 20000);
        // Waiting 200 ms and counting again shows that no late duplicate shipment follows.
        QTest::qWait(200);
        QCOMPARE(Shipments(sim), 3);
    }

    // Two parcels queued while the window had no way out (offline), the window closed: after the next start
    // both go out, once.
    // A dark desktop theme: the marked cells stay readable against the palette's own text.
    void stateColoursStayReadableInLightAndDarkPalettes_data() {
        // Each newRow below runs the test once with that row's palette and expected darkness.
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        // The dark row pairs near-white text with a near-black Base; the light row pairs black
        // text with white.
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Text, Qt::black);
        QTest::newRow("light") << light << false;
        QTest::newRow("dark") << dark << true;
    }
    void stateColoursStayReadableInLightAndDarkPalettes() {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        // IsDarkPalette must agree with the row's flag before the colours chosen for it are
        // judged.
        QCOMPARE(IsDarkPalette(palette), dark);
        const StateColours colours = StateColoursFor(palette);
        const QColor text = palette.color(QPalette::Text);
        const QColor base = palette.color(QPalette::Base);
        // WCAG's contrast ratio; 4.5 is its floor for body text.
        const auto luminance = [](const QColor& c) {
            // Linearises an sRGB channel in the 0..1 range: values up to 0.03928 scale linearly,
            // and larger ones follow the 2.4 power curve.
            const auto channel = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            // The relative luminance weights green most and blue least, so pure green is far
            // brighter than pure blue.
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const auto contrast = [&](const QColor& a, const QColor& b) {
            const double la = luminance(a), lb = luminance(b);
            // The ratio runs from 1 to 21. For black on white it is (1 + 0.05) / (0 + 0.05) = 21.
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        // done and pending are cell backgrounds under the palette's text colour, so text is tested
        // against them.
        QVERIFY(contrast(text, colours.done) >= 4.5);
        QVERIFY(contrast(text, colours.pending) >= 4.5);
        // refused is used the other way round, as a text colour on the Base background.
        QVERIFY(contrast(colours.refused, base) >= 4.5);
    }

    // Clearing the access token leaves the shipper no way to reach the platform, so the ready
    // parcels stay queued.
    void queueLeftByAClosedWindowGoesOutOnce() {
        PlatformSim sim(PlatformSim::Seed(QJsonArray{SeedOrder(1), SeedOrder(2)}));
        Bench bench(sim);
        bench.Order(1, QStringLiteral("A1"), QStringLiteral("帽子"), QStringLiteral("1"),
                    QStringLiteral("MZ-02"));
        bench.Order(2, QStringLiteral("A2"), QStringLiteral("帽子"), QStringLiteral("1"),
                    QStringLiteral("MZ-02"));
        // The token is kept so the second start can have it back.
        const QString token = bench.session.user.access_token;
        bench.session.user.access_token.clear();
        {
            // The inner scope destroys the shipper and the window at its brace, as if the program
            // had closed with the queue still pending.
            PackingShipper shipper(bench.session, [&bench] { return bench.store.get(); });
            PackingStationWindow window(bench.session, *bench.store, shipper);
            window.show();
            auto* box = window.findChild<QLineEdit*>(QStringLiteral("扫描框"));
            for (const QString& label : {QStringLiteral("A1"), QStringLiteral("A2")}) {
                Scan(box, label);
                Scan(box, QStringLiteral("MZ-02"));
                QCOMPARE(window.LastVerdict().kind, Kind::kReady);
            }
            // After close, 100 ms of event processing lets any pending work run before the objects
            // are destroyed.
            window.close();
            QTest::qWait(100);
        }
        // Nothing reached the simulator while the token was empty.
        QCOMPARE(Shipments(sim), 0);
        bench.session.user.access_token = token;
        // A new shipper with no window open picks the queue up from the store it reads through the
        // lambda.
        PackingShipper shipper(bench.session, [&bench] { return bench.store.get(); });
        QTRY_COMPARE_WITH_TIMEOUT(Shipments(sim), 2, 20000);
        // Kick asks for another pass after both parcels are sent; the unchanged total after 300 ms
        // shows that neither goes out twice.
        shipper.Kick();
        QTest::qWait(300);
        QCOMPARE(Shipments(sim), 2);
    }
};

QTEST_MAIN(PackingStationTest)
#include "test_packing_station.moc"
