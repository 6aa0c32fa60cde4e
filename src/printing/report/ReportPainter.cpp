/*
 * Turns one report control into marks on a painter. ContentOf picks what the control shows from a
 * ControlValues source. PaintControl then draws lines, boxes, text, pictures and barcodes into a
 * rectangle already in device pixels. Rotated wraps the text, picture and barcode drawing so each
 * helper works on an upright box, and borders are drawn afterwards on the unrotated rectangle.
 * Text is clipped to its box, and barcodes can snap their modules to a label printer's dot grid.
 */
#include "printing/report/ReportPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "common/TextUtil.h"
#include "printing/report/Barcode.h"

namespace oa {
namespace {

// Lines and boxes never get a thinner pen than this, so a control with no border still draws a
// visible hairline.
constexpr double kMinimumPenMm = 0.1;

}  // namespace

QFont ControlFont(const ReportControl& control) {
    QFont font(control.font_family);
    font.setPointSizeF(control.font_size_pt);
    font.setBold(control.bold);
    // Shaping turns digits after Latin letters into glyph variants that the PDF's text layer cannot name, so
    // "YT1000" would copy and search as "YT". Chinese and Latin print the same without it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

namespace {

QPen Pen(const ReportControl& control, double px_per_mm) {
    QPen pen(Qt::black);
    // Example: border 0 gives 0.1 mm, about 2.4 px at 600 dpi (px_per_mm 23.6).
    pen.setWidthF(std::max(control.border_mm, kMinimumPenMm) * px_per_mm);
    return pen;
}

// Runs draw with the painter turned so that the returned rect is upright in the control's direction.
template <typename Draw>
void Rotated(QPainter& painter, const QRectF& rect, int rotation, Draw draw) {
    // An unrotated control skips the save, translate and restore.
    if (rotation == 0) {
        draw(rect);
        return;
    }
    painter.save();
    painter.translate(rect.center());
    painter.rotate(rotation);
    // A quarter turn swaps the box's sides: a box 8 wide and 40 high at 90 degrees is drawn into a
    // 40 by 8 box centred on the origin, so text runs along its long side.
    const bool sideways = rotation == 90 || rotation == 270;
    const QSizeF size = sideways ? rect.size().transposed() : rect.size();
    draw(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size));
    painter.restore();
}

// A text prints inside its box, whatever its length, and without the invisible controls that would turn a
// line around (a buyer's U+202E); a text far longer than any box is cut before it is laid out.
void PaintText(QPainter& painter, const ReportControl& control, const QRectF& rect, const QString& text) {
    constexpr qsizetype kMaxPrintedCharacters = 4000;
    painter.save();
    // Intersecting keeps any clip the caller already set; the saved state restores it afterwards.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(ControlFont(control));
    painter.setPen(Qt::black);
    int flags = control.align;
    if (control.wrap) flags |= Qt::TextWordWrap;
    // TextDontClip is removed so an alignment value carrying it cannot let text run past the box.
    flags &= ~Qt::TextDontClip;
    // The 4000-character cut happens before format controls are stripped, so it counts the raw
    // text.
    painter.drawText(rect, flags, WithoutFormatControls(text.left(kMaxPrintedCharacters)));
    painter.restore();
}

void PaintBarcode(QPainter& painter, const ReportControl& control, const QRectF& rect, const QString& data,
                  double dot_px) {
    if (data.isEmpty()) return;  // a waybill printed without numbers leaves the box blank
    BarcodeShape shape;
    QString error;
    // If encoding fails, its reason is printed centred in the box instead of bars, so a bad value
    // shows on paper.
    if (!EncodeBarcode(control.barcode, data, &shape, &error)) {
        ReportControl message = control;
        message.align = Qt::AlignCenter;
        PaintText(painter, message, rect, error);
        return;
    }
    QRectF bars_rect = rect;
    if (control.barcode_text && control.barcode != BarcodeKind::kQrCode) {
        // The caption height is measured with the font on the painter's device. The bars keep at
        // least half the box when the font is tall, and QR codes get no caption.
        const double text_height = QFontMetricsF(ControlFont(control), painter.device()).height();
        bars_rect.setHeight(std::max(rect.height() - text_height, rect.height() / 2));
        ReportControl caption = control;
        caption.align = Qt::AlignHCenter | Qt::AlignBottom;
        caption.wrap = false;
        PaintText(painter, caption,
                  QRectF(rect.left(), bars_rect.bottom(), rect.width(), rect.height() - bars_rect.height()),
                  data);
    }
    if (control.barcode == BarcodeKind::kQrCode) {
        // Square modules: the symbol keeps its shape inside the box.
        const double side = std::min(bars_rect.width(), bars_rect.height());
        bars_rect = QRectF(bars_rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    }
    // shape.size is the symbol in module units, so sx and sy are pixels per module; without a dot
    // grid the symbol stretches to fill bars_rect.
    double sx = bars_rect.width() / shape.size.width();
    double sy = bars_rect.height() / shape.size.height();
    if (dot_px > 0) {
        // Whole dots per module, as many as fit (at least one), the symbol centred on the dot grid.
        const double dots = std::max(1.0, std::floor(bars_rect.width() / shape.size.width() / dot_px));
        const double width = dots * dot_px * shape.size.width();
        const double left =
            std::round((bars_rect.left() + (bars_rect.width() - width) / 2) / dot_px) * dot_px;
        sx = dots * dot_px;
        // A QR code is snapped in both directions so its modules stay square; linear bars keep
        // their stretched height.
        if (control.barcode == BarcodeKind::kQrCode) {
            sy = sx;
            bars_rect = QRectF(left, std::round(bars_rect.top() / dot_px) * dot_px, width, width);
        } else {
            bars_rect.moveLeft(left);
            bars_rect.setWidth(width);
        }
    }
    painter.save();
    // Without antialiasing the bar edges fall on whole pixels instead of blurring into grey.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF& bar : shape.bars) {
        painter.fillRect(QRectF(bars_rect.left() + bar.x() * sx, bars_rect.top() + bar.y() * sy,
                                bar.width() * sx, bar.height() * sy),
                         Qt::black);
    }
    painter.restore();
}

void PaintPicture(QPainter& painter, const QRectF& rect, const QByteArray& bytes) {
    // Missing or undecodable picture bytes leave the box empty.
    if (bytes.isEmpty()) return;
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) return;
    QSizeF size = image.size();
    // The picture is scaled to fit the box, keeps its aspect ratio and is centred.
    size.scale(rect.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
}

QString ValueText(const QVariant& value, int decimals) {
    // decimals applies only to values that convert to a number: "12.5" with 2 decimals prints
    // "12.50", while "abc" prints as is.
    if (decimals >= 0) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok) return QString::number(number, 'f', decimals);
    }
    return value.toString();
}

}  // namespace

ControlContent ContentOf(const ReportControl& control, const ControlValues& values) {
    ControlContent content;
    switch (control.kind) {
        case ControlKind::kText:
            content.text = control.text;
            break;
        case ControlKind::kField:
            content.text =
                control.prefix + ValueText(values.Field(control.field), control.decimals) + control.suffix;
            break;
        case ControlKind::kParameter:
            content.text = control.prefix + values.Parameter(control.parameter) + control.suffix;
            break;
        case ControlKind::kSum:
            // A null sum prints nothing, not even the prefix and suffix; an empty but non-null sum
            // keeps them.
            if (const QString sum = values.Sum(control); !sum.isNull()) {
                content.text = control.prefix + sum + control.suffix;
            }
            break;
        case ControlKind::kPicture:
            // A picture bound to a field takes that column's bytes; otherwise it uses the image
            // stored in the template.
            content.image =
                control.field.isEmpty() ? control.image : values.Field(control.field).toByteArray();
            break;
        case ControlKind::kBarcode:
            // Barcode data comes from the field if one is named, else the parameter, else the
            // fixed text. No prefix or suffix is added.
            content.text = !control.field.isEmpty()       ? values.Field(control.field).toString()
                           : !control.parameter.isEmpty() ? values.Parameter(control.parameter)
                                                          : control.text;
            break;
        case ControlKind::kLine:
        case ControlKind::kBox:
            break;
    }
    return content;
}

void PaintControl(QPainter& painter, const ReportControl& control, const QRectF& rect,
                  const ControlContent& content, double px_per_mm, double dot_px) {
    switch (control.kind) {
        case ControlKind::kLine:
            painter.setPen(Pen(control, px_per_mm));
            // A line runs from corner to corner of its rect, so a zero-height rect gives a
            // horizontal line.
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            // Lines and boxes return here so the border step below does not draw them again.
            return;
        case ControlKind::kBox:
            painter.setPen(Pen(control, px_per_mm));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
            return;
        case ControlKind::kPicture:
            Rotated(painter, rect, control.rotation,
                    [&](const QRectF& r) { PaintPicture(painter, r, content.image); });
            break;
        case ControlKind::kBarcode:
            Rotated(painter, rect, control.rotation,
                    [&](const QRectF& r) { PaintBarcode(painter, control, r, content.text, dot_px); });
            break;
        case ControlKind::kText:
        case ControlKind::kField:
        case ControlKind::kParameter:
        case ControlKind::kSum:
            Rotated(painter, rect, control.rotation,
                    [&](const QRectF& r) { PaintText(painter, control, r, content.text); });
            break;
    }
    // Other kinds get a border only when one is set, drawn unrotated around the whole rect after
    // the content.
    if (control.border_mm > 0) {
        painter.setPen(Pen(control, px_per_mm));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
    }
}

}  // namespace oa
