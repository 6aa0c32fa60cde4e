#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "common/Notifier.h"
#include "config/RunDirectory.h"
#include "orders/OrderListModel.h"
#include "platform/HttpClient.h"
#include "printing/DeliveryList.h"
#include "printing/PickingList.h"
#include "printing/PictureCache.h"
#include "printing/TableExport.h"
#include "printing/report/ReportDocument.h"
#include "refdata/Suppliers.h"
#include "store/OrderStore.h"
#include "support/PdfTools.h"
#include "support/StandIn.h"

using namespace oa;

namespace {

class SilentNotifier : public Notifier {
  public:
    void Notify(const QString&, const QString&) override {}
};

QByteArray Png(const QColor& color) {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An order as a list row holds it: lines joined with " + ".
DeliveryOrder Order(const QString& number, const QString& buyer, const QString& receiver,
                    const QStringList& products, const QStringList& attributes, const QStringList& quantities,
                    const QStringList& pictures = {}) {
    DeliveryOrder delivery;
    delivery.order.order_number = number;
    delivery.order.buyer = buyer;
    delivery.order.receiver = receiver;
    delivery.order.merge_key = buyer + QStringLiteral("☆  |@+@| ") + receiver;
    delivery.order.product_names = products.join(QStringLiteral(" + "));
    delivery.order.attributes = attributes.join(QStringLiteral(" + "));
    delivery.order.line_quantities = quantities.join(QStringLiteral(" + "));
    delivery.order.quantity = QStringLiteral("3");
    delivery.order.message = QStringLiteral("请尽快发货");
    QStringList prices;
    QStringList discounts;
    for (qsizetype j = 0; j < products.size(); ++j) {
        prices.append(QStringLiteral("%1.50").arg(10 + j));
        discounts.append(QStringLiteral("0"));
    }
    delivery.line_prices = prices.join(QStringLiteral(" + "));
    delivery.line_discounts = discounts.join(QStringLiteral(" + "));
    delivery.pictures = pictures.join(QStringLiteral(" + "));
    delivery.goods_total = QStringLiteral("88.50");
    delivery.freight = QStringLiteral("6");
    return delivery;
}

const QString kZhao =
    QStringLiteral("赵一, 13800000001, 0571-88886666, 浙江省 杭州市 西湖区 文三路1号(310012)");
const QString kQian = QStringLiteral("钱二, 13900000002, , 江苏省 南京市 鼓楼区 中山路2号(210000)");

}  // namespace

class DeliveryNotesTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    std::unique_ptr<OrderStore> store_;
    RunDirectory run_dir_;

    QList<QVariantMap> PrintList() {
        QList<QVariantMap> rows;
        RecordCursor cursor = store_->Query(QStringLiteral("SELECT * FROM [打印列表] ORDER BY rowid"));
        while (cursor.Next()) {
            QVariantMap row;
            const QSqlRecord record = cursor.Record();
            for (int i = 0; i < record.count(); ++i) row.insert(record.fieldName(i), cursor.ValueAt(i));
            rows.append(row);
        }
        return rows;
    }

    QString Render(const QString& template_path, bool merge, int* pages) {
        ReportDocument report;
        if (!report.LoadFromFile(template_path)) return report.LastError();
        report.SetConnection(store_->Path());
        report.ParameterByName(QStringLiteral("发件人诚信通")).AsString = QStringLiteral("shop_seller");
        report.Group(QStringLiteral("Group1")).SetByFields(DeliveryGrouping(merge));
        const QString pdf = dir_.filePath(QStringLiteral("notes.pdf"));
        if (!report.RenderToPdf(pdf)) return report.LastError();
        *pages = PdfPageCount(pdf);
        return PdfText(pdf);
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        run_dir_ = RunDirectory(dir_.filePath(QStringLiteral("run")));
        QVERIFY(SeedRunDirectory(run_dir_.Root(), qEnvironmentVariable("OA_RUN_DIR")));
        QString error;
        QVERIFY(EnsureUserDatabase(run_dir_.TemplateDatabase(), dir_.filePath(QStringLiteral("Database.db")),
                                   &error));
        store_ = OrderStore::Open(dir_.filePath(QStringLiteral("Database.db")), &error);
        QVERIFY2(store_, qPrintable(error));
        QVERIFY(store_->Execute(
            QStringLiteral("INSERT INTO [宝贝档口对应表] (宝贝名称, 宝贝简称) VALUES ('连衣裙', '裙A')")));
    }

    // One row per line with the order's and recipient's fields on each; the attribute and short-name rules.
    void oneRowPerLineWithEveryField() {
        const QList<DeliveryOrder> orders = {Order(
            QStringLiteral("P1"), QStringLiteral("buyer1"), kZhao,
            {QStringLiteral("连衣裙"), QStringLiteral("衬衫"), QStringLiteral("袜子")},
            {QStringLiteral("颜色：红色|尺码：XL|"), QStringLiteral("0|"), QStringLiteral("0|尺码：M|")},
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})};
        QVERIFY(BuildDeliveryList(*store_, orders, ProductTableShortNames(*store_)));
        const QList<QVariantMap> rows = PrintList();
        QCOMPARE(rows.size(), 3);
        for (const QVariantMap& row : rows) {
            QCOMPARE(row[QStringLiteral("订单号")].toString(), QStringLiteral("P1"));
            QCOMPARE(row[QStringLiteral("收件人姓名")].toString(), QStringLiteral("赵一"));
            QCOMPARE(row[QStringLiteral("收件人电话")].toString(), QStringLiteral("0571-88886666"));
            QCOMPARE(row[QStringLiteral("收件人手机")].toString(), QStringLiteral("13800000001"));
            QCOMPARE(row[QStringLiteral("收件人省")].toString(), QStringLiteral("浙江省"));
            QCOMPARE(row[QStringLiteral("收件人区县")].toString(), QStringLiteral("西湖区"));
            QCOMPARE(row[QStringLiteral("收件人邮编")].toString(), QStringLiteral("310012"));
            QCOMPARE(row[QStringLiteral("买家会员名")].toString(), QStringLiteral("buyer1"));
            QCOMPARE(row[QStringLiteral("运费")].toString(), QStringLiteral("6"));
            QCOMPARE(row[QStringLiteral("商品总价")].toString(), QStringLiteral("88.50"));
            QCOMPARE(row[QStringLiteral("买家留言")].toString(), QStringLiteral("请尽快发货"));
        }
        QCOMPARE(rows[0][QStringLiteral("宝贝名称")].toString(), QStringLiteral("连衣裙"));
        QCOMPARE(rows[0][QStringLiteral("宝贝简称")].toString(), QStringLiteral("裙A"));
        QCOMPARE(rows[1][QStringLiteral("宝贝简称")].toString(), QString());
        QCOMPARE(rows[0][QStringLiteral("销售属性")].toString(), QStringLiteral("颜色：红色尺码：XL"));
        QCOMPARE(rows[1][QStringLiteral("销售属性")].toString(), QString());
        QCOMPARE(rows[2][QStringLiteral("销售属性")].toString(), QStringLiteral("尺码：M"));
        QCOMPARE(rows[1][QStringLiteral("单价")].toString(), QStringLiteral("11.50"));
        QCOMPARE(rows[2][QStringLiteral("数量")].toString(), QStringLiteral("3"));
        QVERIFY(rows[0][QStringLiteral("宝贝图片")].toByteArray().isEmpty());
    }

    // Merge mode gives one note for two orders to the same buyer and address; one by one gives two. The
    // notes read back with the recipient, every line and the totals.
    void notesGroupAndReadBack() {
        const QList<DeliveryOrder> orders = {
            Order(QStringLiteral("P1"), QStringLiteral("buyer1"), kZhao, {QStringLiteral("连衣裙")},
                  {QStringLiteral("颜色：红色|")}, {QStringLiteral("2")}),
            Order(QStringLiteral("P2"), QStringLiteral("buyer1"), kZhao, {QStringLiteral("衬衫")},
                  {QStringLiteral("0|")}, {QStringLiteral("1")}),
            Order(QStringLiteral("P3"), QStringLiteral("buyer2"), kQian, {QStringLiteral("袜子")},
                  {QStringLiteral("0|")}, {QStringLiteral("5")})};
        QVERIFY(BuildDeliveryList(*store_, orders, ProductTableShortNames(*store_)));
        int pages = 0;
        const QString merged = Render(run_dir_.DeliveryNotePlainTemplate(), true, &pages);
        QCOMPARE(pages, 2);
        for (const QString& text :
             {QStringLiteral("赵一"), QStringLiteral("钱二"), QStringLiteral("连衣裙"),
              QStringLiteral("衬衫"), QStringLiteral("袜子"), QStringLiteral("红色"), QStringLiteral("88.50"),
              QStringLiteral("shop_seller"), QStringLiteral("13900000002")})
            QVERIFY2(merged.contains(text), qPrintable(text + QStringLiteral(" missing in:\n") + merged));
        const QString single = Render(run_dir_.DeliveryNotePlainTemplate(), false, &pages);
        QCOMPARE(pages, 3);
        QCOMPARE(single.count(QStringLiteral("赵一")), 2);
        // Digits read back from the text layer as printed, also after letters.
        for (const QString& number : {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")})
            QVERIFY2(single.contains(number), qPrintable(single));
    }

    // Pictures come once per address, at most `parallelism` at once; the second build fetches nothing; a
    // failed or non-picture address leaves the cell empty and is not kept.
    void picturesAreFetchedOnceAndKept() {
        int requests = 0;
        int in_flight = 0;
        int most_in_flight = 0;
        StandIn server([&](const QUrl& target, QTcpSocket* socket) {
            ++requests;
            if (target.path().contains(QStringLiteral("missing"))) {
                StandIn::Reply(socket, "<html>404</html>", "text/html");
                return;
            }
            ++in_flight;
            most_in_flight = std::max(most_in_flight, in_flight);
            QTimer::singleShot(40, socket, [socket, &in_flight] {
                --in_flight;
                StandIn::Reply(socket, Png(Qt::red), "image/png");
            });
        });
        QStringList addresses;
        for (int i = 0; i < 8; ++i)
            addresses.append(server.Base() + QStringLiteral("/pictures/p%1.png").arg(i));
        addresses << addresses[0] << server.Base() + QStringLiteral("/missing.png") << QString();
        QNetworkAccessManager network;
        SilentNotifier notifier;
        HttpClient http(network, notifier, 5000);
        PictureCache cache(dir_.filePath(QStringLiteral("cache")));
        QList<QByteArray> pictures = cache.Pictures(http, addresses, 3);
        QCOMPARE(pictures.size(), addresses.size());
        QCOMPARE(requests, 9);
        QCOMPARE(cache.LastRequests(), 9);
        QVERIFY(most_in_flight <= 3 && most_in_flight >= 2);
        for (int i = 0; i < 9; ++i) QVERIFY(!QImage::fromData(pictures[i]).isNull());
        QVERIFY(pictures[9].isEmpty() && pictures[10].isEmpty());

        requests = 0;
        pictures = cache.Pictures(http, addresses, 3);
        QCOMPARE(requests, 1);  // only the address that gave no picture
        QVERIFY(!pictures[7].isEmpty());

        // The list carries the bytes in the row of their line, and the picture note shows them.
        QList<DeliveryOrder> orders = {Order(
            QStringLiteral("P9"), QStringLiteral("buyer9"), kQian,
            {QStringLiteral("连衣裙"), QStringLiteral("衬衫")}, {QStringLiteral("0|"), QStringLiteral("0|")},
            {QStringLiteral("1"), QStringLiteral("1")}, {addresses[0], addresses[9]})};
        const QStringList wanted = DeliveryPictureAddresses(orders);
        QCOMPARE(wanted, (QStringList{addresses[0], addresses[9]}));
        QVERIFY(BuildDeliveryList(*store_, orders, ProductTableShortNames(*store_),
                                  cache.Pictures(http, wanted, 4)));
        const QList<QVariantMap> rows = PrintList();
        QVERIFY(!rows[0][QStringLiteral("宝贝图片")].toByteArray().isEmpty());
        QVERIFY(rows[1][QStringLiteral("宝贝图片")].toByteArray().isEmpty());
        ReportDocument report;
        QVERIFY(report.LoadFromFile(run_dir_.DeliveryNotePictureTemplate()));
        report.SetConnection(store_->Path());
        const QString pdf = dir_.filePath(QStringLiteral("pictures.pdf"));
        QVERIFY2(report.RenderToPdf(pdf), qPrintable(report.LastError()));
        QCOMPARE(PdfImageCount(pdf), 1);
    }

    // Only web addresses are fetched (a file:// address reads nothing); a cut-off picture is not kept, so the
    // next print asks again; the folder stays under its bound, the pictures used longest ago going first.
    void pictureCacheKeepsOnlyWholeWebPictures() {
        int requests = 0;
        StandIn server([&](const QUrl& target, QTcpSocket* socket) {
            ++requests;
            QImage image(120, 120, QImage::Format_RGB32);
            image.fill(QColor::fromRgb(static_cast<QRgb>(qHash(target.path()))));
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 120; ++x) image.setPixel(x, y, qRgb(x * 2, y * 2, (x * y) % 256));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            if (target.path().contains(QStringLiteral("cut"))) bytes.truncate(bytes.size() / 2);
            StandIn::Reply(socket, bytes, "image/png");
        });
        const QString secret = dir_.filePath(QStringLiteral("secret.png"));
        QFile local(secret);
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write(Png(Qt::green));
        local.close();
        QNetworkAccessManager network;
        SilentNotifier notifier;
        HttpClient http(network, notifier, 5000);
        const QString folder = dir_.filePath(QStringLiteral("bounded"));
        QStringList addresses = {QUrl::fromLocalFile(secret).toString(),
                                 server.Base() + QStringLiteral("/cut.png")};
        for (int i = 0; i < 6; ++i) addresses.append(server.Base() + QStringLiteral("/p%1.png").arg(i));
        QList<QByteArray> pictures = PictureCache(folder).Pictures(http, addresses, 2);
        QVERIFY(pictures[0].isEmpty() && pictures[1].isEmpty());
        QCOMPARE(requests, 7);
        QVERIFY(!QFileInfo::exists(PictureCache(folder).FileOf(addresses[0])));
        QVERIFY(!QFileInfo::exists(PictureCache(folder).FileOf(addresses[1])));
        requests = 0;
        PictureCache(folder).Pictures(http, addresses, 2);
        QCOMPARE(requests, 1);                                                   // the cut-off one, again
        QVERIFY(!QFileInfo::exists(PictureCache(folder).FileOf(addresses[1])));  // and nothing left for it

        // A bound of about three pictures: after six more, the folder holds no more than the bound.
        qint64 picture = 0;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
            picture = std::max(picture, file.size());
        QVERIFY(picture > 0);
        const qint64 bound = picture * 3 + picture / 2;
        PictureCache bounded(folder, bound);
        QStringList more;
        for (int i = 6; i < 12; ++i) more.append(server.Base() + QStringLiteral("/p%1.png").arg(i));
        pictures = bounded.Pictures(http, more, 2);
        for (const QByteArray& bytes : pictures) QVERIFY(!bytes.isEmpty());
        qint64 total = 0;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) total += file.size();
        QVERIFY2(total <= bound, qPrintable(QStringLiteral("%1 > %2").arg(total).arg(bound)));
        // What stays is the newest: none of the pictures used before these six.
        for (qsizetype i = 2; i < addresses.size(); ++i)
            QVERIFY(!QFileInfo::exists(bounded.FileOf(addresses[i])));
        QVERIFY(std::any_of(more.cbegin(), more.cend(), [&bounded](const QString& address) {
            return QFileInfo::exists(bounded.FileOf(address));
        }));
    }

    // A workbook cell keeps a text with a NUL (as U+FFFD) and cuts one past Excel's 32,767 characters with a
    // visible mark, saying so; every row is there.
    void workbookCellsKeepHostileText() {
        const QString xlsx = dir_.filePath(QStringLiteral("hostile.xlsx"));
        QString error;
        QString notice;
        QVERIFY2(ExportTable({QStringLiteral("a"), QStringLiteral("b")},
                             {{QString(QStringLiteral("前") + QChar(0) + QStringLiteral("后")),
                               QString(40000, QLatin1Char('x'))},
                              {QStringLiteral("next"), 1}},
                             xlsx, TableFormat::kXlsx, &error, &notice),
                 qPrintable(error));
        QVERIFY2(notice.startsWith(QStringLiteral("1个单元格")), qPrintable(notice));
        QProcess reader;
        reader.start(QStringLiteral("xlsx2csv"), {xlsx});
        QVERIFY(reader.waitForFinished(30000));
        const QString read = QString::fromUtf8(reader.readAllStandardOutput());
        QVERIFY2(read.contains(QString(QStringLiteral("前") + QChar(0xFFFD) + QStringLiteral("后"))),
                 qPrintable(read.left(80)));
        QVERIFY(read.contains(QStringLiteral("…（已截断）")));
        QVERIFY(read.contains(QStringLiteral("next,1")));
    }

    // Stopped part way, an export writes nothing and leaves the older file whole; the watch heard the rows.
    void aStoppedExportWritesNothing_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("csv") << static_cast<int>(TableFormat::kCsv);
        QTest::newRow("xlsx") << static_cast<int>(TableFormat::kXlsx);
    }
    void aStoppedExportWritesNothing() {
        QFETCH(int, format);
        const QString path = dir_.filePath(QStringLiteral("stopped-%1").arg(format));
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
        older.close();
        QList<QVariantList> rows;
        for (int i = 0; i < 2000; ++i) rows.append({QStringLiteral("row %1").arg(i), i});
        QList<int> told;
        RunWatch watch;
        watch.progress = [&told](int done, int) { told.append(done); };
        watch.stopped = [&told] { return told.size() > 2; };
        QString error;
        QVERIFY(!ExportTable({QStringLiteral("a"), QStringLiteral("b")}, rows, path,
                             static_cast<TableFormat>(format), &error, nullptr, watch));
        QCOMPARE(error, kExportCancelledText);
        QCOMPARE(told, (QList<int>{0, 500, 1000}));
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        // Not stopped: written whole, the last word the total.
        told.clear();
        watch.stopped = {};
        QVERIFY2(ExportTable({QStringLiteral("a"), QStringLiteral("b")}, rows, path,
                             static_cast<TableFormat>(format), &error, nullptr, watch),
                 qPrintable(error));
        QCOMPARE(told.last(), 2000);
    }

    // Two orders with the same product and attribute give one row with the summed quantity; an assignment
    // to a product the product table lacks is kept; the exports hold the window's rows and total.
    void pickingListSumsAssignsAndExports() {
        const QList<DeliveryOrder> orders = {
            Order(QStringLiteral("P1"), QStringLiteral("buyer1"), kZhao,
                  {QStringLiteral("连衣裙"), QStringLiteral("T恤, \"新款\"")},
                  {QStringLiteral("颜色：红色|"), QStringLiteral("0|")},
                  {QStringLiteral("2"), QStringLiteral("1")}),
            Order(QStringLiteral("P2"), QStringLiteral("buyer2"), kQian, {QStringLiteral("连衣裙")},
                  {QStringLiteral("颜色：红色|")}, {QStringLiteral("3")})};
        QVERIFY(BuildDeliveryList(*store_, orders, ProductTableShortNames(*store_)));
        QList<PickingRow> rows;
        QVERIFY(ReadPickingList(*store_, &rows));
        QCOMPARE(rows.size(), 2);
        const auto dress = std::find_if(rows.begin(), rows.end(), [](const PickingRow& row) {
            return row.product_name == QStringLiteral("连衣裙");
        });
        QCOMPARE(dress->quantity, 5);
        QCOMPARE(dress->short_name, QStringLiteral("裙A"));

        QVERIFY(AddSupplier(*store_, QStringLiteral("A档")));
        QVERIFY(AddSupplier(*store_, QStringLiteral("C档")));
        QVERIFY(AddSupplier(*store_, QStringLiteral("A档")));
        QCOMPARE(SupplierChoices(*store_), (QStringList{QStringLiteral("C档"), QStringLiteral("A档")}));
        QVERIFY(AssignSupplier(*store_, QStringLiteral("T恤, \"新款\""), QString(), QStringLiteral("C档")));
        QVERIFY(
            AssignSupplier(*store_, QStringLiteral("连衣裙"), QStringLiteral("裙A"), QStringLiteral("A档")));
        QVERIFY(ReadPickingList(*store_, &rows));
        QCOMPARE(rows[0].supplier, QStringLiteral("A档"));
        QCOMPARE(rows[1].supplier, QStringLiteral("C档"));
        QCOMPARE(rows[1].product_name, QStringLiteral("T恤, \"新款\""));
        QCOMPARE(PickingTotal(rows), 6);

        QString error;
        const QString csv = dir_.filePath(QStringLiteral("picking.csv"));
        const QString xlsx = dir_.filePath(QStringLiteral("picking.xlsx"));
        QVERIFY2(ExportPickingCsv(rows, csv, &error), qPrintable(error));
        QVERIFY2(ExportPickingXlsx(rows, xlsx, &error), qPrintable(error));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString written = QString::fromUtf8(bytes.mid(3));
        const QString expected = QStringLiteral(
            "宝贝名称,宝贝简称,销售属性,数量,供货商,供货商货号\r\n"
            "连衣裙,裙A,颜色：红色,5,A档,\r\n"
            "\"T恤, \"\"新款\"\"\",,,1,C档,\r\n"
            "合计,,,6,,\r\n");
        QCOMPARE(written, expected);
        // Stored attributes read in a table without their "|" separators.
        QCOMPARE(ReadableAttributes(QStringLiteral("颜色：红|尺码：XL + 0| + 均码|")),
                 QStringLiteral("颜色：红 尺码：XL +  + 均码"));
        // A buyer's or supplier's text that a spreadsheet would run as a formula is written as text.
        QList<PickingRow> hostile;
        for (const QString& name :
             {QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("+1"), QStringLiteral("-2+3"),
              QStringLiteral("@SUM(A1)"), QStringLiteral("\tcmd"), QStringLiteral("\r=1")})
            hostile.append({name, {}, {}, 1, QStringLiteral("=A档"), {}});
        const QString hostile_csv = dir_.filePath(QStringLiteral("hostile.csv"));
        QVERIFY2(ExportPickingCsv(hostile, hostile_csv, &error), qPrintable(error));
        QFile hostile_file(hostile_csv);
        QVERIFY(hostile_file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(hostile_file.readAll().mid(3))
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 8);
        for (int i = 1; i <= 6; ++i) {
            const QString first = lines[i].startsWith(QLatin1Char('"')) ? lines[i].mid(1) : lines[i];
            QVERIFY2(first.startsWith(QLatin1Char('\'')), qPrintable(lines[i]));
            QVERIFY2(lines[i].contains(QStringLiteral(",1,'=A档,")), qPrintable(lines[i]));
        }
        // The workbook as a standard reader sees it.
        QProcess reader;
        reader.start(QStringLiteral("xlsx2csv"), {xlsx});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.exitCode(), 0);
        QString read = QString::fromUtf8(reader.readAllStandardOutput());
        read.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QString plain = expected;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(read, plain);

        // An export that cannot be written says why and leaves nothing half-written.
        QVERIFY(!ExportPickingXlsx(rows, dir_.filePath(QStringLiteral("no/such/folder/x.xlsx")), &error));
        QVERIFY(!error.isEmpty());
    }

    void suppliersKeepTheirOrder() {
        QVERIFY(store_->Execute(QStringLiteral("DELETE FROM [供货商明细]")));
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            QVERIFY(AddSupplier(*store_, name));
        QList<Supplier> suppliers;
        QVERIFY(ListSuppliers(*store_, &suppliers));
        QCOMPARE(suppliers.size(), 3);
        QCOMPARE(suppliers[0].name + suppliers[1].name + suppliers[2].name, QStringLiteral("ABC"));
        QVERIFY(RemoveSupplier(*store_, suppliers[1].id));
        QVERIFY(ListSuppliers(*store_, &suppliers));
        QCOMPARE(suppliers[0].name + suppliers[1].name, QStringLiteral("AC"));
    }
};

QTEST_MAIN(DeliveryNotesTest)
#include "test_delivery_notes.moc"
