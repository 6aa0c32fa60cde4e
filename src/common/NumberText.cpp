#include "common/NumberText.h"

namespace oa {

QString NumberText(double value) {
    if (value == 0.0) return QStringLiteral("0");  // also folds -0
    return QString::number(value, 'g', 13);
}

}  // namespace oa
