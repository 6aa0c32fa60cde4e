/*
 * Renders a flat-coloured PNG crossed by diagonal bands, with hue and band shade both taken from
 * std::hash of the name, and returns the encoded bytes.
 */
#include "Pictures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

std::string PngPicture(const std::string& name, int width, int height) {
    const size_t hash = std::hash<std::string>{}(name);
    QImage image(width, height, QImage::Format_RGB32);
    const QColor base = QColor::fromHsv(static_cast<int>(hash % 360), 160, 230);
    image.fill(base);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    // Diagonal bands, so one picture is told from another at a glance.
    for (int x = -height; x < width; x += 24) {
        // Bands are 12 px wide every 24 px and slant across the full height; x starts at -height
        // so the lower-left corner is covered. One shade, darker by a factor from 1.15 to 1.54
        // picked by the hash, is used for every band.
        painter.setBrush(base.darker(115 + static_cast<int>((hash >> 8) % 40)));
        painter.drawPolygon(QPolygon(
            {QPoint(x, height), QPoint(x + 12, height), QPoint(x + 12 + height, 0), QPoint(x + height, 0)}));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
