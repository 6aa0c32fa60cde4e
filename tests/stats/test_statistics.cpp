// Sales statistics on both stores, from a fixture of known orders: several lines, refunds, provinces, two
// suppliers, an order written without line rows (as an older version wrote it), and orders just outside the
// range. Every figure is exact.
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "gui/shell/AppSession.h"
#include "gui/stats/SalesStatisticsWindow.h"
#include "orders/OrderEdits.h"
#include "stats/SalesStatistics.h"
#include "store/OrderStore.h"
#include "support/TestStores.h"
#include "sync/OrderPageStore.h"

using namespace oa;
using namespace Qt::StringLiterals;

namespace {

// A chart as drawn in the window's view (a QChartView from the charts' library).
QChart* ChartOf(const SalesStatisticsWindow& window, int index) {
    // QList::value gives a null pointer for an index past the end, and qobject_cast gives one for
    // a widget that is not a QChartView, so either case returns null here.
    auto* view = qobject_cast<QChartView*>(window.Charts().value(index));
    return view ? view->chart() : nullptr;
}

// One downloaded order in text form. Names, prices, quantities and discounts hold one entry per
// line, joined by " + " and in the same order. Pieces and total are the order's own figures and
// need not equal the sum of its lines: order 1002 totals 100.1 against a single line of 100.
struct Sale {
    QString number;
    QString paid;
    QString names;
    QString prices;
    QString quantities;
    QString discounts;
    qint64 pieces;
    double total;
    QString area;
    QString status;
};

// Four orders fall inside kRange: 1001 and 1002 on 12-01, 1003 and 1004 on 12-03. The statuses of
// 1003 and 1004 are the two that count as refunds. 1004 has no address, so its province reads as
// unknown. The refunded orders still count in orders, pieces, amount and products.
const QList<Sale> kDownloaded = {
    {u"1001"_s, u"2026-12-01 10:00:00"_s, u"连衣裙 + 帽子"_s, u"100 + 20.5"_s, u"2 + 1"_s, u"10 + 0"_s, 3,
     230.5, u"浙江省 杭州市 西湖区 文三路1号"_s, u"waitsellersend"_s},
    {u"1002"_s, u"2026-12-01 23:59:59"_s, u"连衣裙"_s, u"100"_s, u"1"_s, u"0"_s, 1, 100.1,
     u"广东省 广州市 天河区"_s, u"waitbuyerreceive"_s},
    {u"1003"_s, u"2026-12-03 08:00:00"_s, u"帽子 + 围巾"_s, u"20.5 + 35"_s, u"3 + 2"_s, u"1.5 + 0"_s, 5,
     130.0, u"浙江省宁波市海曙区"_s, u"waitselleragree"_s},
    {u"1004"_s, u"2026-12-03 09:00:00"_s, u"围巾"_s, u"35"_s, u"1"_s, u"0"_s, 1, 35.0, QString(),
     u"refundsuccess"_s},
    // Outside the range by a second on either side.
    {u"1005"_s, u"2026-11-30 23:59:59"_s, u"连衣裙"_s, u"100"_s, u"5"_s, u"0"_s, 5, 500.0, u"浙江省 杭州市"_s,
     u"success"_s},
    {u"1006"_s, u"2026-12-04 00:00:00"_s, u"帽子"_s, u"20.5"_s, u"7"_s, u"0"_s, 7, 143.5, u"浙江省 杭州市"_s,
     u"success"_s},
};

// line_count is the number of " + " separators plus one, so "连衣裙 + 帽子" gives 2 and a single name
// gives 1. An empty address is stored as "0", which the province count reports as 未知. The
// receiver's name, phones and post code are the same fixed values on every order.
FoldedOrder Folded(const Sale& sale) {
    FoldedOrder order;
    order.order_number = sale.number;
    order.titles = sale.names;
    order.prices = sale.prices;
    order.quantities = sale.quantities;
    order.discounts = sale.discounts;
    order.quantity = sale.pieces;
    order.line_count = sale.names.count(u" + "_s) + 1;
    order.total = sale.total;
    order.paid = QDateTime::fromString(sale.paid, u"yyyy-MM-dd HH:mm:ss"_s);
    order.receiver_area = sale.area.isEmpty() ? u"0"_s : sale.area;
    order.receiver_name = u"张三"_s;
    order.receiver_mobile = u"13800000000"_s;
    order.receiver_phone = u"0"_s;
    order.receiver_post = u"310000"_s;
    order.detail.status = sale.status;
    return order;
}

// Both days are whole, from 12-01 00:00:00 up to but not including 12-04 00:00:00. So 1005 at
// 11-30 23:59:59 and 1006 at 12-04 00:00:00 each fall out by one second.
const SalesRange kRange{QDate(2026, 12, 1), QDate(2026, 12, 3)};

}  // namespace

class StatisticsTest : public QObject {
    Q_OBJECT
  public:
    explicit StatisticsTest(TestStores& stores) : stores_(stores) {}

  private:
    TestStores& stores_;
    // Numbers the stores that Shop opens as stats-0, stats-1 and so on, so each call asks for a
    // store under a name not used before.
    int next_ = 0;

    // Writes kDownloaded through the download path, then writes 1007 straight into the order table
    // with no line rows, then fills the product-to-supplier table. Any failed step returns null,
    // which every test checks with QVERIFY before use.
    std::unique_ptr<OrderStore> Shop() {
        std::unique_ptr<OrderStore> store = stores_.Open(QStringLiteral("stats-%1").arg(next_++));
        if (!store) return store;
        QList<FoldedOrder> page;
        for (const Sale& sale : kDownloaded) page.append(Folded(sale));
        if (!StoreOrderPage(*store, page, u"waitsellersend"_s)) return nullptr;
        // An order an older version stored: no line rows until statistics first read its range.
        if (!store->Append(u"订单详表"_s, {{u"订单号"_s, u"1007"_s},
                                           {u"付款时间"_s, u"2026-12-02 12:00:00"_s},
                                           {u"宝贝名称"_s, u"手套"_s},
                                           {u"子单价"_s, u"15"_s},
                                           {u"子数量"_s, u"4"_s},
                                           {u"子优惠"_s, u"0"_s},
                                           {u"数量"_s, 4},
                                           {u"商品总价"_s, 60.0},
                                           {u"收货人地址"_s, u"上海市 上海市 浦东新区"_s},
                                           {u"订单状态"_s, u"success"_s}}))
            return nullptr;
        // 连衣裙 has a short name, so its products show as 裙. 帽子 and 手套 have none and show their full
        // names. 围巾 is left out of this table, so its pieces go to the 未指定 supplier.
        for (const auto& [name, short_name, supplier] :
             {std::tuple{u"连衣裙"_s, u"裙"_s, u"一号档"_s}, std::tuple{u"帽子"_s, QString(), u"二号档"_s},
              std::tuple{u"手套"_s, QString(), u"一号档"_s}})
            if (!store->Execute(
                    u"INSERT INTO [宝贝档口对应表] (宝贝名称, 宝贝简称, 供货商) VALUES (?, ?, ?)"_s,
                    {name, short_name, supplier}))
                return nullptr;
        return store;
    }

    // Flattens products to "label pieces yuan" so a whole ranking compares in one QCOMPARE; the
    // label is the short name where one is set.
    static QStringList Products(const QList<SalesProduct>& products) {
        QStringList texts;
        for (const SalesProduct& product : products)
            texts.append(QStringLiteral("%1 %2 %3")
                             .arg(product.Label())
                             .arg(product.pieces)
                             .arg(YuanText(product.amount_fen)));
        return texts;
    }

    // Flattens name-and-count pairs, such as the supplier and province breakdowns, to "name
    // count".
    static QStringList Counts(const QList<SalesCount>& counts) {
        QStringList texts;
        for (const SalesCount& count : counts)
            texts.append(QStringLiteral("%1 %2").arg(count.name).arg(count.count));
        return texts;
    }

  private slots:
    void initTestCase() { qInfo("store: %s", stores_.Name()); }

    void everyFigureOfTheRangeIsExact() {
        std::unique_ptr<OrderStore> store = Shop();
        QVERIFY(store);
        SalesFigures figures;
        QString error;
        QVERIFY2(ReadSalesFigures(*store, kRange, &figures, &error), qPrintable(error));

        // Five orders (the one without line rows included), each counted once whatever its lines.
        QCOMPARE(figures.orders, 5);
        // 3 + 1 + 5 + 1 + 4, from 1001, 1002, 1003, 1004 and 1007.
        QCOMPARE(figures.pieces, 14);
        // The amount comes from the orders' totals, not their lines: 230.5 + 100.1 + 130.0 + 35.0
        // + 60.0 = 555.60.
        QCOMPARE(YuanText(figures.amount_fen), u"555.60"_s);
        // 555.60 spread over 5 orders is 111.12.
        QCOMPARE(YuanText(figures.AverageFen()), u"111.12"_s);
        QCOMPARE(figures.refunds, 2);
        // Two refunds in five orders.
        QCOMPARE(figures.RefundShare(), 0.4);

        // One entry per day of the range; 12-02 has an entry only because of 1007, the order
        // written without line rows.
        QCOMPARE(figures.days.size(), 3);
        QStringList days;
        for (const SalesDay& day : figures.days)
            days.append(QStringLiteral("%1 %2 %3")
                            .arg(day.day.toString(u"MM-dd"_s))
                            .arg(day.orders)
                            .arg(YuanText(day.amount_fen)));
        // 12-01 is 230.50 + 100.10, and 12-03 is 130.00 + 35.00.
        QCOMPARE(days, (QStringList{u"12-01 2 330.60"_s, u"12-02 1 60.00"_s, u"12-03 2 165.00"_s}));

        // Lines: price × pieces less the line's discount; ties by name; the short name where set.
        QCOMPARE(Products(figures.top_by_pieces),
                 (QStringList{u"帽子 4 80.50"_s, u"手套 4 60.00"_s, u"围巾 3 105.00"_s, u"裙 3 290.00"_s}));
        // Worked from the lines. 连衣裙 is 100 × 2 − 10 from 1001 plus 100 × 1 from 1002, so 290 for
        // 3 pieces. 围巾 is 35 × 2 + 35 = 105. 帽子 is 20.5 × 1 + 20.5 × 3 − 1.5 = 80.50. 手套 is 15 × 4
        // = 60. In the piece ranking above, the ties at 4 and at 3 fall by name.
        QCOMPARE(Products(figures.top_by_amount),
                 (QStringList{u"裙 3 290.00"_s, u"围巾 3 105.00"_s, u"帽子 4 80.50"_s, u"手套 4 60.00"_s}));
        // The label shows the short name, but name keeps the full product name.
        QCOMPARE(figures.top_by_amount.front().name, u"连衣裙"_s);
        // 一号档 is 连衣裙's 3 plus 手套's 4. 二号档 is 帽子's 4. 围巾's 3 have no supplier row.
        QCOMPARE(Counts(figures.supplier_pieces), (QStringList{u"一号档 7"_s, u"二号档 4"_s, u"未指定 3"_s}));
        // 1001 and 1003 both count as 浙江省, even though 1003's address has no spaces between its
        // parts. 1004's address, stored as "0", counts under 未知.
        QCOMPARE(Counts(figures.province_orders),
                 (QStringList{u"浙江省 2"_s, u"上海市 1"_s, u"广东省 1"_s, u"未知 1"_s}));

        // A day with nothing sold, and a range the store cannot give.
        QVERIFY(ReadSalesFigures(*store, {QDate(2027, 1, 1), QDate(2027, 1, 1)}, &figures, &error));
        QCOMPARE(figures.orders, 0);
        // With no orders the average comes out 0, and the single day of the range still gets its
        // own entry.
        QCOMPARE(figures.AverageFen(), 0);
        QCOMPARE(figures.days.size(), 1);
        QVERIFY(figures.top_by_pieces.isEmpty());
        // A range whose first day comes after its last is refused, with a reason written to error.
        QVERIFY(!ReadSalesFigures(*store, {QDate(2026, 12, 3), QDate(2026, 12, 1)}, &figures, &error));
        QVERIFY(!error.isEmpty());
    }

    void editedQuantitiesAndNewDownloadsMoveTheProducts() {
        std::unique_ptr<OrderStore> store = Shop();
        QVERIFY(store);
        // Finds 1001's stored row so its quantities can be edited by ID.
        RecordCursor first = store->Query(u"SELECT ID FROM [订单详表] WHERE 订单号 = '1001'"_s);
        QVERIFY(first.Next());
        const qint64 id = first.Integer(u"ID"_s);
        first.Close();
        // 1001's lines become 4 连衣裙 and 1 帽子, 5 pieces in all.
        QVERIFY(SaveQuantities(*store, id, u"4 + 1"_s, 5));
        // The platform now gives the second order another price; the download writes its lines again (its
        // pieces stay as stored, as an edited quantity does).
        Sale changed = kDownloaded[1];
        changed.prices = u"120"_s;
        QVERIFY(StoreOrderPage(*store, {Folded(changed)}, u"waitsellersend"_s));

        SalesFigures figures;
        QString error;
        QVERIFY2(ReadSalesFigures(*store, kRange, &figures, &error), qPrintable(error));
        // 14 − 3 + 5 after 1001's edit; 1002 keeps its one piece.
        QCOMPARE(figures.pieces, 16);
        // 连衣裙 is now 100 × 4 − 10 from 1001 plus 120 × 1 from 1002's rewritten line, so 390 + 120
        // = 510 for 4 + 1 pieces. 帽子 keeps 1001's single piece.
        QCOMPARE(Products(figures.top_by_pieces),
                 (QStringList{u"裙 5 510.00"_s, u"帽子 4 80.50"_s, u"手套 4 60.00"_s, u"围巾 3 105.00"_s}));
    }

    void figuresExportAsWorkbookSheets() {
        std::unique_ptr<OrderStore> store = Shop();
        QVERIFY(store);
        SalesFigures figures;
        QString error;
        // Stopped after the orders pass: no figures, the reason said; the steps were told as they went.
        QList<int> steps;
        RunWatch watch;
        // The read reports its steps as counts done out of a total of 3.
        watch.progress = [&steps](int done, int total) {
            QCOMPARE(total, 3);
            steps.append(done);
        };
        // stopped turns true once steps 0, 1 and 2 have been reported, so the read ends before
        // reporting 3 and leaves figures at their defaults.
        watch.stopped = [&steps] { return steps.size() == 3; };
        QVERIFY(!ReadSalesFigures(*store, kRange, &figures, &error, watch));
        QCOMPARE(error, kStatisticsCancelledText);
        QCOMPARE(steps, (QList<int>{0, 1, 2}));
        QCOMPARE(figures.orders, 0);
        // With no stop check, the same watch sees every step through to 3.
        watch.stopped = {};
        steps.clear();
        QVERIFY(ReadSalesFigures(*store, kRange, &figures, &error, watch));
        QCOMPARE(steps, (QList<int>{0, 1, 2, 3}));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"销售统计.xlsx"_s);
        QVERIFY2(ExportSalesFigures(figures, path, &error), qPrintable(error));
        QProcess reader;
        // xlsx2csv with -a writes every sheet, each under a line naming it, so one text search
        // covers all the sheets.
        reader.start(u"xlsx2csv"_s, {u"-a"_s, path});
        QVERIFY(reader.waitForFinished(30000));
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        // The summary row is first day, last day, orders, pieces, amount, average, refunds and
        // refund share. They are written as numbers, hence 555.6 and 60 without trailing zeros.
        for (const QString& expected :
             {u"- 汇总"_s, u"2026-12-01,2026-12-03,5,14,555.6,111.12,2,0.4"_s, u"- 每日"_s,
              u"2026-12-02,1,60"_s, u"- 商品（金额）"_s, u"连衣裙,裙,3,290"_s, u"- 档口"_s, u"一号档,7"_s,
              u"- 省份"_s, u"未知,1"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));
        // A path inside a folder that does not exist makes the export fail.
        QVERIFY(!ExportSalesFigures(figures, dir.filePath(u"no/such/folder/x.xlsx"_s), &error));
    }

    // The window over the same shop: the period chosen, the figures under the charts, a chart as a PNG of
    // its size, the workbook, and a range that ends before it starts.
    void windowDrawsTheChosenRange() {
        if (stores_.Shared()) QSKIP("the window reads either store the same way; shown on SQLite");
        std::unique_ptr<OrderStore> store = Shop();
        QVERIFY(store);
        AppSession session;
        // Fixes today at 12-03 noon, so the period the window opens on ends before 1006 on 12-04.
        session.clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 3), QTime(12, 0)));
        QList<MessageRequest> messages;
        // Each message box is recorded and answered with 0 instead of being shown.
        session.message_boxes.SetAnswerer([&messages](const MessageRequest& request) {
            messages.append(request);
            return 0;
        });
        QTemporaryDir dir;
        // Save dialogs answer with the suggested file name placed in the temporary folder, so each
        // saved file can be looked up by that name.
        session.dialogs.SetFileAnswerer(
            [&dir](const FileRequest& request) { return dir.filePath(request.suggested.section(u'/', -1)); });

        // Names that look like markup are shown as typed.
        QVERIFY(
            store->Execute(u"UPDATE [宝贝档口对应表] SET 宝贝简称='<h1>裙</h1>' WHERE 宝贝名称='连衣裙'"_s));
        QVERIFY(store->Execute(
            u"UPDATE [宝贝档口对应表] SET 供货商='<font size=7 color=red>二号档</font>' WHERE 供货商='二号档'"_s));
        SalesStatisticsWindow window(session, *store);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* summary = window.findChild<QLabel*>(u"汇总标签"_s);
        // Thirty days back from today: the order of 11-30 counts too.
        QVERIFY2(summary->text().contains(u"订单 6 单"_s), qPrintable(summary->text()));
        // Thirty days stand up on their axis, so each one reads; the ranking and the stalls are plain text.
        const auto day_axis = [&window] {
            return qobject_cast<QBarCategoryAxis*>(ChartOf(window, 0)->axes(Qt::Horizontal).front());
        };
        // A thirty-day period gives at least 28 day categories, and with that many the labels are
        // turned upright.
        QVERIFY(day_axis()->count() >= 28);
        QCOMPARE(day_axis()->labelsAngle(), -90);
        const QStringList ranked =
            qobject_cast<QBarCategoryAxis*>(ChartOf(window, 1)->axes(Qt::Vertical).front())->categories();
        // The short name reaches the ranking axis with its angle brackets escaped, so the label
        // prints the markup as text.
        QVERIFY2(ranked.join(u' ').contains(u"&lt;h1&gt;裙"_s), qPrintable(ranked.join(u' ')));
        QStringList slices;
        // The fourth chart is a pie whose slices are labelled by supplier.
        for (QPieSlice* slice : qobject_cast<QPieSeries*>(ChartOf(window, 3)->series().front())->slices())
            slices.append(slice->label());
        QVERIFY2(slices.join(u' ').contains(u"&lt;font size=7 color=red&gt;二号档"_s),
                 qPrintable(slices.join(u' ')));

        // The combo's index follows SalesPeriod's values, so the enum value picks the chosen-range
        // entry.
        window.findChild<QComboBox*>(u"统计时段"_s)->setCurrentIndex(static_cast<int>(SalesPeriod::kChosen));
        window.findChild<QDateEdit*>(u"开始日期"_s)->setDate(QDate(2026, 12, 1));
        window.findChild<QDateEdit*>(u"结束日期"_s)->setDate(QDate(2026, 12, 3));
        QTest::mouseClick(window.findChild<QPushButton*>(u"统计按钮"_s), Qt::LeftButton);
        // The same figures as the direct read, with the refund share shown as a percentage to one
        // decimal.
        QCOMPARE(
            summary->text(),
            u"2026-12-01 至 2026-12-03　订单 5 单　件数 14 件　金额 ¥555.60　客单价 ¥111.12　退款 2 单（40.0%）"_s);
        auto* bars = qobject_cast<QBarSeries*>(ChartOf(window, 0)->series().front());
        QVERIFY(bars);
        // Three days give three bars, few enough that the labels lie flat again.
        QCOMPARE(bars->barSets().front()->count(), 3);
        QCOMPARE(day_axis()->labelsAngle(), 0);
        // The middle bar is 12-02's single order, so the bars count orders.
        QCOMPARE(bars->barSets().front()->at(1), 1.0);

        window.findChild<QTabWidget*>(u"图表页"_s)->setCurrentIndex(1);
        QTest::mouseClick(window.findChild<QPushButton*>(u"保存图片按钮"_s), Qt::LeftButton);
        // The file carries the name the save dialog suggested for the second tab's chart.
        const QImage image(dir.filePath(u"热销商品（件数）.png"_s));
        // The PNG has the chart widget's size in device pixels.
        QCOMPARE(image.size(), window.Charts()[1]->size() * window.devicePixelRatio());
        QSet<QRgb> colours;
        // Every seventh pixel across the middle row is sampled; more than three distinct colours
        // shows that something was drawn.
        for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, image.height() / 2));
        QVERIFY2(colours.size() > 3, "the picture shows the chart, not an empty area");
        QTest::mouseClick(window.findChild<QPushButton*>(u"导出按钮"_s), Qt::LeftButton);
        // The suggested workbook name carries both dates of the range.
        QVERIFY(QFile::exists(dir.filePath(u"销售统计20261201至20261203.xlsx"_s)));
        // None of the saves raised a message box.
        QVERIFY(messages.isEmpty());

        window.findChild<QDateEdit*>(u"开始日期"_s)->setDate(QDate(2026, 12, 5));
        QTest::mouseClick(window.findChild<QPushButton*>(u"统计按钮"_s), Qt::LeftButton);
        // A start of 12-05 after an end of 12-03 is refused with one message.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.front().text, u"开始日期不能晚于结束日期"_s);
        QCOMPARE(window.Figures().orders, 5);  // the figures on show stay
    }

    void periodsAndMoneyText() {
        // With today on 12-14, seven days runs 12-08 through 12-14 and thirty days runs 11-15
        // through 12-14, both counting today; this month starts on the 1st.
        const QDate today(2026, 12, 14);
        struct Case {
            SalesPeriod period;
            QDate first;
            QDate last;
        };
        for (const Case& c : {Case{SalesPeriod::kToday, today, today},
                              Case{SalesPeriod::kYesterday, QDate(2026, 12, 13), QDate(2026, 12, 13)},
                              Case{SalesPeriod::kSevenDays, QDate(2026, 12, 8), today},
                              Case{SalesPeriod::kThirtyDays, QDate(2026, 11, 15), today},
                              Case{SalesPeriod::kThisMonth, QDate(2026, 12, 1), today}}) {
            const SalesRange range = RangeOf(c.period, today);
            QCOMPARE(range.first, c.first);
            QCOMPARE(range.last, c.last);
        }
        // A chosen range ends at the start of the day after its last day. 2026 has no 29 February,
        // so a range ending 03-01 runs to 03-02 00:00:00.
        const SalesRange chosen = RangeOf(SalesPeriod::kChosen, today, QDate(2026, 2, 27), QDate(2026, 3, 1));
        QCOMPARE(chosen.FromText(), u"2026-02-27 00:00:00"_s);
        QCOMPARE(chosen.ToText(), u"2026-03-02 00:00:00"_s);
        // Fen are shown as yuan with two decimals and any minus sign in front. The smallest qint64
        // must still come out whole, −9223372036854775808 fen as −92233720368547758.08, where
        // negating it first would overflow.
        for (const auto& [fen, text] :
             {std::pair{qint64(0), u"0.00"_s}, std::pair{qint64(5), u"0.05"_s},
              std::pair{qint64(-150), u"-1.50"_s}, std::pair{qint64(123456), u"1234.56"_s},
              std::pair{std::numeric_limits<qint64>::min(), u"-92233720368547758.08"_s}})
            QCOMPARE(YuanText(fen), text);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication is made first because the window test needs widgets; RunOnBothStores then runs
    // the test class against the stores.
    return RunOnBothStores<StatisticsTest>(argc, argv);
}

#include "test_statistics.moc"
