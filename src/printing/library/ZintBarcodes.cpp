/*
 * Turns barcode data into libzint's vector output and copies its rectangles into a BarcodeShape.
 * The kind picks the symbology, and the text goes in as UTF-8 in Unicode mode with no
 * human-readable text drawn.
 */
#include <zint.h>

#include <memory>

#include "printing/library/PrintLibrary.h"

namespace oa {
namespace {

// kCode128 falls through to the Code 128 return below, as does any value the switch does not list.
int Symbology(BarcodeKind kind) {
    switch (kind) {
        case BarcodeKind::kCode39:
            return BARCODE_CODE39;
        case BarcodeKind::kQrCode:
            return BARCODE_QRCODE;
        case BarcodeKind::kCode128:
            break;
    }
    return BARCODE_CODE128;
}

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

namespace print_library {

bool EncodeBarcode(BarcodeKind kind, const QString& data, BarcodeShape* shape, QString* error) {
    if (data.isEmpty()) {
        *error = QStringLiteral("条码没有内容");
        return false;
    }
    // The deleter frees the symbol on every return below.
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    symbol->symbology = Symbology(kind);
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;  // the painter prints the text in the control's own font
    const QByteArray utf8 = data.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), static_cast<int>(utf8.size()),
        0);
    // Results below ZINT_ERROR are warnings, so an encode that only warned still yields bars.
    if (result >= ZINT_ERROR || symbol->vector == nullptr) {
        *error = QStringLiteral("条码无法生成：") + QString::fromUtf8(symbol->errtxt);
        return false;
    }
    shape->size = QSizeF(symbol->vector->width, symbol->vector->height);
    shape->bars.clear();
    // The rectangles form a linked list in the same units as the vector's width and height.
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect != nullptr; rect = rect->next) {
        shape->bars.append(QRectF(rect->x, rect->y, rect->width, rect->height));
    }
    return true;
}

}  // namespace print_library
}  // namespace oa
