// Writes the report templates the program ships into share/. The templates are data: users change them
// in the designer, and this tool is only how the first versions were drawn. Run it with the share folder:
//   oa-make-templates share
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "printing/report/ReportTemplate.h"

using namespace oa;

namespace {

// Shared base of every control builder: the kind, a rectangle in millimetres and a font size in
// points (10 by default).
ReportControl Make(ControlKind kind, double x, double y, double w, double h, double size = 10) {
    ReportControl control;
    control.kind = kind;
    control.rect_mm = QRectF(x, y, w, h);
    control.font_size_pt = size;
    return control;
}

// Fixed text, left-aligned and vertically centred unless an alignment is given.
ReportControl Text(double x, double y, double w, double h, const QString& text, double size = 10,
                   bool bold = false, int align = Qt::AlignLeft | Qt::AlignVCenter) {
    ReportControl control = Make(ControlKind::kText, x, y, w, h, size);
    control.text = text;
    control.bold = bold;
    control.align = align;
    return control;
}

// Prints a column of the report's query row, with prefix written before the value, for example
// "数量：".
ReportControl Field(double x, double y, double w, double h, const QString& field, double size = 10,
                    const QString& prefix = {}, int align = Qt::AlignLeft | Qt::AlignVCenter) {
    ReportControl control = Make(ControlKind::kField, x, y, w, h, size);
    control.field = field;
    control.prefix = prefix;
    control.align = align;
    return control;
}

// Prints a report parameter given at print time, not a query column.
ReportControl Param(double x, double y, double w, double h, const QString& parameter, double size = 10,
                    const QString& prefix = {}) {
    ReportControl control = Make(ControlKind::kParameter, x, y, w, h, size);
    control.parameter = parameter;
    control.prefix = prefix;
    return control;
}

// A total of field, always bold and right-aligned between prefix and suffix, for example "合计数量："
// then the sum then " 件".
ReportControl Sum(double x, double y, double w, double h, const QString& field, const QString& prefix,
                  const QString& suffix, double size = 10) {
    ReportControl control = Make(ControlKind::kSum, x, y, w, h, size);
    control.field = field;
    control.prefix = prefix;
    control.suffix = suffix;
    control.bold = true;
    control.align = Qt::AlignRight | Qt::AlignVCenter;
    return control;
}

// A horizontal rule: zero height, width w, drawn with a 0.2 mm border.
ReportControl Line(double x, double y, double w) {
    ReportControl control = Make(ControlKind::kLine, x, y, w, 0);
    control.border_mm = 0.2;
    return control;
}

// One definition per name, in the order given, with the second member left empty.
QList<ReportParameterDefinition> Parameters(const QStringList& names) {
    QList<ReportParameterDefinition> parameters;
    for (const QString& name : names) parameters.append({name, {}});
    return parameters;
}

// Thirteen sender parameters that every PagePerGroup report declares ahead of its own extra one.
const QStringList kSenderParameters = {
    QStringLiteral("发件人姓名"),   QStringLiteral("发件人电话"),    QStringLiteral("发件人手机"),
    QStringLiteral("发件人单位"),   QStringLiteral("发件人省"),      QStringLiteral("发件人市"),
    QStringLiteral("发件人区县"),   QStringLiteral("发件人地址"),    QStringLiteral("发件人邮编"),
    QStringLiteral("发件人始发地"), QStringLiteral("发件人自定义1"), QStringLiteral("发件人自定义2"),
    QStringLiteral("发件人自定义3")};

// A report over one print table, rows in the order they were written, with the sender parameters and
// one more; Group1 starts a page for each value of by_fields.
ReportTemplate PagePerGroup(const QSizeF& paper_mm, const QString& table, const QString& parameter,
                            const QString& by_fields, double header_mm) {
    ReportTemplate report;
    report.paper_mm = paper_mm;
    // rowid AS 序号 numbers the rows in the order they were written. Grouping by 序号 makes each row
    // its own group, and so its own page.
    report.query = QStringLiteral("SELECT rowid AS 序号, * FROM %1 ORDER BY rowid").arg(table);
    // Fourteen parameters in all: the thirteen sender names, then the extra one.
    report.parameters = Parameters(kSenderParameters + QStringList{parameter});
    ReportGroup group;
    group.name = QStringLiteral("Group1");
    group.by_fields = by_fields;
    group.new_page = true;
    // The Waybill and Label layouts put all their controls in this header; DeliveryNote also adds
    // a detail band and a group footer.
    group.header.height_mm = header_mm;
    report.groups.append(group);
    return report;
}

// One waybill per row of the print run, in the order the rows were written.
ReportTemplate Waybill() {
    // A 230×127 mm pre-printed form. The 126 mm header fills the page, grouping by 序号 gives one
    // form per row, and the extra parameter is the courier 收件员.
    ReportTemplate report = PagePerGroup(QSizeF(230, 127), QStringLiteral("快递单打印列表"),
                                         QStringLiteral("收件员"), QStringLiteral("序号"), 126);
    ReportGroup& group = report.groups.first();
    // The sender positions line up with the boxes FormPicture draws for YTO and ZTO (sender box
    // 15–60 mm, recipient box 61–109 mm from the top).
    auto& c = group.header.controls;
    // Sender, upper left, each field below the form's printed label.
    c << Param(24, 18.5, 40, 6.5, QStringLiteral("发件人姓名"), 12)
      << Param(66, 18.5, 44, 6.5, QStringLiteral("发件人手机"), 11)
      << Param(66, 25, 44, 5, QStringLiteral("发件人电话"), 10)
      << Param(24, 25, 40, 5, QStringLiteral("发件人单位"), 10)
      << Param(24, 33, 20, 6, QStringLiteral("发件人省")) << Param(45, 33, 20, 6, QStringLiteral("发件人市"))
      << Param(66, 33, 24, 6, QStringLiteral("发件人区县"))
      << Param(24, 39, 86, 9, QStringLiteral("发件人地址"))
      << Param(24, 49, 40, 6, QStringLiteral("发件人始发地"), 10)
      << Param(80, 49, 30, 6, QStringLiteral("发件人邮编"));
    // Recipient, lower left.
    c << Field(24, 64.5, 40, 7.5, QStringLiteral("收件人姓名"), 14)
      << Field(66, 64.5, 44, 7.5, QStringLiteral("收件人手机"), 12)
      << Field(66, 72, 44, 6, QStringLiteral("收件人电话"), 10)
      << Field(24, 82, 20, 7, QStringLiteral("收件人省"), 12)
      << Field(45, 82, 20, 7, QStringLiteral("收件人市"), 12)
      << Field(66, 82, 44, 7, QStringLiteral("收件人区县"), 12)
      << Field(24, 89, 86, 13, QStringLiteral("收件人地址"), 12)
      << Field(80, 103, 30, 6, QStringLiteral("收件人邮编"));
    // The carrier's number, then the goods, notes and courier on the right.
    ReportControl barcode = Make(ControlKind::kBarcode, 132, 10, 80, 22, 10);
    // The barcode prints the 运单号 column inside the form's 运单号码 box at 120–222 mm across.
    barcode.field = QStringLiteral("运单号");
    // Goods, quantity, the buyer's message and the seller's memo come from the row. The courier is
    // a parameter, and the order number sits at the foot.
    c << barcode << Field(124, 40, 96, 29, QStringLiteral("宝贝简称属性"), 10)
      << Field(124, 70, 40, 6, QStringLiteral("数量"), 10, QStringLiteral("数量："))
      << Field(124, 81, 96, 9, QStringLiteral("买家留言"), 9, QStringLiteral("留言："))
      << Field(124, 91, 96, 10, QStringLiteral("卖家备注"), 9, QStringLiteral("备注："))
      << Param(124, 107, 60, 6, QStringLiteral("收件员"), 10, QStringLiteral("收件员："))
      << Field(124, 114, 96, 6, QStringLiteral("订单号"), 8, QStringLiteral("订单号："));
    return report;
}

// An electronic waybill on a thermal label of w × h millimetres, one per row of the print run: black on
// white only (the printer has one bit per dot), the routing texts large, the number as Code 128.
ReportTemplate Label(double w, double h) {
    // The extra parameter is the carrier's name. The header is half a millimetre short of the
    // label, for example 129.5 mm on a 130 mm label, so one row fills one label.
    ReportTemplate report = PagePerGroup(QSizeF(w, h), QStringLiteral("快递单打印列表"),
                                         QStringLiteral("快递公司"), QStringLiteral("序号"), h - 0.5);
    auto& c = report.groups.first().header.controls;
    // Only vertical positions and heights are scaled: k is 1 for 130 mm and about 1.385 for 180
    // mm, so y(68) puts the receiver row at about 94.2 mm. Horizontal sizes stay in millimetres,
    // and inner is 72 mm on a 76 mm label and 96 mm on a 100 mm one.
    const double k = h / 130;  // the taller label spreads the same blocks out
    const double m = 2;        // margin
    const double inner = w - 2 * m;
    const auto y = [k](double at) { return at * k; };
    // The carrier's name takes the left half of the top strip, and the words "电子面单" are
    // right-aligned in the other half.
    ReportControl carrier = Param(m, y(1), inner / 2, y(8), QStringLiteral("快递公司"), 12);
    carrier.bold = true;
    c << carrier
      << Text(m + inner / 2, y(1), inner / 2, y(8), QStringLiteral("电子面单"), 9, false,
              Qt::AlignRight | Qt::AlignVCenter);
    c << Line(m, y(10), inner);
    // With wrap off, the 26 pt sorting text stays on one line however long it is.
    ReportControl sortation = Field(m, y(10.5), inner, y(14), QStringLiteral("大头笔"), 26);
    sortation.bold = true;
    sortation.align = Qt::AlignCenter;
    sortation.wrap = false;
    c << sortation;
    ReportControl consolidation =
        Field(m, y(25), inner, y(7), QStringLiteral("集包地"), 12, QStringLiteral("集包地："));
    consolidation.bold = true;
    c << consolidation << Line(m, y(32.5), inner);
    // The barcode spans the whole inner width, the most room a Code 128 number gets on this label.
    ReportControl barcode = Make(ControlKind::kBarcode, m, y(33.5), inner, y(22), 9);
    barcode.field = QStringLiteral("运单号");
    c << barcode;
    // The route code sits just below the barcode, large and on one line like the sorting text.
    ReportControl route = Field(m, y(56.5), inner, y(10), QStringLiteral("三段码"), 22);
    route.bold = true;
    route.align = Qt::AlignCenter;
    route.wrap = false;
    c << route << Line(m, y(67), inner);
    // Receiver.
    c << Text(m, y(68), 6, y(7), QStringLiteral("收"), 12, true);
    ReportControl to_name = Field(m + 7, y(68), inner / 2 - 7, y(7), QStringLiteral("收件人姓名"), 12);
    to_name.bold = true;
    ReportControl to_mobile = Field(m + inner / 2, y(68), inner / 2, y(7), QStringLiteral("收件人手机"), 12);
    to_mobile.bold = true;
    c << to_name << to_mobile;
    ReportControl to_area = Make(ControlKind::kField, m + 7, y(75), inner - 7, y(12), 10);
    to_area.field = QStringLiteral("收件人地址");
    // Province, city and district share one 5-unit line above the street address, which gets the 9
    // units below it.
    c << Field(m + 7, y(75), 16, y(5), QStringLiteral("收件人省"), 9)
      << Field(m + 23, y(75), 18, y(5), QStringLiteral("收件人市"), 9)
      << Field(m + 41, y(75), inner - 39, y(5), QStringLiteral("收件人区县"), 9)
      << Field(m + 7, y(80), inner - 7, y(9), QStringLiteral("收件人地址"), 9) << Line(m, y(90), inner);
    // Sender.
    c << Text(m, y(91), 6, y(6), QStringLiteral("寄"), 10, true)
      << Param(m + 7, y(91), inner / 2 - 7, y(5), QStringLiteral("发件人姓名"), 8)
      << Param(m + inner / 2, y(91), inner / 2, y(5), QStringLiteral("发件人手机"), 8)
      << Param(m + 7, y(96), 16, y(4), QStringLiteral("发件人省"), 7)
      << Param(m + 23, y(96), 18, y(4), QStringLiteral("发件人市"), 7)
      << Param(m + 41, y(96), inner - 39, y(4), QStringLiteral("发件人区县"), 7)
      << Param(m + 7, y(100), inner - 7, y(4), QStringLiteral("发件人地址"), 7) << Line(m, y(104.5), inner);
    // Goods, pieces, the buyer's message and the seller's memo.
    c << Field(m, y(105), inner - 14, y(13), QStringLiteral("宝贝简称属性"), 8)
      << Field(m + inner - 14, y(105), 14, y(6), QStringLiteral("数量"), 8, QStringLiteral("共"))
      << Field(m, y(118), inner, y(5.5), QStringLiteral("买家留言"), 7, QStringLiteral("留言："))
      << Field(m, y(123.5), inner, y(5.5), QStringLiteral("卖家备注"), 7, QStringLiteral("备注："));
    return report;
}

// One note per group instance of [打印列表]: the print window sets the grouping (per order or per
// recipient).
ReportTemplate DeliveryNote(bool pictures) {
    // A 210×148 mm note, one per group. Grouping by 订单号 gives one per order unless the print
    // window changes it, and the extra parameter is the shop name shown after 店铺：.
    ReportTemplate report = PagePerGroup(QSizeF(210, 148), QStringLiteral("打印列表"),
                                         QStringLiteral("发件人诚信通"), QStringLiteral("订单号"), 50);
    ReportGroup& group = report.groups.first();
    auto& h = group.header.controls;
    h << Text(0, 3, 210, 10, QStringLiteral("发货单"), 18, true, Qt::AlignCenter)
      << Param(10, 14, 90, 6, QStringLiteral("发件人诚信通"), 10, QStringLiteral("店铺："))
      << Field(105, 14, 95, 6, QStringLiteral("订单号"), 10, QStringLiteral("订单号："))
      << Field(10, 21, 60, 6, QStringLiteral("收件人姓名"), 11, QStringLiteral("收件人："))
      << Field(75, 21, 60, 6, QStringLiteral("收件人手机"), 10, QStringLiteral("手机："))
      << Field(140, 21, 60, 6, QStringLiteral("收件人电话"), 10, QStringLiteral("电话："))
      << Text(10, 28, 12, 6, QStringLiteral("地址："), 10) << Field(22, 28, 20, 6, QStringLiteral("收件人省"))
      << Field(42, 28, 20, 6, QStringLiteral("收件人市"))
      << Field(62, 28, 24, 6, QStringLiteral("收件人区县"))
      << Field(86, 28, 94, 6, QStringLiteral("收件人地址"))
      << Field(180, 28, 20, 6, QStringLiteral("收件人邮编"))
      << Field(10, 35, 190, 6, QStringLiteral("买家留言"), 9, QStringLiteral("买家留言："));
    // With pictures, the name column starts at 32 mm, after a 20 mm picture at 10 mm and a 2 mm
    // gap.
    const double name_left = pictures ? 32 : 10;
    h << Line(10, 43, 190) << Text(name_left, 43, 90 - name_left, 6, QStringLiteral("宝贝名称"), 10, true)
      << Text(90, 43, 45, 6, QStringLiteral("销售属性"), 10, true)
      << Text(135, 43, 20, 6, QStringLiteral("单价"), 10, true, Qt::AlignRight | Qt::AlignVCenter)
      << Text(155, 43, 20, 6, QStringLiteral("数量"), 10, true, Qt::AlignRight | Qt::AlignVCenter)
      << Text(175, 43, 25, 6, QStringLiteral("优惠"), 10, true, Qt::AlignRight | Qt::AlignVCenter)
      << Line(10, 49.5, 190);
    // A 22 mm row holds the 20 mm picture placed 1 mm down; without pictures a row is 7 mm.
    report.detail.height_mm = pictures ? 22 : 7;
    const double row = report.detail.height_mm;
    auto& d = report.detail.controls;
    if (pictures) {
        ReportControl picture = Make(ControlKind::kPicture, 10, 1, 20, 20);
        picture.field = QStringLiteral("宝贝图片");
        d << picture;
    }
    // The item columns reuse the header's x positions and widths, so each value sits under its
    // title.
    d << Field(name_left, 0, 90 - name_left, row, QStringLiteral("宝贝名称"), 9)
      << Field(90, 0, 45, row, QStringLiteral("销售属性"), 9)
      << Field(135, 0, 20, row, QStringLiteral("单价"), 9, {}, Qt::AlignRight | Qt::AlignVCenter)
      << Field(155, 0, 20, row, QStringLiteral("数量"), 9, {}, Qt::AlignRight | Qt::AlignVCenter)
      << Field(175, 0, 25, row, QStringLiteral("优惠"), 9, {}, Qt::AlignRight | Qt::AlignVCenter);
    // The 28 mm footer closes each group with the freight, the order amount, the summed quantity,
    // the seller's memo, the sender and a thank-you line.
    group.footer.height_mm = 28;
    auto& f = group.footer.controls;
    f << Line(10, 1, 190) << Field(10, 2, 60, 6, QStringLiteral("运费"), 10, QStringLiteral("运费："))
      << Field(70, 2, 60, 6, QStringLiteral("商品总价"), 10, QStringLiteral("订单金额："))
      << Sum(130, 2, 70, 6, QStringLiteral("数量"), QStringLiteral("合计数量："), QStringLiteral(" 件"))
      << Field(10, 9, 190, 6, QStringLiteral("卖家备注"), 9, QStringLiteral("备注："))
      << Param(10, 17, 50, 6, QStringLiteral("发件人姓名"), 9, QStringLiteral("发件人："))
      << Param(60, 17, 40, 6, QStringLiteral("发件人手机"), 9, QStringLiteral("电话："))
      << Param(100, 17, 100, 6, QStringLiteral("发件人地址"), 9, QStringLiteral("地址："))
      << Text(10, 23, 190, 5, QStringLiteral("感谢您的惠顾，如有问题请及时联系我们。"), 8, false,
              Qt::AlignCenter);
    return report;
}

// What to fetch from which supplier, summed over the print run.
ReportTemplate PickingList() {
    // A4 portrait over the 拿货单查询 query. Rows sorted by supplier, short name and attribute come out
    // with each supplier's goods together.
    ReportTemplate report;
    report.paper_mm = QSizeF(210, 297);
    report.query = QStringLiteral("SELECT * FROM 拿货单查询 ORDER BY 供货商, 宝贝简称, 销售属性");
    report.page_header.height_mm = 22;
    report.page_header.controls << Text(0, 6, 210, 12, QStringLiteral("拿货单"), 18, true, Qt::AlignCenter);
    report.page_footer.height_mm = 10;
    ReportGroup group;
    group.name = QStringLiteral("Group1");  // no grouping fields: one instance over all rows, for the total
    group.header.height_mm = 8;
    // Each column gives its x, its width, the header title and the detail field, so a title and
    // its values always line up.
    const struct {
        double x, w;
        const char16_t* title;
        const char16_t* field;
    } columns[] = {{10, 35, u"供货商", u"供货商"},      {45, 25, u"货号", u"供货商货号"},
                   {70, 60, u"宝贝名称", u"宝贝名称"},  {130, 25, u"简称", u"宝贝简称"},
                   {155, 30, u"销售属性", u"销售属性"}, {185, 15, u"数量", u"数量之总计"}};
    group.header.controls << Line(10, 0, 190);
    report.detail.height_mm = 7;
    for (const auto& column : columns) {
        // Only the quantity column, found by its exact x of 185, is right-aligned.
        const int align =
            column.x == 185 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
        group.header.controls << Text(column.x, 1, column.w, 6, QString::fromUtf16(column.title), 10, true,
                                      align);
        report.detail.controls << Field(column.x, 0, column.w, 7, QString::fromUtf16(column.field), 9, {},
                                        align);
    }
    group.header.controls << Line(10, 7.5, 190);
    group.footer.height_mm = 10;
    // The footer of the single group sums 数量之总计 over every row of the run.
    group.footer.controls << Line(10, 1, 190)
                          << Sum(110, 2, 90, 7, QStringLiteral("数量之总计"), QStringLiteral("数量之总计："),
                                 QStringLiteral(" 件"), 11);
    report.groups.append(group);
    return report;
}

// A carrier's pre-printed form as a picture: what the user lines the template up with.
QByteArray FormPicture(const QString& carrier, const QString& code, const QColor& ink) {
    // 230×127 mm at 4 dots per mm is a 920×508 image.
    constexpr double kDotsPerMm = 4;  // about 100 dpi, enough to line boxes up
    QImage image(qRound(230 * kDotsPerMm), qRound(127 * kDotsPerMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // After scaling, every coordinate and pixel size below is in millimetres.
    painter.scale(kDotsPerMm, kDotsPerMm);
    painter.setPen(QPen(ink, 0.4));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(4);
    // Sets the font size each call, so each label gets its own size (3 mm unless given).
    auto label = [&](double x, double y, double w, double h, const QString& text, int size = 3) {
        font.setPixelSize(size);
        painter.setFont(font);
        painter.drawText(QRectF(x, y, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    };
    // The boxes match the Waybill layout's control positions, so fields printed from that template
    // land inside them.
    painter.drawRect(QRectF(4, 4, 222, 119));
    label(8, 6, 80, 8, carrier + QStringLiteral("  ") + code, 6);
    painter.drawRect(QRectF(8, 15, 104, 45));
    label(9, 16, 14, 40, QStringLiteral("寄\n件\n人"), 4);
    label(24, 15, 40, 4, QStringLiteral("姓名 Name"));
    label(66, 15, 40, 4, QStringLiteral("电话 Tel"));
    label(24, 29.5, 40, 4, QStringLiteral("地址 Address"));
    painter.drawLine(QPointF(22, 15), QPointF(22, 60));
    painter.drawRect(QRectF(8, 61, 104, 48));
    label(9, 62, 14, 40, QStringLiteral("收\n件\n人"), 4);
    label(24, 61, 40, 4, QStringLiteral("姓名 Name"));
    label(66, 61, 40, 4, QStringLiteral("电话 Tel"));
    label(24, 78.5, 40, 4, QStringLiteral("地址 Address"));
    painter.drawLine(QPointF(22, 61), QPointF(22, 109));
    label(8, 111, 104, 10, QStringLiteral("寄件人签署：                    收件人签署：            日期："),
          3);
    painter.drawRect(QRectF(120, 6, 102, 28));
    label(121, 6, 40, 4, QStringLiteral("运单号码"));
    painter.drawRect(QRectF(120, 36, 102, 40));
    label(121, 36, 40, 4, QStringLiteral("内件品名"));
    painter.drawRect(QRectF(120, 77, 102, 25));
    label(121, 77, 40, 4, QStringLiteral("备注"));
    painter.drawRect(QRectF(120, 103, 102, 18));
    label(121, 103, 60, 4, QStringLiteral("收件员 / 订单"));
    // Painting must end before the image is saved, or the painter may still hold it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG at quality 70 keeps the background, stored in the template, small.
    image.save(&buffer, "JPG", 70);
    return bytes;
}

// On failure the error text goes to stderr; on success the path written goes to stdout.
bool Write(const QString& path, const ReportTemplate& report) {
    QString error;
    if (!WriteTemplateFile(path, report, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication starts, so the tool needs no display for fonts and painting.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: oa-make-templates SHARE_DIR\n");
        return 2;
    }
    // The argument is taken in the local 8-bit encoding, so a share path with non-ASCII characters
    // still works.
    const QDir share(QString::fromLocal8Bit(argv[1]));
    const QString config = share.filePath(QStringLiteral("配置文件"));
    const QString carriers = share.filePath(QStringLiteral("快递模板"));
    // YTO and ZTO share the Waybill layout and differ only in the form picture behind it. The
    // general 快递单模板 below has no picture.
    ReportTemplate yto = Waybill();
    yto.background =
        FormPicture(QStringLiteral("圆通速递"), QStringLiteral("YTO EXPRESS"), QColor(110, 40, 140));
    ReportTemplate zto = Waybill();
    zto.background =
        FormPicture(QStringLiteral("中通快递"), QStringLiteral("ZTO EXPRESS"), QColor(20, 80, 170));
    // The && chain stops at the first write that fails, skips the templates after it and exits
    // with 1.
    const bool ok = Write(config + QStringLiteral("/快递单模板.grf"), Waybill()) &&
                    Write(config + QStringLiteral("/发货单 - 无图.grf"), DeliveryNote(false)) &&
                    Write(config + QStringLiteral("/发货单 - 有图.grf"), DeliveryNote(true)) &&
                    Write(config + QStringLiteral("/拿货单.grf"), PickingList()) &&
                    Write(carriers + QStringLiteral("/圆通速递.grf"), yto) &&
                    Write(carriers + QStringLiteral("/中通快递.grf"), zto) &&
                    Write(config + QStringLiteral("/电子面单 76x130.grf"), Label(76, 130)) &&
                    Write(config + QStringLiteral("/电子面单 100x180.grf"), Label(100, 180));
    return ok ? 0 : 1;
}
