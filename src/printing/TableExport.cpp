// Tables as files for the stall runners and the seller's own sheets: CSV and Excel workbooks.
#include "printing/TableExport.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QSaveFile>

#include "orders/OrderColumns.h"
#include "orders/OrderLineText.h"
#include "orders/OrderListModel.h"
#include "printing/PickingList.h"

namespace oa {
namespace {

bool IsNumber(const QVariant& value);

// A text cell a spreadsheet would run as a formula (it starts with =, +, -, @, a tab or a carriage return)
// gets a leading apostrophe, which shows the text as typed; numbers stay numbers.
QString CsvField(const QVariant& value) {
    QString text = value.toString();
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!IsNumber(value) && !text.isEmpty() && kFormulaStarts.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    return QLatin1Char('"') + quoted.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString CsvLine(const QVariantList& fields) {
    QStringList quoted;
    for (const QVariant& field : fields) quoted.append(CsvField(field));
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

bool IsNumber(const QVariant& value) {
    const int type = value.metaType().id();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
}

// Told every this many rows, and asked whether to stop.
constexpr int kRowsPerTell = 500;

bool WriteCsv(const QStringList& titles, const QList<QVariantList>& rows, const QString& path, QString* error,
              const RunWatch& watch) {
    QString text = CsvLine(QVariantList(titles.begin(), titles.end()));
    const int total = static_cast<int>(rows.size());
    for (int r = 0; r < total; ++r) {
        if (r % kRowsPerTell == 0) {
            watch.Tell(r, total);
            if (watch.Stopped()) {
                if (error) *error = kExportCancelledText;
                return false;
            }
        }
        text += CsvLine(rows[r]);
    }
    watch.Tell(total, total);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF") < 0 || file.write(text.toUtf8()) < 0 ||
        !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

// Excel's cell holds 32,767 characters and no NUL: a NUL shows as U+FFFD, and a longer text is cut with a
// visible mark (and counted), never dropped.
constexpr qsizetype kXlsxCellCharacters = 32767;

QByteArray XlsxText(QString text, int* cut) {
    text.replace(QChar(0), QChar(0xFFFD));
    const QList<uint> points = text.toUcs4();
    if (points.size() <= kXlsxCellCharacters) return text.toUtf8();
    static const QString kMark = QStringLiteral("…（已截断）");
    ++*cut;
    const qsizetype keep = kXlsxCellCharacters - kMark.size();
    return (QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), keep) + kMark).toUtf8();
}

// Excel's sheet names hold 31 characters and none of []:*?/\.
QByteArray SheetName(const QString& name) {
    QString cleaned = name;
    for (const QChar c : QStringLiteral("[]:*?/\\")) cleaned.replace(c, QLatin1Char('_'));
    return cleaned.left(31).toUtf8();
}

// False when the watch stopped it.
bool WriteSheet(lxw_workbook* workbook, const TableSheet& table, lxw_format* bold, int* cut, int* done,
                int total, const RunWatch& watch) {
    const QByteArray name = SheetName(table.name);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.isEmpty() ? nullptr : name.constData());
    for (int c = 0; c < table.titles.size(); ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                               XlsxText(table.titles[c], cut).constData(), bold);
    lxw_row_t r = 1;
    for (const QVariantList& row : table.rows) {
        if ((*done)++ % kRowsPerTell == 0) {
            watch.Tell(*done - 1, total);
            if (watch.Stopped()) return false;
        }
        for (int c = 0; c < row.size(); ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            if (IsNumber(row[c]))
                worksheet_write_number(sheet, r, column, row[c].toDouble(), nullptr);
            else if (!row[c].toString().isEmpty())
                worksheet_write_string(sheet, r, column, XlsxText(row[c].toString(), cut).constData(),
                                       nullptr);
        }
        ++r;
    }
    worksheet_set_column(sheet, 0, 0, 40, nullptr);
    worksheet_set_column(sheet, 1, static_cast<lxw_col_t>(std::max<qsizetype>(1, table.titles.size() - 1)),
                         14, nullptr);
    return true;
}

bool WriteXlsx(const QList<TableSheet>& sheets, const QString& path, QString* error, QString* notice,
               const RunWatch& watch) {
    int cut = 0;
    // Written beside the target and moved over it when complete: a failed export leaves an older file whole.
    const QString part = path + QStringLiteral(".part");
    lxw_workbook* workbook = workbook_new(QFile::encodeName(part).constData());
    if (!workbook) {
        if (error) *error = QStringLiteral("无法创建文件");
        return false;
    }
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    int total = 0;
    for (const TableSheet& sheet : sheets) total += static_cast<int>(sheet.rows.size());
    int done = 0;
    bool whole = true;
    for (const TableSheet& sheet : sheets)
        whole = whole && WriteSheet(workbook, sheet, bold, &cut, &done, total, watch);
    const lxw_error result = workbook_close(workbook);
    if (!whole) {
        QFile::remove(part);
        if (error) *error = kExportCancelledText;
        return false;
    }
    watch.Tell(total, total);
    if (result != LXW_NO_ERROR) {
        QFile::remove(part);
        if (error) *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        if (error) *error = QStringLiteral("无法写入 ") + path;
        return false;
    }
    if (cut > 0 && notice)
        *notice = QStringLiteral("%1个单元格超过Excel的32767个字符，已截断（标有“已截断”）").arg(cut);
    return true;
}

const QStringList kPickingTitles = {QStringLiteral("宝贝名称"), QStringLiteral("宝贝简称"),
                                    QStringLiteral("销售属性"), QStringLiteral("数量"),
                                    QStringLiteral("供货商"),   QStringLiteral("供货商货号")};

QList<QVariantList> PickingTable(const QList<PickingRow>& rows) {
    QList<QVariantList> table;
    for (const PickingRow& row : rows)
        table.append(
            {row.product_name, row.short_name, row.attribute, row.quantity, row.supplier, row.supplier_code});
    table.append({QStringLiteral("合计"), QString(), QString(), PickingTotal(rows), QString(), QString()});
    return table;
}

}  // namespace

bool ExportTable(const QStringList& titles, const QList<QVariantList>& rows, const QString& path,
                 TableFormat format, QString* error, QString* notice, const RunWatch& watch) {
    return format == TableFormat::kXlsx ? WriteXlsx({{QString(), titles, rows}}, path, error, notice, watch)
                                        : WriteCsv(titles, rows, path, error, watch);
}

bool ExportSheets(const QList<TableSheet>& sheets, const QString& path, QString* error, QString* notice,
                  const RunWatch& watch) {
    return WriteXlsx(sheets, path, error, notice, watch);
}

QString ReadableAttributes(const QString& stored) {
    QStringList lines = SplitLines(stored);
    for (QString& line : lines) {
        if (line == QLatin1String("0|")) line.clear();
        line = line.split(QLatin1Char('|'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    }
    return lines.join(kLineJoint);
}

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
    return ExportTable(kPickingTitles, PickingTable(rows), path, TableFormat::kCsv, error, nullptr, watch);
}

bool ExportPickingXlsx(const QList<PickingRow>& rows, const QString& path, QString* error, QString* notice,
                       const RunWatch& watch) {
    return ExportTable(kPickingTitles, PickingTable(rows), path, TableFormat::kXlsx, error, notice, watch);
}

}  // namespace oa
