#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "printing/CupsQueue.h"
#include "printing/TableExport.h"
#include "printing/report/Barcode.h"

namespace oa {

// What printing needs of libcups, libzint, libqpdf and libxlsxwriter, in the program's library
// liboa-print.so: loaded at the first print, preview or workbook, so the login window maps none of them.
struct PrintLibrary {
    QueuedJob (*submit_to_queue)(const QString& printer, const QString& file, const QString& title,
                                 const QString& format, const JobOptions& options);
    QString (*default_queue)();
    bool (*encode_barcode)(BarcodeKind kind, const QString& data, BarcodeShape* shape, QString* error);
    // Rewrites the ToUnicode maps of the fonts the file's pages use with rewrite, appended to the file as an
    // incremental update; a failed append is cut off again.
    bool (*repair_to_unicode)(const QString& path,
                              const std::function<QByteArray(const QByteArray&)>& rewrite, QString* error);
    // The sheets as an Excel workbook written beside path and moved over it when whole.
    bool (*write_workbook)(const QList<TableSheet>& sheets, const QString& path, QString* error,
                           QString* notice, const RunWatch& watch);
    // The pages of the PDF parts, in order, as one PDF at path.
    bool (*join_pdfs)(const QStringList& parts, const QString& path, QString* error);
};

// The table liboa-print.so exports under kPrintLibrarySymbol.
using PrintLibraryFunction = const PrintLibrary* (*)();
inline constexpr char kPrintLibrarySymbol[] = "OaPrintLibrary";

// The print library, loaded at its first use; null with "打印组件无法加载：" and the loader's reason.
const PrintLibrary* LoadPrintLibrary(QString* why);

// An export tells its progress, and is asked whether to stop, every this many rows.
inline constexpr int kExportRowsPerTell = 500;

// A spreadsheet cell written as a number: integers and doubles; everything else is text.
inline bool IsSpreadsheetNumber(const QVariant& value) {
    const int type = value.metaType().id();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
}

namespace print_library {
// The implementations inside liboa-print.so.
QueuedJob SubmitToQueue(const QString& printer, const QString& file, const QString& title,
                        const QString& format, const JobOptions& options);
QString DefaultQueue();
bool EncodeBarcode(BarcodeKind kind, const QString& data, BarcodeShape* shape, QString* error);
bool RepairToUnicode(const QString& path, const std::function<QByteArray(const QByteArray&)>& rewrite,
                     QString* error);
bool WriteWorkbook(const QList<TableSheet>& sheets, const QString& path, QString* error, QString* notice,
                   const RunWatch& watch);
bool JoinPdfs(const QStringList& parts, const QString& path, QString* error);
}  // namespace print_library

}  // namespace oa
