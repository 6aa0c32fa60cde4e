#include "config/LabelSizes.h"

namespace oa {

const QList<LabelSize>& LabelSizes() {
    static const QList<LabelSize> sizes = {{QStringLiteral("76x130"), QStringLiteral("101")},
                                           {QStringLiteral("100x180"), QStringLiteral("201")}};
    return sizes;
}

const LabelSize* FindLabelSize(const QString& name) {
    for (const LabelSize& size : LabelSizes())
        if (size.name == name) return &size;
    return nullptr;
}

}  // namespace oa
