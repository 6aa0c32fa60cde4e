#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "common/RunWatch.h"

namespace oa {

class OrderListModel;

enum class TableFormat { kCsv, kXlsx };

// A table with its titles as a file for spreadsheet programs: CSV in UTF-8 with a byte-order mark (the form
// they read Chinese from), or an Excel workbook with numbers as numbers. Written whole or not at all; false
// with the reason. notice tells, after a workbook was written, of cells Excel could not hold whole (cut with
// a mark; a NUL is written as U+FFFD). watch hears the rows written and may stop the export: then no file
// is written (an older one stays whole) and the reason is kExportCancelledText.
inline const QString kExportCancelledText = QStringLiteral("已取消，没有写文件");
bool ExportTable(const QStringList& titles, const QList<QVariantList>& rows, const QString& path,
                 TableFormat format, QString* error, QString* notice = nullptr, const RunWatch& watch = {});

// One sheet of a workbook: its name (empty gives Excel's own), titles and rows.
struct TableSheet {
    QString name;
    QStringList titles;
    QList<QVariantList> rows;
};
// Several tables as the sheets of one Excel workbook, written whole or not at all, as ExportTable.
bool ExportSheets(const QList<TableSheet>& sheets, const QString& path, QString* error,
                  QString* notice = nullptr, const RunWatch& watch = {});

// The stored attributes ("颜色：红|尺码：XL + 0|", one per line) as a table shows them: "颜色：红 尺码：XL +
// ".
QString ReadableAttributes(const QString& stored);

// The rows of an order list with every column's title, in list order; attributes readable.
bool ExportOrders(const OrderListModel& list, const QList<int>& rows, const QString& path, TableFormat format,
                  QString* error, QString* notice = nullptr);

}  // namespace oa
