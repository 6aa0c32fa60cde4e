#pragma once

// The waybill job both sides of the render and print benchmarks print: rows of waybill data, our label for
// them, and the same label as a gLabels document over the same rows as CSV.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "BenchSupport.h"
#include "printing/report/ReportTemplate.h"

namespace bench {

struct WaybillRow {
    QString name, phone, address, goods, waybill;
};

// Deterministic rows: the same on every run and for both sides.
inline QList<WaybillRow> MakeWaybillRows(int count) {
    static const QStringList names = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                                      QStringLiteral("赵六"), QStringLiteral("钱七"), QStringLiteral("孙八")};
    QList<WaybillRow> rows;
    for (int i = 0; i < count; ++i) {
        rows.append({names[(i * 7) % names.size()] + QString::number(i),
                     QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                     QStringLiteral("浙江省 杭州市 西湖区 文三路%1号").arg(i),
                     QStringLiteral("A%1 红色 XL(2件)  B%1 -(1件)").arg(i),
                     QStringLiteral("7700%1").arg(i, 8, 10, QLatin1Char('0'))});
    }
    return rows;
}

// Rows of a peer job's data.csv (for a job written by another tool); its values hold no commas or quotes.
inline QList<WaybillRow> ReadWaybillRows(const QString& csv) {
    QFile file(csv);
    QList<WaybillRow> rows;
    if (!file.open(QIODevice::ReadOnly)) return rows;
    file.readLine();  // header
    while (!file.atEnd()) {
        const QStringList cells = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
        if (cells.size() == 5) rows.append({cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    return rows;
}

// The label's text fields: position and size in millimetres, font size, the field.
struct LabelText {
    double x, y, w, h, size;
    QString glabels_field;
    QString our_field;
};
inline const QList<LabelText>& LabelTexts() {
    static const QList<LabelText> texts = {
        {20, 20, 90, 10, 14, QStringLiteral("name"), QStringLiteral("收件人姓名")},
        {20, 32, 90, 10, 12, QStringLiteral("phone"), QStringLiteral("收件人手机")},
        {20, 44, 100, 20, 12, QStringLiteral("addr"), QStringLiteral("收件人地址")},
        {20, 70, 180, 20, 10, QStringLiteral("goods"), QStringLiteral("宝贝简称属性")}};
    return texts;
}
inline const QRectF kBarcodeMm(130, 15, 80, 25);

// Our label over [快递单打印列表]: 230 x 127 mm, one page per row, the four texts and a Code 39 barcode of
// 运单号, as the peer draws it.
inline oa::ReportTemplate WaybillLabel() {
    oa::ReportTemplate report;
    report.paper_mm = QSizeF(230, 127);
    report.query = QStringLiteral("SELECT rowid AS 序号, * FROM 快递单打印列表 ORDER BY rowid");
    oa::ReportGroup group;
    group.name = QStringLiteral("Group1");
    group.by_fields = QStringLiteral("序号");
    group.new_page = true;
    group.header.height_mm = 126;
    for (const LabelText& text : LabelTexts()) {
        oa::ReportControl control;
        control.kind = oa::ControlKind::kField;
        control.rect_mm = QRectF(text.x, text.y, text.w, text.h);
        control.font_size_pt = text.size;
        control.field = text.our_field;
        control.align = Qt::AlignLeft | Qt::AlignTop;
        group.header.controls.append(control);
    }
    oa::ReportControl barcode;
    barcode.kind = oa::ControlKind::kBarcode;
    barcode.barcode = oa::BarcodeKind::kCode39;
    barcode.rect_mm = kBarcodeMm;
    barcode.field = QStringLiteral("运单号");
    group.header.controls.append(barcode);
    report.groups.append(group);
    return report;
}

// The same job for gLabels: DIR/data.csv and DIR/waybill.glabels. Render with
// glabels-3-batch -o OUT.pdf DIR/waybill.glabels.
inline bool WriteGlabelsJob(const QString& dir, const QList<WaybillRow>& rows) {
    QDir().mkpath(dir);
    QFile csv(dir + QStringLiteral("/data.csv"));
    if (!csv.open(QIODevice::WriteOnly)) return false;
    csv.write("name,phone,addr,goods,waybill\r\n");
    for (const WaybillRow& row : rows)
        csv.write(QStringList{row.name, row.phone, row.address, row.goods, row.waybill}
                      .join(QLatin1Char(','))
                      .toUtf8() +
                  "\r\n");
    csv.close();
    QString objects;
    for (const LabelText& text : LabelTexts()) {
        objects += QStringLiteral(
                       "    <Object-text x=\"%1mm\" y=\"%2mm\" w=\"%3mm\" h=\"%4mm\" justify=\"Left\" "
                       "valign=\"Top\" "
                       "auto_shrink=\"False\" a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\">\n"
                       "      <Span color=\"0x000000ff\" font_family=\"Noto Sans CJK SC\" font_size=\"%5\" "
                       "font_weight=\"Regular\" font_italic=\"False\" line_spacing=\"1\"><Field "
                       "name=\"%6\"/></Span>\n"
                       "    </Object-text>\n")
                       .arg(text.x)
                       .arg(text.y)
                       .arg(text.w)
                       .arg(text.h)
                       .arg(text.size)
                       .arg(text.glabels_field);
    }
    objects += QStringLiteral(
                   "    <Object-barcode x=\"%1mm\" y=\"%2mm\" w=\"%3mm\" h=\"%4mm\" backend=\"built-in\" "
                   "style=\"Code39\" "
                   "text=\"True\" checksum=\"False\" color=\"0x000000ff\" field=\"waybill\" a0=\"1\" "
                   "a1=\"0\" a2=\"0\" "
                   "a3=\"1\" a4=\"0\" a5=\"0\"/>\n")
                   .arg(kBarcodeMm.x())
                   .arg(kBarcodeMm.y())
                   .arg(kBarcodeMm.width())
                   .arg(kBarcodeMm.height());
    const QString document =
        QStringLiteral(
            "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
            "  <Template brand=\"User\" part=\"waybill\" size=\"Other\" width=\"230mm\" height=\"127mm\" "
            "description=\"Waybill\">\n    <Meta category=\"label\"/>\n"
            "    <Label-rectangle id=\"0\" width=\"230mm\" height=\"127mm\" round=\"0mm\" x_waste=\"0mm\" "
            "y_waste=\"0mm\">\n      <Markup-margin size=\"0mm\"/>\n"
            "      <Layout nx=\"1\" ny=\"1\" x0=\"0mm\" y0=\"0mm\" dx=\"230mm\" dy=\"127mm\"/>\n"
            "    </Label-rectangle>\n  </Template>\n  <Objects id=\"0\" rotate=\"False\">\n") +
        objects +
        QStringLiteral(
            "  </Objects>\n  <Merge type=\"Text/Comma/Line1Keys\" src=\"%1\"/>\n</Glabels-document>\n")
            .arg(QDir(dir).absoluteFilePath(QStringLiteral("data.csv")));
    QFile label(dir + QStringLiteral("/waybill.glabels"));
    return label.open(QIODevice::WriteOnly) && label.write(document.toUtf8()) > 0;
}

// One whole glabels-3-batch process rendering the job, in milliseconds; -1 when it failed or was stopped
// after the limit.
inline double RunGlabels(const QString& job_dir, const QString& pdf, int limit_ms = 120000) {
    QElapsedTimer timer;
    timer.start();
    QProcess glabels;
    glabels.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    glabels.start(QStringLiteral("glabels-3-batch"),
                  {QStringLiteral("-o"), pdf, job_dir + QStringLiteral("/waybill.glabels")});
    if (!glabels.waitForFinished(limit_ms) || glabels.exitCode() != 0) {
        glabels.kill();
        glabels.waitForFinished();
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace bench
