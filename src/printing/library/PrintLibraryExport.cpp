// liboa-print.so's one exported symbol: the table of what it does.
#include "printing/library/PrintLibrary.h"

extern "C" Q_DECL_EXPORT const oa::PrintLibrary* OaPrintLibrary() {
    static const oa::PrintLibrary library{
        oa::print_library::SubmitToQueue, oa::print_library::DefaultQueue,
        oa::print_library::EncodeBarcode, oa::print_library::RepairToUnicode,
        oa::print_library::WriteWorkbook, oa::print_library::JoinPdfs,
    };
    return &library;
}
