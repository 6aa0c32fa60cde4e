#include "common/PrivateLibrary.h"
#include "printing/library/PrintLibrary.h"

namespace oa {

const PrintLibrary* LoadPrintLibrary(QString* why) {
    // Resolved once: a barcode is encoded for every label of a run.
    static QString failure;
    static const PrintLibrary* const library = []() -> const PrintLibrary* {
        const auto table = reinterpret_cast<PrintLibraryFunction>(
            ResolvePrivateSymbol(QStringLiteral("print"), kPrintLibrarySymbol, &failure));
        return table ? table() : nullptr;
    }();
    if (!library && why) *why = QStringLiteral("打印组件无法加载：") + failure;
    return library;
}

}  // namespace oa
