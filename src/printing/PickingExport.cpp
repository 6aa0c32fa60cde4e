// The picking list as files for the stall runners: CSV and an Excel workbook.
#include <xlsxwriter.h>

#include <QFile>
#include <QSaveFile>

#include "printing/PickingList.h"

namespace oa {
namespace {

// The six column titles are shared by both exports; quantity is column 3 in each.
const QStringList kTitles = {QStringLiteral("宝贝名称"), QStringLiteral("宝贝简称"),
                             QStringLiteral("销售属性"), QStringLiteral("数量"),
                             QStringLiteral("供货商"),   QStringLiteral("供货商货号")};
const QString kTotalTitle = QStringLiteral("合计");

// Quotes only text containing a comma, a quote, CR or LF, doubling inner quotes: 红"色 becomes
// "红""色".
QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    return QLatin1Char('"') + quoted.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString CsvLine(const QStringList& fields) {
    QStringList quoted;
    for (const QString& field : fields) quoted.append(CsvField(field));
    // Each line, the last included, ends in CRLF.
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

}  // namespace

bool ExportPickingCsv(const QList<PickingRow>& rows, const QString& path, QString* error) {
    QString text = CsvLine(kTitles);
    for (const PickingRow& row : rows) {
        text += CsvLine({row.product_name, row.short_name, row.attribute, QString::number(row.quantity),
                         row.supplier, row.supplier_code});
    }
    // The total line carries the label in the first column and the sum in the quantity column.
    text += CsvLine(
        {kTotalTitle, QString(), QString(), QString::number(PickingTotal(rows)), QString(), QString()});
    QSaveFile file(path);
    // The BOM bytes go first. QSaveFile writes to a temporary file and replaces the target only on
    // commit, so a failed write keeps the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF") < 0 || file.write(text.toUtf8()) < 0 ||
        !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool ExportPickingXlsx(const QList<PickingRow>& rows, const QString& path, QString* error) {
    // Written beside the target and moved over it when complete: a failed export leaves an older file whole.
    const QString part = path + QStringLiteral(".part");
    // encodeName gives the path in the local file system's encoding.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(part).constData());
    if (!workbook) {
        if (error) *error = QStringLiteral("无法创建文件");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "拿货单");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (int c = 0; c < kTitles.size(); ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), kTitles[c].toUtf8().constData(), bold);
    // Row 0 holds the titles, so the total lands on row rows.size() + 1.
    lxw_row_t r = 1;
    for (const PickingRow& row : rows) {
        const QStringList texts = {row.product_name, row.short_name, row.attribute};
        for (int c = 0; c < 3; ++c)
            worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), texts[c].toUtf8().constData(),
                                   nullptr);
        // Written as a number, so the spreadsheet can sum and sort it.
        worksheet_write_number(sheet, r, 3, static_cast<double>(row.quantity), nullptr);
        worksheet_write_string(sheet, r, 4, row.supplier.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 5, row.supplier_code.toUtf8().constData(), nullptr);
        ++r;
    }
    worksheet_write_string(sheet, r, 0, kTotalTitle.toUtf8().constData(), bold);
    worksheet_write_number(sheet, r, 3, static_cast<double>(PickingTotal(rows)), bold);
    // The name column is 40 wide; the other five are 14.
    worksheet_set_column(sheet, 0, 0, 40, nullptr);
    worksheet_set_column(sheet, 1, 5, 14, nullptr);
    // The file is written only on close; a failure removes the partial file.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        QFile::remove(part);
        if (error) *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    // QFile::rename does not replace an existing target, so the old file is removed first.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        if (error) *error = QStringLiteral("无法写入 ") + path;
        return false;
    }
    return true;
}

}  // namespace oa
