#pragma once

#include <QList>
#include <QString>

namespace oa {

// The electronic waybill labels the program prints, one row a size: its name in millimetres (the label's
// template 配置文件/电子面单 <name>.grf, the printer's page size) and the carrier service's standard template
// for it. A further size is one more row.
struct LabelSize {
    QString name;              // "76x130"
    QString service_template;  // the service's standard template number
};
const QList<LabelSize>& LabelSizes();
// The row of that name; nullptr for a size the program does not print.
const LabelSize* FindLabelSize(const QString& name);

}  // namespace oa
