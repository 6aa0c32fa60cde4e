// Waybill numbers, the waybill list and sender profiles, without windows.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "config/UserSettings.h"
#include "orders/CommandDispatcher.h"
#include "orders/WaybillNumbers.h"
#include "printing/PrintRun.h"
#include "printing/SenderProfiles.h"
#include "printing/WaybillJob.h"
#include "printing/WaybillList.h"
#include "printing/WaybillPrintSettings.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

WaybillOrder Order(const QString& number, const QString& buyer, const QString& receiver) {
    WaybillOrder order;
    order.id = number.toLongLong();
    order.order_number = number;
    order.buyer = buyer;
    order.receiver = receiver;
    order.merge_key = MergeKey(buyer, receiver);
    order.product_names = QStringLiteral("毛衣");
    order.line_quantities = QStringLiteral("1");
    order.attributes = QStringLiteral("0|");
    order.quantity = QStringLiteral("1");
    return order;
}

}  // namespace

class WaybillsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QList<QStringList> ListRows(OrderStore& store, const QStringList& columns) {
        QList<QStringList> rows;
        RecordCursor cursor = store.Query(QStringLiteral("SELECT * FROM [快递单打印列表] ORDER BY rowid"));
        while (cursor.Next()) {
            QStringList row;
            for (const QString& column : columns) row.append(cursor.Text(column));
            rows.append(row);
        }
        return rows;
    }

  private slots:
    void increment_data() {
        QTest::addColumn<QString>("waybill");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("next");
        QTest::newRow("12 digits") << QStringLiteral("123456789678") << 1 << QStringLiteral("123456789679");
        QTest::newRow("leading zeros go") << QStringLiteral("ZT000999") << 1 << QStringLiteral("ZT1000");
        QTest::newRow("a digit more") << QStringLiteral("99") << 2 << QStringLiteral("101");
        QTest::newRow("digits in two runs") << QStringLiteral("SF12A34") << 1 << QStringLiteral("SF12A34");
        QTest::newRow("no digits") << QStringLiteral("ABC") << 1 << QStringLiteral("ABC");
        QTest::newRow("13 digits") << QStringLiteral("9999999999999") << 1
                                   << QStringLiteral("10000000000000");
        QTest::newRow("14 digits") << QStringLiteral("YT12345678901234") << 4
                                   << QStringLiteral("YT12345678901238");
        QTest::newRow("20 digits") << QStringLiteral("12345678901234567899") << 2
                                   << QStringLiteral("12345678901234567901");
        QTest::newRow("Chinese around") << QStringLiteral("单号-0042号") << 3 << QStringLiteral("单号-45号");
    }
    void increment() {
        QFETCH(QString, waybill);
        QFETCH(int, step);
        QFETCH(QString, next);
        QCOMPARE(WaybillIncrement(waybill, step), next);
    }

    void numbers() {
        QCOMPARE(WaybillNumbers(QStringLiteral(" 100 "), 2, 3),
                 (QStringList{QStringLiteral("100"), QStringLiteral("102"), QStringLiteral("104")}));
        QCOMPARE(WaybillIncrement(QStringLiteral("104"), 2), QStringLiteral("106"));  // the next run's start
        QCOMPARE(WaybillNumbers(QStringLiteral("A0009"), 1, 4),
                 (QStringList{QStringLiteral("A0009"), QStringLiteral("A10"), QStringLiteral("A11"),
                              QStringLiteral("A12")}));
        QVERIFY(WaybillNumbers(QStringLiteral("  "), 1, 3).isEmpty());
    }

    void goodsText() {
        WaybillOrder order = Order(QStringLiteral("1"), QStringLiteral("b"), QStringLiteral("r"));
        // Stored last line first, as the download keeps them: the waybill shows the platform's order.
        order.product_names = QStringLiteral("围巾 + 毛衣");
        order.line_quantities = QStringLiteral("1 + 2");
        order.attributes = QStringLiteral("0|| + 颜色：红色|尺码：XL");
        const auto short_name = [](const QString& name) {
            return name == QStringLiteral("毛衣") ? QStringLiteral("a") : QStringLiteral("b");
        };
        GoodsText goods = WaybillGoodsText(order, QStringLiteral("  "), short_name);
        QCOMPARE(goods.text, QStringLiteral("a 红色XL(2件)   b -(1件)"));
        QCOMPARE(goods.pieces, qint64(3));
        goods = WaybillGoodsText(order, QStringLiteral("\r\n"), short_name);
        QCOMPARE(goods.text, QStringLiteral("a 红色XL(2件) \r\nb -(1件)"));
        // No short names: the titles, cut to ten characters, tell the lines apart.
        order.product_names = QStringLiteral("冬季加厚羊毛围巾女士百搭保暖 + 毛衣");
        goods = WaybillGoodsText(order, QStringLiteral("  "), [](const QString&) { return QString(); });
        QCOMPARE(goods.text, QStringLiteral("毛衣 红色XL(2件)   冬季加厚羊毛围巾女士 -(1件)"));
    }

    // Three orders, two to one buyer at one address: two waybills merged, three one by one; the merged pair
    // shares the first number; joins have " + " only between values; "☆" goes in merge mode only.
    void mergeAndSingle() {
        QString error;
        auto store = OrderStore::Open(dir_.filePath(QStringLiteral("w.db")), &error);
        QVERIFY2(store, qPrintable(error));
        const QString receiver =
            QStringLiteral("张三, 13800000000, 0571-1, 浙江省 杭州市 西湖区 文三路1号(310012)");
        QList<WaybillOrder> orders = {
            Order(QStringLiteral("1"), QStringLiteral("buyer"), receiver),
            Order(QStringLiteral("2"), QStringLiteral("other"), QStringLiteral("李四, 139, , 上海(200000)")),
            Order(QStringLiteral("3"), QStringLiteral("buyer"), receiver)};
        orders[0].custom1 = QStringLiteral("x");
        orders[2].custom1 = QStringLiteral("y");
        orders[1].custom1 = QStringLiteral("z");
        orders[0].message = QStringLiteral("快☆点");
        orders[2].quantity = QStringLiteral("2");
        orders[2].line_quantities = QStringLiteral("2");
        const auto none = [](const QString&) { return QString(); };
        const QStringList columns = {QStringLiteral("订单号"),   QStringLiteral("收件人姓名"),
                                     QStringLiteral("收件人省"), QStringLiteral("收件人自定义1"),
                                     QStringLiteral("数量"),     QStringLiteral("买家留言"),
                                     QStringLiteral("运单号")};
        QCOMPARE(WaybillGroups(orders, true).size(), qsizetype(2));
        const QStringList merged_numbers = WaybillNumbers(QStringLiteral("100"), 2, 2);
        QVERIFY(BuildWaybillList(*store, orders, true, merged_numbers, QStringLiteral("  "), none));
        QCOMPARE(ListRows(*store, columns),
                 (QList<QStringList>{
                     {QStringLiteral(" 1 3"), QStringLiteral("张三"), QStringLiteral("浙江省"),
                      QStringLiteral("x + y"), QStringLiteral("3"), QStringLiteral("快点 + "),
                      QStringLiteral("100")},
                     {QStringLiteral(" 2"), QStringLiteral("李四"), QStringLiteral("上海"),
                      QStringLiteral("z"), QStringLiteral("1"), QString(), QStringLiteral("102")}}));
        QVERIFY(BuildWaybillList(*store, orders, false, WaybillNumbers(QStringLiteral("100"), 2, 3),
                                 QStringLiteral("  "), none));
        const QList<QStringList> single = ListRows(*store, columns);
        QCOMPARE(single.size(), qsizetype(3));
        QCOMPARE(single[0], (QStringList{QStringLiteral("1"), QStringLiteral("张三"),
                                         QStringLiteral("浙江省"), QStringLiteral("x"), QStringLiteral("1"),
                                         QStringLiteral("快☆点"), QStringLiteral("100")}));
        QCOMPARE(single[2][6], QStringLiteral("104"));
        // Without a start number the list has no numbers.
        QVERIFY(BuildWaybillList(*store, orders, false, {}, QStringLiteral("  "), none));
        QCOMPARE(ListRows(*store, {QStringLiteral("运单号")}),
                 (QList<QStringList>{{QString()}, {QString()}, {QString()}}));
    }

    // A NUL from outside in one text of a row: that text is written as the store keeps texts (U+FFFD), the
    // row's other texts as they are, and the next row as usual.
    void textHoldingNulIsStoredForm() {
        QString error;
        auto store = OrderStore::Open(dir_.filePath(QStringLiteral("nul.db")), &error);
        QVERIFY2(store, qPrintable(error));
        const QString receiver =
            QStringLiteral("张三, 13800000000, , 浙江省 杭州市 西湖区 文三路1号(310012)");
        QList<WaybillOrder> orders = {Order(QStringLiteral("1"), QStringLiteral("a"), receiver),
                                      Order(QStringLiteral("2"), QStringLiteral("b"), receiver)};
        orders[0].message = QString(QStringLiteral("快") + QChar(0) + QStringLiteral("点"));
        orders[1].message = QStringLiteral("慢");
        QVERIFY(BuildWaybillList(*store, orders, false, {}, QStringLiteral("  "),
                                 [](const QString&) { return QString(); }));
        QCOMPARE(ListRows(*store, {QStringLiteral("订单号"), QStringLiteral("收件人姓名"),
                                   QStringLiteral("买家留言"), QStringLiteral("收件人邮编")}),
                 (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("张三"),
                                      QString(QStringLiteral("快") + QChar(0xFFFD) + QStringLiteral("点")),
                                      QStringLiteral("310012")},
                                     {QStringLiteral("2"), QStringLiteral("张三"), QStringLiteral("慢"),
                                      QStringLiteral("310012")}}));
    }

    // On a privacy label no mobile number prints anywhere: not where a comma in the buyer's name shifted the
    // receiver's parts into the address, not in a message. Order and waybill numbers stay whole.
    void privacyLabelsShowNoMobile() {
        QString error;
        auto store = OrderStore::Open(dir_.filePath(QStringLiteral("privacy.db")), &error);
        QVERIFY2(store, qPrintable(error));
        QList<WaybillOrder> orders = {
            Order(QStringLiteral("2301000000317"), QStringLiteral("a"),
                  QStringLiteral("张,三, 13800816076, , 浙江省 杭州市 西湖区 文三路1号(310012)")),
            Order(QStringLiteral("2"), QStringLiteral("b"),
                  QStringLiteral(
                      "李四, 13900000000, 0571-88886666, 上海 上海市 浦东新区 世纪大道1号(200000)"))};
        orders[1].message = QStringLiteral("到了打13912345678");
        WaybillListExtras extras;
        extras.privacy = true;
        QVERIFY(BuildWaybillList(
            *store, orders, false, {QStringLiteral("73100000000001"), QStringLiteral("73100000000002")},
            QStringLiteral("  "), [](const QString&) { return QString(); }, extras));
        RecordCursor rows = store->Query(QStringLiteral("SELECT * FROM 快递单打印列表"));
        QString printed;
        while (rows.Next())
            for (int c = 0; c < rows.Record().count(); ++c)
                printed += rows.ValueAt(c).toString() + QLatin1Char('|');
        for (const QString& mobile :
             {QStringLiteral("13800816076"), QStringLiteral("13900000000"), QStringLiteral("13912345678")})
            QVERIFY2(!printed.contains(mobile), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("139****5678")));
        QVERIFY(printed.contains(QStringLiteral("2301000000317")) &&
                printed.contains(QStringLiteral("73100000000002")));
    }

    // The printed-label archive keeps 90 days unless set otherwise; 0 keeps every job; files it did not name
    // stay.
    void archiveKeepsItsDays() {
        QTemporaryDir root;
        QVERIFY(SeedRunDirectory(root.path(), qEnvironmentVariable("OA_RUN_DIR")));
        const RunDirectory run_dir(root.path());
        const QDateTime now(QDate(2026, 12, 15), QTime(9, 0));
        const QString folder =
            QFileInfo(WaybillArchivePath(run_dir, QStringLiteral("s"), now, QStringLiteral("t"), 1)).path();
        QVERIFY(QDir().mkpath(folder));
        const QStringList names = {QStringLiteral("20260901-100000 圆通 3张.pdf"),
                                   QStringLiteral("20261201-100000 圆通 3张.pdf"),
                                   QStringLiteral("自己放的.pdf")};
        for (const QString& name : names) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(WriteIni(run_dir.GlobalSettingsIni(), QStringLiteral("打印存档"), QStringLiteral("保留天数"),
                         QStringLiteral("0")));
        QCOMPARE(PruneWaybillArchive(run_dir, QStringLiteral("s"), now), 0);
        QVERIFY(WriteIni(run_dir.GlobalSettingsIni(), QStringLiteral("打印存档"), QStringLiteral("保留天数"),
                         QString()));
        QCOMPARE(PruneWaybillArchive(run_dir, QStringLiteral("s"), now), 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
        QVERIFY(!QFile::exists(folder + QLatin1Char('/') + names[0]));
    }

    // Beyond the form: orders whose address would lose the parcel are named before printing; offsets are
    // kept per printer as well.
    void addressCheckAndPrinterOffsets() {
        QList<WaybillOrder> orders = {
            Order(QStringLiteral("1"), QStringLiteral("b"),
                  QStringLiteral("张三, 138, , 浙江省 杭州市 西湖区 文三路1号(310012)")),
            Order(QStringLiteral("2"), QStringLiteral("b"),
                  QStringLiteral("李四, 0, 0, 浙江省 杭州市 西湖区 文三路1号(310012)")),
            Order(QStringLiteral("3"), QStringLiteral("b"), QStringLiteral("王五, 138, , 浙江省(310012)"))};
        const QStringList incomplete = IncompleteAddresses(orders);
        QCOMPARE(incomplete.size(), qsizetype(2));
        QVERIFY(incomplete[0].startsWith(QStringLiteral("2 ")));
        QVERIFY(incomplete[1].startsWith(QStringLiteral("3 ")));

        QTemporaryDir dir;
        const RunDirectory run(dir.path());
        WaybillPrintSettings settings = WaybillPrintSettings::Load(run, QStringLiteral("u"));
        QVERIFY(settings.merge);  // absent counts as merge mode
        settings.printer = QStringLiteral("OA-PDF");
        settings.offset_x = QStringLiteral("5");
        settings.offset_y = QStringLiteral("-2");
        QVERIFY(settings.SaveOffsets(run, QStringLiteral("u")));
        settings.printer = QStringLiteral("Other");
        settings.offset_x = QStringLiteral("9");
        QVERIFY(settings.SaveOffsets(run, QStringLiteral("u")));
        WaybillPrintSettings read = WaybillPrintSettings::Load(run, QStringLiteral("u"));
        QCOMPARE(read.offset_x, QStringLiteral("9"));  // the last one used, as the form's keys keep it
        read.printer = QStringLiteral("OA-PDF");
        QVERIFY(read.LoadPrinterOffsets(run, QStringLiteral("u")));
        QCOMPARE(read.offset_x, QStringLiteral("5"));
        QCOMPARE(read.offset_y, QStringLiteral("-2"));
        read.printer = QStringLiteral("Never used");
        QVERIFY(!read.LoadPrinterOffsets(run, QStringLiteral("u")));
    }

    void senderProfiles() {
        QTemporaryDir dir;
        const RunDirectory run(dir.path());
        SenderProfiles senders(run, QStringLiteral("seller"));
        SenderProfile a;
        a.name = QStringLiteral("王");
        a.province = QStringLiteral("浙江省");
        a.city = QStringLiteral("杭州市");
        a.district = QStringLiteral("西湖区");
        a.street = QStringLiteral("文三路1号");
        a.phone = QStringLiteral("0571-1");
        a.mobile = QStringLiteral("139");
        QVERIFY(senders.Save(a));
        QCOMPARE(senders.DefaultPosition(), 0);  // the first save is position 0 and the default
        QCOMPARE(senders.DefaultName(), QStringLiteral("王"));
        SenderProfile b;
        b.name = QStringLiteral("李");
        SenderProfile c;
        c.name = QStringLiteral("赵");
        QVERIFY(senders.Save(b));
        QVERIFY(senders.Save(c));
        QCOMPARE(senders.DefaultName(), QStringLiteral("赵"));  // the third becomes the default
        QVERIFY(senders.Save(b));
        QCOMPARE(senders.DefaultPosition(), 3);  // a re-save points past the list: none selected
        QVERIFY(senders.DefaultName().isEmpty());
        QVERIFY(senders.Remove(QStringLiteral("王")));
        QCOMPARE(senders.Names(), (QStringList{QStringLiteral("李"), QStringLiteral("赵")}));
        const QStringList lines =
            SenderText(senders.Read(QStringLiteral("李"))).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), qsizetype(9));
        QCOMPARE(SenderText(a).split(QStringLiteral("\r\n"))[2],
                 QStringLiteral("发件人地址：浙江省杭州市西湖区文三路1号"));
        QCOMPARE(SenderText(a).split(QStringLiteral("\r\n"))[5],
                 QStringLiteral("发件人电话：0571-1    发件人手机：139"));
        QCOMPARE(SenderParameters(a).size(), qsizetype(13));
        // Names the file could not read back are refused, nothing written.
        for (const QString& bad :
             {QStringLiteral("[王]"), QStringLiteral("a=b"), QStringLiteral(";x"), QString()}) {
            SenderProfile refused;
            refused.name = bad;
            QVERIFY(!senders.Save(refused));
        }
        QCOMPARE(senders.Names().size(), qsizetype(2));

        // A shop's own sender: its parameters by shop key; a profile since removed and a key the file
        // cannot hold give none.
        UserSettings settings(run, QStringLiteral("seller"));
        QVERIFY(settings.SetShopSender(QStringLiteral("factory"), QStringLiteral("李")));
        QVERIFY(settings.SetShopSender(QStringLiteral("gone"), QStringLiteral("王")));
        QVERIFY(!settings.SetShopSender(QStringLiteral("a=b"), QStringLiteral("李")));
        QVERIFY(!settings.SetShopSender(QString(), QStringLiteral("李")));
        QVERIFY(settings.Save());
        const auto shop_senders = ShopSenderParameters(run, QStringLiteral("seller"));
        QCOMPARE(shop_senders.keys(), QStringList{QStringLiteral("factory")});
        QCOMPARE(shop_senders.value(QStringLiteral("factory")),
                 SenderParameters(senders.Read(QStringLiteral("李"))));
    }
};

QTEST_APPLESS_MAIN(WaybillsTest)
#include "test_waybills.moc"
