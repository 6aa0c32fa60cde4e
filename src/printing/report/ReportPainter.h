#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

#include "printing/report/ReportTemplate.h"

class QPainter;

namespace oa {

// What one control shows on one band: the text (of a text, field, parameter, sum or barcode) or the
// picture's bytes.
struct ControlContent {
    QString text;
    QByteArray image;
};

// Paints a control into rect, given in the painter's units, which must be the device's own pixels so
// that point sizes come out right; px_per_mm converts the template's millimetres.
void PaintControl(QPainter& painter, const ReportControl& control, const QRectF& rect,
                  const ControlContent& content, double px_per_mm);

}  // namespace oa
