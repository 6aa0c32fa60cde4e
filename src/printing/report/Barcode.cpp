/*
 * Encodes a barcode through the print library, loaded at the first call; when it cannot load,
 * fails with the loader's reason.
 */
#include "printing/report/Barcode.h"

#include "printing/library/PrintLibrary.h"

namespace oa {

bool EncodeBarcode(BarcodeKind kind, const QString& data, BarcodeShape* shape, QString* error) {
    QString why;
    const PrintLibrary* library = LoadPrintLibrary(&why);
    if (!library) {
        *error = QStringLiteral("条码无法生成：") + why;
        return false;
    }
    return library->encode_barcode(kind, data, shape, error);
}

}  // namespace oa
