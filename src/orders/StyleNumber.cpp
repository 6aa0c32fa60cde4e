#include "orders/StyleNumber.h"

#include "common/TextCodec.h"

namespace oa {

QString StyleNumberRule(const QString& product_name, int n, const QString& position) {
    if (n <= 0) return {};
    return position == QStringLiteral("后") ? GbkByteBack(product_name, n).toString()
                                            : GbkByteFront(product_name, n).toString();
}

}  // namespace oa
