#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include "printing/report/ReportTemplate.h"

namespace oa {

// A barcode's dark modules as rectangles in a unit box of size `size`; the painter stretches them into
// the control.
struct BarcodeShape {
    QSizeF size;
    QList<QRectF> bars;
};

// Encodes data with libzint; false and the library's reason when the data cannot be encoded (for
// example a Chinese character in Code 39).
bool EncodeBarcode(BarcodeKind kind, const QString& data, BarcodeShape* shape, QString* error);

}  // namespace oa
