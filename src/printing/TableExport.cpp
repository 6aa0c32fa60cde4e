// Tables as files for the stall runners and the seller's own sheets: CSV and Excel workbooks.
#include "printing/TableExport.h"

#include <QFile>
#include <QSaveFile>

#include "orders/OrderColumns.h"
#include "orders/OrderLineText.h"
#include "orders/OrderListModel.h"
#include "printing/PickingList.h"
#include "printing/library/PrintLibrary.h"

namespace oa {
namespace {

// A text cell a spreadsheet would run as a formula (it starts with =, +, -, @, a tab or a carriage return)
// gets a leading apostrophe, which shows the text as typed; numbers stay numbers.
QString CsvField(const QVariant& value) {
    // The formula guard runs before quoting, so text such as "=1,2" first becomes "'=1,2" and is
    // then quoted whole as "\"'=1,2\"", keeping the apostrophe inside the quotes.
    QString text = value.toString();
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!IsSpreadsheetNumber(value) && !text.isEmpty() && kFormulaStarts.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    // A field with no comma, quote, CR or LF goes out bare.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // QString::replace works in place, hence the copy; a"b is written as "a""b", with each inner
    // quote doubled and the whole field quoted.
    QString quoted = text;
    return QLatin1Char('"') + quoted.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Each field is quoted on its own, and every line ends with "\r\n", the title line and the last
// row included.
QString CsvLine(const QVariantList& fields) {
    QStringList quoted;
    for (const QVariant& field : fields) quoted.append(CsvField(field));
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// The whole file is built in memory first, then written through QSaveFile, which replaces the
// target only when commit succeeds. A stop therefore leaves no partial file.
bool WriteCsv(const QStringList& titles, const QList<QVariantList>& rows, const QString& path, QString* error,
              const RunWatch& watch) {
    QString text = CsvLine(QVariantList(titles.begin(), titles.end()));
    const int total = static_cast<int>(rows.size());
    for (int r = 0; r < total; ++r) {
        // Stop is checked at rows 0, N, 2N and so on, where N is kExportRowsPerTell. A watch
        // already stopped at the start ends the export before any row is built.
        if (r % kExportRowsPerTell == 0) {
            watch.Tell(r, total);
            if (watch.Stopped()) {
                if (error) *error = kExportCancelledText;
                return false;
            }
        }
        text += CsvLine(rows[r]);
    }
    // This reports completion once every row is built, which is before the file is opened.
    watch.Tell(total, total);
    QSaveFile file(path);
    // The UTF-8 byte-order mark is written before the text. The first failing step ends the chain,
    // and without a commit QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF") < 0 || file.write(text.toUtf8()) < 0 ||
        !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

// These six titles follow the column order PickingTable fills.
const QStringList kPickingTitles = {QStringLiteral("宝贝名称"), QStringLiteral("宝贝简称"),
                                    QStringLiteral("销售属性"), QStringLiteral("数量"),
                                    QStringLiteral("供货商"),   QStringLiteral("供货商货号")};

// There is one row per picking row, in the given order, then a 合计 row carrying PickingTotal in the
// quantity column. An empty list gives the total row alone.
QList<QVariantList> PickingTable(const QList<PickingRow>& rows) {
    QList<QVariantList> table;
    for (const PickingRow& row : rows)
        table.append(
            {row.product_name, row.short_name, row.attribute, row.quantity, row.supplier, row.supplier_code});
    table.append({QStringLiteral("合计"), QString(), QString(), PickingTotal(rows), QString(), QString()});
    return table;
}

// The workbook is written by the print library.
bool WriteXlsx(const QList<TableSheet>& sheets, const QString& path, QString* error, QString* notice,
               const RunWatch& watch) {
    QString why;
    const PrintLibrary* library = LoadPrintLibrary(&why);
    // If the print library cannot be loaded, its reason becomes the error and no file is written.
    if (!library) {
        if (error) *error = why;
        return false;
    }
    return library->write_workbook(sheets, path, error, notice, watch);
}

}  // namespace

bool ExportTable(const QStringList& titles, const QList<QVariantList>& rows, const QString& path,
                 TableFormat format, QString* error, QString* notice, const RunWatch& watch) {
    // A single table becomes a one-sheet workbook with an empty sheet name. CSV has no notice to
    // give.
    return format == TableFormat::kXlsx ? WriteXlsx({{QString(), titles, rows}}, path, error, notice, watch)
                                        : WriteCsv(titles, rows, path, error, watch);
}

bool ExportSheets(const QList<TableSheet>& sheets, const QString& path, QString* error, QString* notice,
                  const RunWatch& watch) {
    return WriteXlsx(sheets, path, error, notice, watch);
}

// The placeholder line "0|" becomes empty. On other lines, pipes turn into spaces and empty pieces
// are dropped, so "颜色：红|尺码：XL" reads "颜色：红 尺码：XL".
QString ReadableAttributes(const QString& stored) {
    QStringList lines = SplitLines(stored);
    for (QString& line : lines) {
        if (line == QLatin1String("0|")) line.clear();
        line = line.split(QLatin1Char('|'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    }
    return lines.join(kLineJoint);
}

// The titles cover every order column in column order, and rows are list row indexes, exported in
// the order given. Only the attribute column is rewritten, and this export cannot be stopped
// because no watch is passed.
bool ExportOrders(const OrderListModel& list, const QList<int>& rows, const QString& path, TableFormat format,
                  QString* error, QString* notice) {
    QStringList titles;
    for (int c = 0; c < kOrderColumnCount; ++c) titles.append(OrderColumnAt(c).header);
    QList<QVariantList> table;
    for (int row : rows) {
        QVariantList cells;
        for (int c = 0; c < kOrderColumnCount; ++c) {
            const auto column = static_cast<OrderColumn>(c);
            cells.append(column == OrderColumn::kAttributes ? ReadableAttributes(list.Cell(row, column))
                                                            : list.Cell(row, column));
        }
        table.append(cells);
    }
    return ExportTable(titles, table, path, format, error, notice);
}

bool ExportPickingCsv(const QList<PickingRow>& rows, const QString& path, QString* error,
                      const RunWatch& watch) {
    // CSV carries no notice, hence nullptr.
    return ExportTable(kPickingTitles, PickingTable(rows), path, TableFormat::kCsv, error, nullptr, watch);
}

bool ExportPickingXlsx(const QList<PickingRow>& rows, const QString& path, QString* error, QString* notice,
                       const RunWatch& watch) {
    return ExportTable(kPickingTitles, PickingTable(rows), path, TableFormat::kXlsx, error, notice, watch);
}

}  // namespace oa
