// Excel workbooks written with libxlsxwriter.
#include <xlsxwriter.h>

#include <QFile>

#include "printing/library/PrintLibrary.h"

namespace oa {
namespace {

// Excel's cell holds 32,767 characters and no NUL: a NUL shows as U+FFFD, and a longer text is cut with a
// visible mark (and counted), never dropped.
constexpr qsizetype kXlsxCellCharacters = 32767;

// Replaces each NUL first. The length is then measured in code points, so a surrogate pair counts
// once. Text of at most kXlsxCellCharacters points passes unchanged; longer text adds one to *cut.
QByteArray XlsxText(QString text, int* cut) {
    text.replace(QChar(0), QChar(0xFFFD));
    const QList<uint> points = text.toUcs4();
    if (points.size() <= kXlsxCellCharacters) return text.toUtf8();
    static const QString kMark = QStringLiteral("…（已截断）");
    ++*cut;
    // Example: text of 40,000 points keeps its first 32,767 − 6 = 32,761 points and adds the
    // six-character mark, 32,767 in all.
    const qsizetype keep = kXlsxCellCharacters - kMark.size();
    return (QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), keep) + kMark).toUtf8();
}

// Excel's sheet names hold 31 characters and none of []:*?/\.
QByteArray SheetName(const QString& name) {
    // Each forbidden character becomes an underscore before the 31-character cut, so "Q1/Q2"
    // becomes "Q1_Q2".
    QString cleaned = name;
    for (const QChar c : QStringLiteral("[]:*?/\\")) cleaned.replace(c, QLatin1Char('_'));
    return cleaned.left(31).toUtf8();
}

// False when the watch stopped it.
bool WriteSheet(lxw_workbook* workbook, const TableSheet& table, lxw_format* bold, int* cut, int* done,
                int total, const RunWatch& watch) {
    const QByteArray name = SheetName(table.name);
    // An empty name passes null, so libxlsxwriter gives the sheet its default name.
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.isEmpty() ? nullptr : name.constData());
    for (int c = 0; c < table.titles.size(); ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                               XlsxText(table.titles[c], cut).constData(), bold);
    lxw_row_t r = 1;
    for (const QVariantList& row : table.rows) {
        // done counts rows across all sheets, so the tell and the stop check come on the
        // workbook's first row and on every 500th row after it. The row about to be written is not
        // yet counted in what Tell reports.
        if ((*done)++ % kExportRowsPerTell == 0) {
            watch.Tell(*done - 1, total);
            if (watch.Stopped()) return false;
        }
        for (int c = 0; c < row.size(); ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            // Int, LongLong and Double values become number cells. Anything else becomes text, and
            // a value whose text is empty leaves the cell blank.
            if (IsSpreadsheetNumber(row[c]))
                worksheet_write_number(sheet, r, column, row[c].toDouble(), nullptr);
            else if (!row[c].toString().isEmpty())
                worksheet_write_string(sheet, r, column, XlsxText(row[c].toString(), cut).constData(),
                                       nullptr);
        }
        ++r;
    }
    // Column A is 40 wide and the rest, up to the last title, 14. With one title or none, column B
    // is still set.
    worksheet_set_column(sheet, 0, 0, 40, nullptr);
    worksheet_set_column(sheet, 1, static_cast<lxw_col_t>(std::max<qsizetype>(1, table.titles.size() - 1)),
                         14, nullptr);
    return true;
}

}  // namespace

namespace print_library {

bool WriteWorkbook(const QList<TableSheet>& sheets, const QString& path, QString* error, QString* notice,
                   const RunWatch& watch) {
    int cut = 0;
    // Written beside the target and moved over it when complete: a failed export leaves an older file whole.
    const QString part = path + QStringLiteral(".part");
    // libxlsxwriter writes the file when the workbook is closed, so every failure after this point
    // still reaches workbook_close.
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
    // The && skips every sheet after a stop, but the workbook is still closed below, so
    // libxlsxwriter frees it.
    for (const TableSheet& sheet : sheets)
        whole = whole && WriteSheet(workbook, sheet, bold, &cut, &done, total, watch);
    const lxw_error result = workbook_close(workbook);
    // A stop wins over a close error: the part file is removed and the cancel text returned.
    if (!whole) {
        QFile::remove(part);
        if (error) *error = kExportCancelledText;
        return false;
    }
    // The full count is told only for a workbook that got through every row and closed.
    watch.Tell(total, total);
    if (result != LXW_NO_ERROR) {
        QFile::remove(part);
        if (error) *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    // QFile::rename does not overwrite an existing file, so the target is removed first.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        if (error) *error = QStringLiteral("无法写入 ") + path;
        return false;
    }
    // notice is set only when cells were cut and is left as it was otherwise.
    if (cut > 0 && notice)
        *notice = QStringLiteral("%1个单元格超过Excel的32767个字符，已截断（标有“已截断”）").arg(cut);
    return true;
}

}  // namespace print_library
}  // namespace oa
