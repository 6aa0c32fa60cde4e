#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QVariant>

#include "printing/report/ReportTemplate.h"

class QFont;
class QPainter;

namespace oa {

inline constexpr double kMmPerInch = 25.4;

// The font a text control prints in.
QFont ControlFont(const ReportControl& control);

// What one control shows on one band: the text (of a text, field, parameter, sum or barcode) or the
// picture's bytes.
struct ControlContent {
    QString text;
    QByteArray image;
};

// Where a control's values come from: the row being printed or, in the designer, names standing in for
// the values.
class ControlValues {
  public:
    virtual ~ControlValues() = default;
    virtual QVariant Field(const QString& name) const = 0;
    virtual QString Parameter(const QString& name) const = 0;
    // The sum a kSum control shows; a null text when there is nothing to add up.
    virtual QString Sum(const ReportControl& control) const = 0;
};

// What a control shows with those values: prefix, value and suffix, a barcode's data, a picture's bytes.
ControlContent ContentOf(const ReportControl& control, const ControlValues& values);

// Paints a control into rect, given in the painter's units, which must be the device's own pixels so
// that point sizes come out right; px_per_mm converts the template's millimetres. With dot_px (a label
// printer's dot in the painter's units) a barcode's modules are whole dots on the dot grid.
void PaintControl(QPainter& painter, const ReportControl& control, const QRectF& rect,
                  const ControlContent& content, double px_per_mm, double dot_px = 0);

}  // namespace oa
