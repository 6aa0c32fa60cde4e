/*
 * Exercises the report engine end to end: a temporary run directory is seeded from the shipped
 * templates, an order store at Database.db gets three waybill rows, and each test loads a
 * template, renders it to PDF and inspects the result with the PdfTools helpers (page count, text,
 * images, barcodes, word positions). dir_, run_dir_ and store_ are set once in initTestCase and
 * shared by every test. The waybill table is never changed after setup, and
 * faultsAreReportedNeverPrinted relies on its count staying three. Tests that print from the
 * delivery-note table refill it first, so they do not depend on the order the tests run in. Other
 * tests paint single controls into images, run template queries under row and time limits, and
 * create or import waybill templates through WaybillTemplates.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "printing/WaybillTemplates.h"
#include "printing/report/ReportData.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportPainter.h"
#include "store/OrderStore.h"
#include "support/PdfTools.h"

using namespace oa;

namespace {

// One recipient row for the waybill table; number is both the waybill number and, with a "D"
// prefix, the order number.
struct Waybill {
    QString name, mobile, province, city, district, address, number;
};

// Order matters: waybillsPrintEveryRowInOrder expects the numbers in the PDF text in this order,
// and the barcode test expects the second row's number.
const QList<Waybill> kWaybills = {
    {QStringLiteral("张三"), QStringLiteral("13800000001"), QStringLiteral("浙江省"),
     QStringLiteral("杭州市"), QStringLiteral("西湖区"), QStringLiteral("文三路1号"),
     QStringLiteral("7700000001")},
    {QStringLiteral("李四"), QStringLiteral("13800000002"), QStringLiteral("广东省"),
     QStringLiteral("广州市"), QStringLiteral("天河区"), QStringLiteral("体育西路2号"),
     QStringLiteral("7700000002")},
    {QStringLiteral("王五"), QStringLiteral("13800000003"), QStringLiteral("江苏省"),
     QStringLiteral("南京市"), QStringLiteral("鼓楼区"), QStringLiteral("黄埔路3号 A座"),
     QStringLiteral("7700000003")},
};

// A delivery-note line: orders A and C go to the same buyer and address, B elsewhere.
struct Line {
    // Every column is a string, quantity included, because each one is written as a column value.
    QString order, buyer, name, product, quantity;
};

// Quantities per order are A1001 2+1=3, B2002 3 and C3003 4. Merging A1001 and C3003 by recipient
// gives 3+4=7. The picking list sums 连衣裙 as 2+3=5, and the total is 10.
const QList<Line> kLines = {
    {QStringLiteral("A1001"), QStringLiteral("buyer1"), QStringLiteral("张三"), QStringLiteral("连衣裙"),
     QStringLiteral("2")},
    {QStringLiteral("A1001"), QStringLiteral("buyer1"), QStringLiteral("张三"), QStringLiteral("衬衫"),
     QStringLiteral("1")},
    {QStringLiteral("B2002"), QStringLiteral("buyer2"), QStringLiteral("李四"), QStringLiteral("连衣裙"),
     QStringLiteral("3")},
    {QStringLiteral("C3003"), QStringLiteral("buyer1"), QStringLiteral("张三"), QStringLiteral("短裤"),
     QStringLiteral("4")},
};

// A semicolon-separated field list, the same form as byFields in TemplateOver. Used as the
// per-recipient grouping.
const QString kMergeFields = QStringLiteral(
    "买家会员名;收件人姓名;收件人手机;收件人电话;收件人省;收件人市;收件人区县;收件人地址;收件人邮编");

// A 40x40 solid red PNG held in memory, used as the picture column so that rendered images can be
// counted.
QByteArray PngPicture() {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Template files with one fault each.
const QByteArray kForeignJson = QByteArrayLiteral(R"({"paper":{}})");
// A valid header with version 99; the expected message asks the user to upgrade the program.
const QByteArray kNewerVersion = QByteArrayLiteral(R"({"format":"orderassistant-report","version":99})");
// Well formed except for the control kind, so the load fails on the kind and not on the paper.
const QByteArray kUnknownKind =
    QByteArrayLiteral(R"({"format":"orderassistant-report","version":1,"paper":{"width":10,"height":10},)"
                      R"("detail":{"height":5,"controls":[{"kind":"rocket"}]}})");
// Has format and version but no paper section.
const QByteArray kNoPaper = QByteArrayLiteral(R"({"format":"orderassistant-report","version":1})");

// A well-formed template over the waybill rows, with its query and grouping fields given.
QByteArray TemplateOver(const char* query, const char* group = "序号") {
    // Builds the JSON by concatenation, so query and group go in raw and must not contain quotes
    // or backslashes. The header's one field control reads 收件人姓名, so a query without that column
    // gives the unknown-field fault. The default group field 序号 matches the queries' "rowid AS
    // 序号".
    return QByteArrayLiteral(
               R"({"format":"orderassistant-report","version":1,"paper":{"width":100,"height":50},"query":")") +
           query + R"(","groups":[{"name":"Group1","byFields":")" + group +
           R"(","header":{"height":10,"controls":[{"kind":"field","field":"收件人姓名","x":0,"y":0,"width":50,"height":8}]}}]})";
}

}  // namespace

// initTestCase runs before every other slot and sets up all shared members.
class ReportTest : public QObject {
    Q_OBJECT

  private:
    // Owns every file the tests write; it is removed when the test object is destroyed.
    QTemporaryDir dir_;
    // Default-constructed here; initTestCase assigns it.
    RunDirectory run_dir_;
    // Opened on the same path that reports connect to, so rows appended here are exactly what
    // templates query.
    std::unique_ptr<OrderStore> store_;

    QString DatabasePath() const { return dir_.filePath(QStringLiteral("Database.db")); }
    QString Pdf(const QString& name) const { return dir_.filePath(name + QStringLiteral(".pdf")); }

    // The template loaded from the shipped run directory, reading the fixture store.
    bool Load(ReportDocument& report, const QString& path) {
        // The error text goes to the test log, so a failed QVERIFY around Load shows the cause.
        report.SetConnection(DatabasePath());
        if (!report.LoadFromFile(path)) {
            qWarning("%s", qPrintable(report.LastError()));
            return false;
        }
        return true;
    }

    // Returns the path even when rendering fails. Callers find a failure through their page, text
    // or position checks, with the error already logged.
    QString Render(ReportDocument& report, const QString& name) {
        const QString pdf = Pdf(name);
        if (!report.RenderToPdf(pdf)) qWarning("%s", qPrintable(report.LastError()));
        return pdf;
    }

    void FillDeliveryLines(bool pictures) {
        // Clearing first leaves exactly the four lines of kLines, whatever earlier tests wrote.
        QVERIFY(store_->Execute(QStringLiteral("DELETE FROM 打印列表")));
        const QByteArray picture = PngPicture();
        for (const Line& line : kLines) {
            ColumnValues values = {
                {QStringLiteral("订单号"), line.order},
                {QStringLiteral("买家会员名"), line.buyer},
                {QStringLiteral("收件人姓名"), line.name},
                {QStringLiteral("收件人手机"), QStringLiteral("13800000001")},
                {QStringLiteral("收件人地址"), QString(line.name + QStringLiteral("的地址"))},
                {QStringLiteral("宝贝名称"), line.product},
                {QStringLiteral("销售属性"), QStringLiteral("红色 XL")},
                {QStringLiteral("单价"), QStringLiteral("10")},
                {QStringLiteral("数量"), line.quantity}};
            // The picture column is added only on request, so the plain and picture tests share
            // this filler.
            if (pictures) values.append({QStringLiteral("宝贝图片"), picture});
            QVERIFY(store_->Append(QStringLiteral("打印列表"), values));
        }
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        run_dir_ = RunDirectory(dir_.filePath(QStringLiteral("run")));
        // Seeds the run directory from the path in OA_RUN_DIR; every test depends on this
        // succeeding.
        QVERIFY(SeedRunDirectory(run_dir_.Root(), qEnvironmentVariable("OA_RUN_DIR")));
        QString error;
        store_ = OrderStore::Open(DatabasePath(), &error);
        QVERIFY2(store_, qPrintable(error));
        for (const Waybill& w : kWaybills) {
            // Each row gets order number "D" plus its waybill number and quantity 2.
            QVERIFY(store_->Append(QStringLiteral("快递单打印列表"),
                                   {{QStringLiteral("订单号"), QString(QStringLiteral("D") + w.number)},
                                    {QStringLiteral("收件人姓名"), w.name},
                                    {QStringLiteral("收件人手机"), w.mobile},
                                    {QStringLiteral("收件人省"), w.province},
                                    {QStringLiteral("收件人市"), w.city},
                                    {QStringLiteral("收件人区县"), w.district},
                                    {QStringLiteral("收件人地址"), w.address},
                                    {QStringLiteral("数量"), QStringLiteral("2")},
                                    {QStringLiteral("运单号"), w.number}}));
        }
    }

    // Every shipped template reads and writes back to the same template.
    void shippedTemplatesRoundTrip() {
        // The base waybill, delivery-note and picking-list templates plus two carrier templates.
        const QStringList paths = {run_dir_.WaybillBaseTemplate(),
                                   run_dir_.DeliveryNotePlainTemplate(),
                                   run_dir_.DeliveryNotePictureTemplate(),
                                   run_dir_.PickingListTemplate(),
                                   run_dir_.WaybillTemplate(QStringLiteral("圆通速递")),
                                   run_dir_.WaybillTemplate(QStringLiteral("中通快递"))};
        for (const QString& path : paths) {
            // Fresh documents on each pass so nothing carries over. copy.grf is overwritten each
            // time, and equality of Template() is the round-trip check.
            ReportDocument first, second;
            QVERIFY2(Load(first, path), qPrintable(path));
            QVERIFY(first.SaveToFile(dir_.filePath(QStringLiteral("copy.grf"))));
            QVERIFY(Load(second, dir_.filePath(QStringLiteral("copy.grf"))));
            QVERIFY2(first.Template() == second.Template(), qPrintable(path));
        }
    }

    void waybillsPrintEveryRowInOrder_data() {
        QTest::addColumn<QString>("name");
        // An empty name selects the base template instead of a named carrier template.
        QTest::newRow("base") << QString();
        QTest::newRow("圆通速递") << QStringLiteral("圆通速递");
        QTest::newRow("中通快递") << QStringLiteral("中通快递");
    }
    void waybillsPrintEveryRowInOrder() {
        QFETCH(QString, name);
        ReportDocument report;
        QVERIFY(
            Load(report, name.isEmpty() ? run_dir_.WaybillBaseTemplate() : run_dir_.WaybillTemplate(name)));
        // The sender name must appear once per page, which the count check below confirms as
        // three.
        report.ParameterByName(QStringLiteral("发件人姓名")).AsString = QStringLiteral("赵老板");
        const QString pdf = Render(report, QStringLiteral("waybill"));
        // One page per waybill row.
        QCOMPARE(PdfPageCount(pdf), int(kWaybills.size()));
        const QString text = PdfText(pdf);
        // Starts at -1 so the first found index passes. A missing number gives -1, which fails.
        qsizetype last = -1;
        for (const Waybill& w : kWaybills) {
            for (const QString& part : {w.name, w.mobile, w.province, w.city, w.district, w.address}) {
                QVERIFY2(text.contains(part), qPrintable(part));
            }
            // Waybill k carries number k: the numbers come in the order the rows were written.
            const qsizetype at = text.indexOf(w.number);
            QVERIFY2(at > last, qPrintable(w.number));
            last = at;
        }
        QCOMPARE(text.count(QStringLiteral("赵老板")), kWaybills.size());
        // The carrier's form is shown for design and preview only, never printed.
        QCOMPARE(PdfImageCount(pdf), 0);
    }

    void carrierBarcodeDecodesToTheWaybillNumber() {
        ReportDocument report;
        QVERIFY(Load(report, run_dir_.WaybillTemplate(QStringLiteral("圆通速递"))));
        const QString pdf = Render(report, QStringLiteral("barcode"));
        // Exactly one barcode is expected, decoded as Code 128 with the second row's waybill
        // number.
        QCOMPARE(PdfBarcodes(pdf, 2, dir_.path()), QStringList{QStringLiteral("CODE-128:7700000002")});
    }

    // Renders the same document twice, changing only the printer offsets in between.
    void offsetsShiftTheWholePage() {
        ReportDocument report;
        QVERIFY(Load(report, run_dir_.WaybillBaseTemplate()));
        const QPointF plain =
            PdfWordPosition(Render(report, QStringLiteral("plain")), QStringLiteral("张三"));
        // Offsets are in centimetres and PDF positions in points: 72/2.54 ≈ 28.35 pt per cm. So x
        // should move by about 28.35 and y by about 14.17, within 0.5 pt.
        report.Printer().print_offset_x = 1.0;  // centimetres
        report.Printer().print_offset_y = 0.5;
        const QPointF shifted =
            PdfWordPosition(Render(report, QStringLiteral("shifted")), QStringLiteral("张三"));
        // A null point means the word was not found, which would make the differences meaningless.
        QVERIFY(!plain.isNull());
        constexpr double kPointsPerCm = 72 / 2.54;
        QVERIFY2(qAbs(shifted.x() - plain.x() - 1.0 * kPointsPerCm) < 0.5,
                 qPrintable(QString::number(shifted.x() - plain.x())));
        QVERIFY2(qAbs(shifted.y() - plain.y() - 0.5 * kPointsPerCm) < 0.5,
                 qPrintable(QString::number(shifted.y() - plain.y())));
    }

    // One note per order, or one per recipient when the grouping fields are the recipient's.
    void deliveryNotesGroupByTheFieldsGiven_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("totals");
        // Per order, the three orders total 3, 3 and 4.
        QTest::newRow("per order") << QStringLiteral("订单号")
                                   << QStringList{QStringLiteral("合计数量：3 件"),
                                                  QStringLiteral("合计数量：3 件"),
                                                  QStringLiteral("合计数量：4 件")};
        // Per recipient, A1001 and C3003 merge into 7 and B2002 stays at 3.
        QTest::newRow("per recipient")
            << kMergeFields
            << QStringList{QStringLiteral("合计数量：7 件"), QStringLiteral("合计数量：3 件")};
    }
    void deliveryNotesGroupByTheFieldsGiven() {
        QFETCH(QString, fields);
        QFETCH(QStringList, totals);
        FillDeliveryLines(false);
        ReportDocument report;
        QVERIFY(Load(report, run_dir_.DeliveryNotePlainTemplate()));
        // Replaces Group1's grouping fields at run time before rendering.
        report.Group(QStringLiteral("Group1")).SetByFields(fields);
        const QString pdf = Render(report, QStringLiteral("notes"));
        QCOMPARE(PdfPageCount(pdf), int(totals.size()));
        // PdfText separates pages with form feeds. Skipping empty parts keeps a trailing form feed
        // from counting as a page.
        const QStringList pages = PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        for (int i = 0; i < totals.size(); ++i) {
            QString page = pages.value(i);
            // Spaces are removed on both sides so layout spacing around the number and unit cannot
            // break the match.
            page.remove(QLatin1Char(' '));
            QVERIFY2(page.contains(QString(totals[i]).remove(QLatin1Char(' '))), qPrintable(pages.value(i)));
        }
        // The merged note holds the lines of both orders to 张三.
        if (totals.size() == 2) {
            // The merged note to 张三 is expected first, holding 连衣裙 from A1001 and 短裤 from C3003.
            QVERIFY(pages[0].contains(QStringLiteral("连衣裙")) && pages[0].contains(QStringLiteral("短裤")));
        }
    }

    void deliveryNotesWithPicturesShowThem() {
        FillDeliveryLines(true);
        ReportDocument report;
        QVERIFY(Load(report, run_dir_.DeliveryNotePictureTemplate()));
        const QString pdf = Render(report, QStringLiteral("pictures"));
        // Three pages, matching the three order numbers.
        QCOMPARE(PdfPageCount(pdf), 3);
        // One image per line (four), although all lines carry the same PNG bytes.
        QCOMPARE(PdfImageCount(pdf), kLines.size());
    }

    void pickingListSumsTheQuantities() {
        FillDeliveryLines(false);
        // Maps 连衣裙 to a supplier so the picking list can show the supplier's name.
        QVERIFY(store_->Execute(
            QStringLiteral(
                "INSERT OR REPLACE INTO 宝贝档口对应表 (宝贝名称, 宝贝简称, 供货商) VALUES (?, ?, ?)"),
            {QStringLiteral("连衣裙"), QStringLiteral("裙"), QStringLiteral("档口甲")}));
        ReportDocument report;
        QVERIFY(Load(report, run_dir_.PickingListTemplate()));
        // The -layout option keeps each table row on one text line, so product, attributes and
        // quantity join once spaces are removed.
        QString text = PdfText(Render(report, QStringLiteral("picking")), {QStringLiteral("-layout")});
        QVERIFY(text.contains(QStringLiteral("档口甲")));
        text.remove(QLatin1Char(' '));
        // 连衣裙 2 + 3 on one line, 衬衫 1, 短裤 4: ten pieces in all.
        QVERIFY2(text.contains(QStringLiteral("连衣裙红色XL5")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("数量之总计：10件")), qPrintable(text));
    }

    // A rotated text turns with its box, an empty barcode leaves its box blank, and a QR code reads back.
    void paintingEdgeCases() {
        // Paints one control into a 400x400 white image at 200 dpi. The target rect is the
        // control's millimetre size scaled by px_per_mm.
        auto paint = [](const ReportControl& control, const QString& text) {
            QImage image(400, 400, QImage::Format_RGB32);
            // 200/0.0254 ≈ 7874 dots per metre, so the painter's dpi is 200 and matches px_per_mm
            // for point-sized fonts.
            image.setDotsPerMeterX(qRound(200 / 0.0254));  // 200 dpi
            image.setDotsPerMeterY(qRound(200 / 0.0254));
            image.fill(Qt::white);
            QPainter painter(&image);
            const double px_per_mm = 200 / kMmPerInch;
            PaintControl(painter, control, QRectF(QPointF(0, 0), control.rect_mm.size() * px_per_mm),
                         {text, {}}, px_per_mm);
            return image;
        };
        // Bounding box of every pixel darker than mid-grey. It stays a null QRect when nothing was
        // drawn.
        auto ink = [](const QImage& image) {
            QRect box;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
                }
            }
            return box;
        };
        ReportControl text;
        text.kind = ControlKind::kText;
        text.rect_mm = QRectF(0, 0, 40, 40);
        text.font_size_pt = 14;
        text.align = Qt::AlignCenter;
        // Six characters in a row should be more than three times wider than tall. At 90 degrees
        // the box should flip to more than three times taller than wide.
        const QRect upright = ink(paint(text, QStringLiteral("一二三四五六")));
        text.rotation = 90;
        const QRect turned = ink(paint(text, QStringLiteral("一二三四五六")));
        QVERIFY2(upright.width() > 3 * upright.height() && turned.height() > 3 * turned.width(),
                 qPrintable(QStringLiteral("%1x%2 %3x%4")
                                .arg(upright.width())
                                .arg(upright.height())
                                .arg(turned.width())
                                .arg(turned.height())));

        ReportControl barcode;
        barcode.kind = ControlKind::kBarcode;
        barcode.rect_mm = QRectF(0, 0, 40, 40);
        // A barcode with empty text must draw nothing at all.
        QVERIFY(ink(paint(barcode, QString())).isNull());

        barcode.barcode = BarcodeKind::kQrCode;
        const QString png = dir_.filePath(QStringLiteral("qr.png"));
        // The 400x400 control image sits at offset 40 in a 480x480 white image, leaving a white
        // margin on every side for the reader.
        QImage qr(480, 480, QImage::Format_RGB32);
        qr.fill(Qt::white);
        QPainter(&qr).drawImage(40, 40, paint(barcode, QStringLiteral("运单 7700000009")));
        QVERIFY(qr.save(png));
        // zbarimg -q prints the symbol type, a colon and the data. trimmed drops the trailing
        // newline.
        QCOMPARE(RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png}).trimmed(),
                 QStringLiteral("QR-Code:运单 7700000009"));
    }

    // A broken template or query is a message for the user; nothing is printed and the store is untouched.
    void faultsAreReportedNeverPrinted_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // An empty file entry means nothing is written, which gives the missing-file case.
        QTest::newRow("missing") << QByteArray() << QStringLiteral("模板文件不存在");
        // Eleven bytes with an embedded zero byte, passed with an explicit length so the data is
        // not cut off at that zero.
        QTest::newRow("not json") << QByteArray("MZ\x90\x00garbage", 11)
                                  << QStringLiteral("不是本程序的模板文件");
        QTest::newRow("foreign json") << kForeignJson << QStringLiteral("不是本程序的模板文件");
        QTest::newRow("newer") << kNewerVersion << QStringLiteral("请升级程序");
        QTest::newRow("bad kind") << kUnknownKind << QStringLiteral("未知的控件类型");
        QTest::newRow("no paper") << kNoPaper << QStringLiteral("缺少纸张尺寸");
        QTest::newRow("bad query") << TemplateOver("SELECT * FROM 不存在的表")
                                   << QStringLiteral("模板的数据查询失败");
        // A writing query is reported as a query failure. The row count at the end shows nothing
        // was deleted.
        QTest::newRow("writing query")
            << TemplateOver("DELETE FROM 快递单打印列表") << QStringLiteral("模板的数据查询失败");
        // The query lacks 收件人姓名, which the template's header field reads.
        QTest::newRow("unknown field") << TemplateOver("SELECT rowid AS 序号, 订单号 FROM 快递单打印列表")
                                       << QStringLiteral("字段“收件人姓名”不在模板的数据查询中");
        QTest::newRow("unknown group field")
            << TemplateOver("SELECT rowid AS 序号, * FROM 快递单打印列表", "序号;收件人")
            << QStringLiteral("分组字段“收件人”不在");
        // WHERE 0 yields no rows, so there is nothing to print.
        QTest::newRow("no records") << TemplateOver("SELECT rowid AS 序号, * FROM 快递单打印列表 WHERE 0")
                                    << QStringLiteral("没有可打印的记录");
    }
    void faultsAreReportedNeverPrinted() {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        const QString path = dir_.filePath(QStringLiteral("fault.grf"));
        // Removes the file left by the previous data row; the missing case relies on this.
        QFile::remove(path);
        if (!file.isEmpty()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        ReportDocument report;
        report.SetConnection(DatabasePath());
        const QString pdf = Pdf(QStringLiteral("fault"));
        QFile::remove(pdf);
        const bool loaded = report.LoadFromFile(path);
        // A fault may surface at load or at render. Either way a failed load must leave no render,
        // and the PDF must not exist.
        QVERIFY(!loaded || !report.RenderToPdf(pdf));
        QVERIFY2(report.LastError().contains(message), qPrintable(report.LastError()));
        QVERIFY(!QFile::exists(pdf));
        // Still three rows, so no template query changed the store.
        RecordCursor rows = store_->Query(QStringLiteral("SELECT COUNT(*) AS n FROM 快递单打印列表"));
        QVERIFY(rows.Next());
        QCOMPARE(rows.Integer(QStringLiteral("n")), kWaybills.size());
    }

    // A template may come from anywhere: its query reads, and stops at its limits with a reason.
    void templateQueriesOnlyRead_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        // %1 is filled with the elsewhere path; this statement would create that file.
        QTest::newRow("vacuum into a file")
            << QStringLiteral("VACUUM INTO '%1'") << QStringLiteral("只能读取数据");
        QTest::newRow("attach a file")
            << QStringLiteral("ATTACH DATABASE '%1' AS other") << QStringLiteral("模板的数据查询失败");
        QTest::newRow("pragma") << QStringLiteral("PRAGMA query_only = 0")
                                << QStringLiteral("模板的数据查询失败");
        // An unbounded recursive query returning rows, stopped by the row limit.
        QTest::newRow("rows without end")
            << QStringLiteral(
                   "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r")
            << QStringLiteral("超过1000行，已停止");
        // Returns a single count but never finishes, so only the time limit stops it.
        QTest::newRow("work without end")
            << QStringLiteral(
                   "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r")
            << QStringLiteral("超过1秒，已停止");
    }
    void templateQueriesOnlyRead() {
        QFETCH(QString, query);
        QFETCH(QString, message);
        const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere.db"));
        // Removed first so the existence check below sees only a file this data row made.
        QFile::remove(elsewhere);
        ReportRows rows;
        QString error;
        QElapsedTimer clock;
        clock.start();
        // The limits pair matches the expected messages, which name 1000 rows and 1 second.
        QVERIFY(!RunTemplateQuery(DatabasePath(), query.arg(elsewhere), &rows, &error, {1000, 1000}));
        QVERIFY2(error.contains(message), qPrintable(error));
        // A loose 10-second bound shows the query was stopped rather than run out.
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(!QFile::exists(elsewhere));
        // A plain read with the default limits still works after the refused ones and returns the
        // three waybill rows.
        QVERIFY(RunTemplateQuery(DatabasePath(), QStringLiteral("SELECT 订单号 FROM 快递单打印列表"), &rows,
                                 &error));
        QCOMPARE(rows.rows.size(), kWaybills.size());
    }

    void newTemplateTakesTheFormsSize() {
        // Templates and the carrier list live under the shared run directory.
        const WaybillTemplates templates(run_dir_);
        const QString picture = dir_.filePath(QStringLiteral("form.jpg"));
        QImage form(230, 127, QImage::Format_RGB32);
        form.fill(Qt::yellow);
        QVERIFY(form.save(picture, "JPG"));
        QString error;
        // A width of 230 and a length of 127 are read back below as 23.0 and 12.7, with a header
        // height of 12.6.
        QVERIFY2(templates.Create(QStringLiteral("T"), QStringLiteral("中通快递"), 230, 127, picture, &error),
                 qPrintable(error));
        ReportDocument loaded;
        QVERIFY(Load(loaded, templates.PathOf(QStringLiteral("T"))));
        QCOMPARE(loaded.DesignPaperWidth(), 23.0);
        QCOMPARE(loaded.DesignPaperLength(), 12.7);
        QCOMPARE(loaded.Group(QStringLiteral("Group1")).Header().Height(), 12.6);
        QFile jpg(picture);
        QVERIFY(jpg.open(QIODevice::ReadOnly));
        // The background holds the JPG file's bytes exactly.
        QCOMPARE(loaded.Template().background, jpg.readAll());
        QCOMPARE(templates.CarrierOf(QStringLiteral("T")), QStringLiteral("中通快递"));

        // The same name again replaces the template and its carrier.
        QVERIFY(
            templates.Create(QStringLiteral("T"), QStringLiteral("圆通速递"), 100, 50, QString(), &error));
        // Reloads into the same document, which must take the new paper width of 10.0.
        QVERIFY(Load(loaded, templates.PathOf(QStringLiteral("T"))));
        QCOMPARE(loaded.DesignPaperWidth(), 10.0);
        QCOMPARE(templates.Names().count(QStringLiteral("T")), 1);
        QCOMPARE(templates.CarrierOf(QStringLiteral("T")), QStringLiteral("圆通速递"));

        // A name that would leave the template folder, and a size that is no size, make nothing.
        QVERIFY(!templates.Create(QStringLiteral("../T2"), QString(), 230, 127, QString(), &error));
        QVERIFY(!templates.Create(QStringLiteral("T3"), QString(), 0, 127, QString(), &error));
        QVERIFY(!QFile::exists(templates.PathOf(QStringLiteral("T3"))));
        QVERIFY(templates.CarrierOf(QStringLiteral("T3")).isEmpty());
    }

    // A template's name is a key of the template list: one that the list could not read back is refused
    // before anything is written.
    void templateNamesTheListCannotHoldAreRefused() {
        // Each name holds a bracket, an equals sign or a leading semicolon, so it is refused by
        // both Create and Import.
        const WaybillTemplates templates(run_dir_);
        for (const QString& name :
             {QStringLiteral("[顺丰]"), QStringLiteral("韵达=特快"), QStringLiteral(";申通")}) {
            QString error;
            QVERIFY(!templates.Create(name, QStringLiteral("申通快递"), 230, 127, QString(), &error));
            QVERIFY2(error.contains(QStringLiteral("模板名不能含有")), qPrintable(error));
            QVERIFY(!QFile::exists(run_dir_.WaybillTemplate(name)));
            // The source file carries the bad name, so Import would take that name from the file.
            const QString source = dir_.filePath(name + QStringLiteral(".grf"));
            QVERIFY(QFile::copy(run_dir_.WaybillBaseTemplate(), source));
            QString imported;
            QVERIFY(!templates.Import(source, QStringLiteral("申通快递"), &imported, &error));
            QVERIFY(!QFile::exists(run_dir_.WaybillTemplate(name)));
        }
        // The 快递模板 section of the template list has no key for the bracketed name.
        QVERIFY(!IniDocument::Load(run_dir_.WaybillTemplateIni())
                     .Keys(QStringLiteral("快递模板"))
                     .contains(QStringLiteral("[顺丰]")));
    }

    void importTakesTheNameWithoutGrf() {
        const WaybillTemplates templates(run_dir_);
        // Both ".grf" suffixes are dropped, giving the name "b".
        const QString source = dir_.filePath(QStringLiteral("b.grf.grf"));
        QVERIFY(QFile::copy(run_dir_.WaybillBaseTemplate(), source));
        QString name, error;
        QVERIFY2(templates.Import(source, QStringLiteral("申通快递"), &name, &error), qPrintable(error));
        QCOMPARE(name, QStringLiteral("b"));
        QVERIFY(templates.Names().contains(QStringLiteral("b")));
        QCOMPARE(templates.CarrierOf(QStringLiteral("b")), QStringLiteral("申通快递"));

        // Not a template of ours: refused with the reason, nothing copied or registered.
        const QString foreign = dir_.filePath(QStringLiteral("c.grf"));
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a template");
        file.close();
        // A file that is not a template is refused by Import with the reason, and nothing is
        // registered.
        QVERIFY(!templates.Import(foreign, QStringLiteral("申通快递"), &name, &error));
        QVERIFY2(error.contains(QStringLiteral("不是本程序的模板文件")), qPrintable(error));
        QVERIFY(!templates.Names().contains(QStringLiteral("c")));
        QVERIFY(templates.CarrierOf(QStringLiteral("c")).isEmpty());
    }
};

QTEST_MAIN(ReportTest)
#include "test_reports.moc"
