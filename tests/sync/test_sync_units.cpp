#include <QTemporaryDir>
#include <QTest>

#include "common/TextUtil.h"
#include "market/alibaba/AlibabaOrders.h"
#include "orders/OrderEdits.h"
#include "orders/StyleNumber.h"
#include "printing/TableExport.h"
#include "printing/WaybillList.h"
#include "store/OrderStore.h"
#include "sync/OrderDownload.h"
#include "sync/OrderPageStore.h"
#include "sync/fixture_orders.h"

using namespace oa;

namespace {

JsonNode Order(const QString& json) {
    return JsonNode::Parse(json);
}

}  // namespace

class SyncUnitsTest : public QObject {
    Q_OBJECT
  private slots:
    void styleNumbers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("expected");
        QTest::newRow("front digits")
            << QStringLiteral("3270韩版外套") << 4 << QStringLiteral("前") << QStringLiteral("3270");
        QTest::newRow("back digits") << QStringLiteral("韩版外套3270") << 4 << QStringLiteral("后")
                                     << QStringLiteral("3270");
        QTest::newRow("no setting is the front")
            << QStringLiteral("3270韩版外套") << 4 << QString() << QStringLiteral("3270");
        QTest::newRow("two characters")
            << QStringLiteral("韩国") << 4 << QStringLiteral("前") << QStringLiteral("韩国");
        QTest::newRow("a cut inside a character stops before it")
            << QStringLiteral("韩国") << 3 << QStringLiteral("前") << QStringLiteral("韩");
        QTest::newRow("same from the back")
            << QStringLiteral("韩国") << 3 << QStringLiteral("后") << QStringLiteral("国");
        QTest::newRow("N larger than the name")
            << QStringLiteral("A12") << 10 << QStringLiteral("后") << QStringLiteral("A12");
        QTest::newRow("N of 0") << QStringLiteral("A12") << 0 << QStringLiteral("前") << QString();
        QTest::newRow("N below 0") << QStringLiteral("A12") << -2 << QStringLiteral("后") << QString();
    }
    void styleNumbers() {
        QFETCH(QString, name);
        QFETCH(int, n);
        QFETCH(QString, position);
        QFETCH(QString, expected);
        QCOMPARE(StyleNumberRule(name, n, position), expected);
    }

    void foldsWaitingLinesLastFirst() {
        const OrderDetail detail{QStringLiteral("快点"), QStringLiteral("送礼"), QStringLiteral("139"),
                                 QString(), QStringLiteral("waitsellersend")};
        const FoldedOrder folded = FoldOrder(Order(kTwoLines), detail, FoldMode::kWaiting);
        QCOMPARE(folded.order_number, QStringLiteral("2301000000000000001"));
        QCOMPARE(folded.titles, QStringLiteral("B2210 牛仔裤 + A1203 毛衣"));
        QCOMPARE(folded.line_ids, QStringLiteral("13;11"));
        QCOMPARE(folded.prices, QStringLiteral("8 + 12.5"));
        QCOMPARE(folded.quantities, QStringLiteral("1 + 2"));
        QCOMPARE(folded.discounts, QStringLiteral("0 + 1"));
        QCOMPARE(folded.attributes, QStringLiteral("L| + 米白 M|"));
        QCOMPARE(folded.pictures, QStringLiteral("http://img/b.jpg + http://img/a1.jpg"));
        QCOMPARE(folded.quantity, qint64(3));
        QCOMPARE(folded.line_count, qint64(3));  // the line not waiting still counts
        QCOMPARE(folded.total, 26.5);
        QCOMPARE(folded.freight, 8.0);
        QCOMPARE(folded.paid, QDateTime(QDate(2013, 12, 1), QTime(10, 0)));
        QCOMPARE(folded.receiver,
                 QStringLiteral("张三, 13800000000,  , 浙江省 杭州市 西湖区 文三路1号(310012)"));
        QCOMPARE(folded.receiver_phone, QStringLiteral("0"));
        QCOMPARE(folded.product_names,
                 (QStringList{QStringLiteral("A1203 毛衣"), QStringLiteral("B2210 牛仔裤")}));
    }

    // A title or a size holding " + " of its own (one line, three pieces) folds so that every reader gets
    // the order's two lines back: the line rows, the waybill's goods, the export's sizes.
    void linesHoldingThePlusStayWhole() {
        QString two = kTwoLines;
        two.replace(QStringLiteral("A1203 毛衣"), QStringLiteral("T恤 + 短裤 套装 A1300"));
        two.replace(QStringLiteral("\"quantity\":2"), QStringLiteral("\"quantity\":3"));
        two.replace(QStringLiteral("{\"specValue\":\"M\"}"), QStringLiteral("{\"specValue\":\"上 + 下\"}"));
        const FoldedOrder folded = FoldOrder(Order(two), OrderDetail{}, FoldMode::kWaiting);
        const QList<OrderLine> lines =
            SplitOrderLines(folded.titles, folded.prices, folded.quantities, folded.discounts,
                            folded.attributes, folded.line_ids, {});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].name, QStringLiteral("T恤 + 短裤 套装 A1300"));
        QCOMPARE(lines[1].quantity, QStringLiteral("3"));
        QCOMPARE(lines[1].attribute, QStringLiteral("米白 上 + 下"));
        QCOMPARE(lines[0].name, QStringLiteral("B2210 牛仔裤"));
        WaybillOrder order;
        order.product_names = folded.titles;
        order.line_quantities = folded.quantities;
        order.attributes = folded.attributes;
        const GoodsText goods = WaybillGoodsText(order, QStringLiteral("  "), [](const QString& title) {
            return title == QStringLiteral("T恤 + 短裤 套装 A1300") ? QStringLiteral("套装") : QString();
        });
        QCOMPARE(goods.text, QStringLiteral("套装 米白 上 + 下(3件)   B2210 牛仔裤 L(1件)"));
        QCOMPARE(goods.pieces, qint64(4));
        QCOMPARE(ReadableAttributes(folded.attributes), QStringLiteral("L + 米白 上 + 下"));
        // Shown, the joined title reads as the platform wrote it.
        QCOMPARE(WithoutFormatControls(folded.titles),
                 QStringLiteral("B2210 牛仔裤 + T恤 + 短裤 套装 A1300"));
    }

    void foldsEveryLineForRefunds() {
        const FoldedOrder folded = FoldOrder(Order(kTwoLines), OrderDetail{}, FoldMode::kRefund);
        QCOMPARE(folded.titles, QStringLiteral("B2210 牛仔裤 + C 围巾 + A1203 毛衣"));
        QCOMPARE(folded.discounts, QStringLiteral("1.5"));  // the order's own discount
        QCOMPARE(folded.quantity, qint64(4));
    }

    void foldingEdges() {
        // No waiting line: empty joined texts and a quantity of 0.
        const FoldedOrder none = FoldOrder(Order(kNoWaitingLine), OrderDetail{}, FoldMode::kWaiting);
        QCOMPARE(none.titles, QString());
        QCOMPARE(none.line_ids, QString());
        QCOMPARE(none.quantity, qint64(0));
        QCOMPARE(none.line_count, qint64(1));
        QCOMPARE(none.paid,
                 QDateTime(QDate(2013, 5, 1), QTime(10, 0)));  // no payment time: the creation time
        // The three receiver forms.
        QCOMPARE(ReceiverSummary(QStringLiteral("王"), QStringLiteral("0"), QStringLiteral("0"),
                                 QStringLiteral("上海"), QStringLiteral("200120")),
                 QStringLiteral("王, , 0, 上海(200120)"));
        QCOMPARE(ReceiverSummary(QStringLiteral("王"), QStringLiteral("0"), QStringLiteral("021-1"),
                                 QStringLiteral("上海"), QStringLiteral("2")),
                 QStringLiteral("王, , 021-1, 上海(2)"));
        QCOMPARE(ReceiverSummary(QStringLiteral("王"), QStringLiteral("139"), QStringLiteral("021-1"),
                                 QStringLiteral("上\r\n海"), QStringLiteral("2")),
                 QStringLiteral("王, 139, 021-1, 上海(2)"));
    }

    void quantitiesOutOfRangeAreHeld() {
        const FoldedOrder order = FoldOrder(
            Order(QStringLiteral(
                R"({"id":9,"orderEntries":[{"id":1,"entryStatus":"waitsellersend","quantity":9223372036854775807},)"
                R"({"id":2,"entryStatus":"waitsellersend","quantity":1}]})")),
            OrderDetail{}, FoldMode::kWaiting);
        QCOMPARE(order.quantity, std::numeric_limits<qint64>::max());
        QCOMPARE(order.order_number, QStringLiteral("9"));
        qint64 total = 0;
        JoinQuantities({QStringLiteral("-9223372036854775808"), QStringLiteral("-1")}, &total);
        QCOMPARE(total, std::numeric_limits<qint64>::min());
    }

    void pagesAreBounded() {
        QCOMPARE(OrderPageCount(0), 0);
        QCOMPARE(OrderPageCount(41), 3);
        QCOMPARE(OrderPageCount(-20), 0);
        QCOMPARE(OrderPageCount(1000000000000), kMaxOrderPages);
    }

    void pageStoreNeverDoublesOrDropsLocalColumns() {
        QTemporaryDir dir;
        QString error;
        auto store = OrderStore::Open(dir.filePath(QStringLiteral("o.db")), &error);
        const OrderDetail detail{QStringLiteral("快点"), QStringLiteral("送礼"), QStringLiteral("139"),
                                 QString(), QStringLiteral("waitsellersend")};
        FoldedOrder order = FoldOrder(Order(kTwoLines), detail, FoldMode::kWaiting);
        QVERIFY(StoreOrderPage(*store, {order}, QStringLiteral("waitsellersend")));
        // What the user set locally.
        QVERIFY(store->Execute(QStringLiteral(
            "UPDATE 订单详表 SET 快递单打印状态='已打印 2013-12-01 11:00:00', 物流公司='圆通速递', "
            "运单号='YT1', 卖家自定义1='c1', 订单状态='暂不发货', 收货人信息='改过的地址', 子数量='3 + 2', "
            "数量=5")));
        // Met again (a forced download) with new platform values.
        order.total = 30;
        order.detail.memo = QStringLiteral("新备注");
        QVERIFY(StoreOrderPage(*store, {order}, QStringLiteral("waitsellersend")));
        auto row = [&store] {
            RecordCursor cursor = store->Query(QStringLiteral("SELECT * FROM 订单详表"));
            cursor.Next();
            return cursor;
        };
        RecordCursor first = row();
        QCOMPARE(first.Text(QStringLiteral("快递单打印状态")), QStringLiteral("已打印 2013-12-01 11:00:00"));
        QCOMPARE(first.Text(QStringLiteral("物流公司")), QStringLiteral("圆通速递"));
        QCOMPARE(first.Text(QStringLiteral("运单号")), QStringLiteral("YT1"));
        QCOMPARE(first.Text(QStringLiteral("卖家自定义1")), QStringLiteral("c1"));
        QCOMPARE(first.Text(QStringLiteral("订单状态")), QStringLiteral("暂不发货"));
        QCOMPARE(first.Text(QStringLiteral("收货人信息")), QStringLiteral("改过的地址"));
        QCOMPARE(first.Integer(QStringLiteral("数量")), qint64(5));
        QCOMPARE(first.Double(QStringLiteral("商品总价")), 30.0);
        QCOMPARE(first.Text(QStringLiteral("卖家备注")), QStringLiteral("新备注"));
        QVERIFY(!first.Next());  // one row, never two
        first.Close();

        // An answer without remarks says nothing of the memo: the stored one stays.
        order.detail.memo.clear();
        order.detail.memo_known = false;
        QVERIFY(StoreOrderPage(*store, {order}, QStringLiteral("waitsellersend")));
        RecordCursor kept = row();
        QCOMPARE(kept.Text(QStringLiteral("卖家备注")), QStringLiteral("新备注"));
        kept.Close();

        // A detail that could not be read leaves status, message and memo.
        QVERIFY(store->Execute(QStringLiteral("UPDATE 订单详表 SET 订单状态='waitselleragree'")));
        order.detail = OrderDetail{};
        QVERIFY(StoreOrderPage(*store, {order}, QStringLiteral("waitsellersend")));
        RecordCursor second = row();
        QCOMPARE(second.Text(QStringLiteral("订单状态")), QStringLiteral("waitselleragree"));
        QCOMPARE(second.Text(QStringLiteral("卖家备注")), QStringLiteral("新备注"));
        QCOMPARE(second.Text(QStringLiteral("买家留言")), QStringLiteral("快点"));
        second.Close();

        // A new order without its detail is stored with the status it was listed under.
        FoldedOrder fresh = FoldOrder(Order(kNoLines), OrderDetail{}, FoldMode::kWaiting);
        QVERIFY(StoreOrderPage(*store, {fresh}, QStringLiteral("waitsellersend")));
        RecordCursor stored =
            store->Query(QStringLiteral("SELECT 订单状态, 快递单打印状态 FROM 订单详表 WHERE 订单号='77'"));
        QVERIFY(stored.Next());
        QCOMPARE(stored.Text(QStringLiteral("订单状态")), QStringLiteral("waitsellersend"));
        QCOMPARE(stored.Text(QStringLiteral("快递单打印状态")), QStringLiteral("未打印"));
    }
};

QTEST_GUILESS_MAIN(SyncUnitsTest)
#include "test_sync_units.moc"
