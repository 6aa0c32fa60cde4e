/*
 * Saves and restores the order list's column widths as numbered keys in the settings file, with 0
 * meaning that no width is stored.
 */
#include "app/ColumnWidths.h"

#include "config/IniFile.h"

namespace oa {
namespace {

const QString kSection = QStringLiteral("订单显示");

QString Key(int column) {
    // Column 3 is stored under key "列3".
    return QStringLiteral("列") + QString::number(column);
}

}  // namespace

QList<int> ReadColumnWidths(const QString& settings_ini, int column_count) {
    const IniDocument settings = IniDocument::Load(settings_ini);
    QList<int> widths;
    for (int i = 0; i < column_count; ++i) {
        bool ok = false;
        const int width = settings.Value(kSection, Key(i)).trimmed().toInt(&ok);
        // A missing key, a non-number or a width of 0 or less reads as 0, and the list always
        // holds column_count entries.
        widths.append(ok && width > 0 ? width : 0);
    }
    return widths;
}

bool SaveColumnWidths(const QString& settings_ini, const QList<int>& widths) {
    IniDocument settings = IniDocument::Load(settings_ini);
    // The file is loaded first and only these keys are set, so other sections and keys remain as
    // they were.
    for (int i = 0; i < widths.size(); ++i) settings.SetValue(kSection, Key(i), QString::number(widths[i]));
    return settings.Save(settings_ini);
}

}  // namespace oa
