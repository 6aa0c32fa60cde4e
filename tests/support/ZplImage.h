#pragma once

// The pictures a ZPL job draws: each "~DG" graphic (as CUPS's rastertolabel writes them, one per label)
// decoded from ZPL's compressed hex into a one-bit image, dark dots black.
#include <QImage>
#include <QList>
#include <algorithm>
#include <cstring>

inline QList<QImage> ZplGraphics(const QByteArray& zpl) {
    QList<QImage> images;
    qsizetype at = 0;
    while ((at = zpl.indexOf("~DG", at)) >= 0) {
        // ~DGname,total,per_row,data
        const qsizetype first = zpl.indexOf(',', at);
        const qsizetype second = zpl.indexOf(',', first + 1);
        const qsizetype third = zpl.indexOf(',', second + 1);
        if (first < 0 || second < 0 || third < 0) break;
        const int total = zpl.mid(first + 1, second - first - 1).toInt();
        const int per_row = zpl.mid(second + 1, third - second - 1).toInt();
        if (per_row <= 0 || total <= 0) break;
        const int rows = total / per_row;
        const int hex_per_row = per_row * 2;
        QByteArray hex;
        QByteArray row;
        QByteArray previous;
        int repeat = 0;
        qsizetype i = third + 1;
        const auto end_row = [&] {
            hex += row;
            previous = row;
            row.clear();
        };
        for (; i < zpl.size() && hex.size() < qsizetype(rows) * hex_per_row; ++i) {
            const char c = zpl[i];
            if (c >= 'G' && c <= 'Y') {
                repeat += c - 'F';
            } else if (c >= 'g' && c <= 'z') {
                repeat += (c - 'f') * 20;
            } else if (c == ',') {
                row += QByteArray(hex_per_row - row.size(), '0');
                end_row();
                repeat = 0;
            } else if (c == '!') {
                row += QByteArray(hex_per_row - row.size(), 'F');
                end_row();
                repeat = 0;
            } else if (c == ':') {
                row = previous;
                end_row();
                repeat = 0;
            } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
                row += QByteArray(std::max(1, repeat), c);
                repeat = 0;
                if (row.size() >= hex_per_row) {
                    row.truncate(hex_per_row);
                    end_row();
                }
            } else if (c == '^' || c == '~') {
                break;
            }
        }
        QImage image(per_row * 8, rows, QImage::Format_Mono);
        image.setColor(0, qRgb(255, 255, 255));
        image.setColor(1, qRgb(0, 0, 0));
        const QByteArray bytes = QByteArray::fromHex(hex);
        for (int y = 0; y < rows; ++y)
            std::memcpy(image.scanLine(y), bytes.constData() + qsizetype(y) * per_row,
                        std::min<qsizetype>(per_row, bytes.size() - qsizetype(y) * per_row > 0
                                                         ? bytes.size() - qsizetype(y) * per_row
                                                         : 0));
        images.append(image);
        at = i;
    }
    return images;
}
