#include "printing/WaybillPrintSettings.h"

#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {
namespace {

const QString kPrinterSection = QStringLiteral("默认打印机");
const QString kPrinterKey = QStringLiteral("快递单打印机");
const QString kLastSection = QStringLiteral("最后一次打印");
const QString kMergeSection = QStringLiteral("合并打印");
const QString kPrinterOffsets = QStringLiteral("打印机偏移");

}  // namespace

WaybillPrintSettings WaybillPrintSettings::Load(const RunDirectory& run_dir, const QString& user) {
    const IniDocument own = IniDocument::Load(run_dir.UserSettingsIni(user));
    const IniDocument global = IniDocument::Load(run_dir.GlobalSettingsIni());
    WaybillPrintSettings settings;
    settings.printer = own.Value(kPrinterSection, kPrinterKey);
    settings.template_position = own.Value(kLastSection, QStringLiteral("快递")).toInt();
    settings.offset_x = own.Value(kLastSection, QStringLiteral("X"));
    settings.offset_y = own.Value(kLastSection, QStringLiteral("Y"));
    settings.merge = own.Value(kMergeSection, kMergeSection, QStringLiteral("真")) == QStringLiteral("真");
    settings.goods_line_per_product =
        global.Value(QStringLiteral("打印设置"), QStringLiteral("简称换行")) == QLatin1String("1");
    settings.update_memo =
        global.Value(QStringLiteral("修改备注"), QStringLiteral("修改备注")) == QLatin1String("1");
    settings.archive =
        global.Value(QStringLiteral("打印存档"), QStringLiteral("快递单存档")) != QLatin1String("0");
    return settings;
}

bool WaybillPrintSettings::SavePrinter(const RunDirectory& run_dir, const QString& user) const {
    IniDocument own = IniDocument::Load(run_dir.UserSettingsIni(user));
    own.SetValue(kPrinterSection, kPrinterKey, printer);
    own.SetValue(kLastSection, QStringLiteral("快递"), QString::number(template_position));
    return own.Save(run_dir.UserSettingsIni(user), FileAccess::kOwnerOnly);
}

bool WaybillPrintSettings::SaveOffsets(const RunDirectory& run_dir, const QString& user) const {
    IniDocument own = IniDocument::Load(run_dir.UserSettingsIni(user));
    own.SetValue(kLastSection, QStringLiteral("X"), offset_x);
    own.SetValue(kLastSection, QStringLiteral("Y"), offset_y);
    if (IsIniSafeName(printer)) {
        own.SetValue(kPrinterOffsets, printer + QLatin1Char('X'), offset_x);
        own.SetValue(kPrinterOffsets, printer + QLatin1Char('Y'), offset_y);
    }
    return own.Save(run_dir.UserSettingsIni(user), FileAccess::kOwnerOnly);
}

bool WaybillPrintSettings::SaveMerge(const RunDirectory& run_dir, const QString& user) const {
    return WriteIni(run_dir.UserSettingsIni(user), kMergeSection, kMergeSection,
                    merge ? QStringLiteral("真") : QStringLiteral("假"), FileAccess::kOwnerOnly);
}

bool WaybillPrintSettings::LoadPrinterOffsets(const RunDirectory& run_dir, const QString& user) {
    const IniDocument own = IniDocument::Load(run_dir.UserSettingsIni(user));
    if (!IsIniSafeName(printer) || !own.Contains(kPrinterOffsets, printer + QLatin1Char('X'))) return false;
    offset_x = own.Value(kPrinterOffsets, printer + QLatin1Char('X'));
    offset_y = own.Value(kPrinterOffsets, printer + QLatin1Char('Y'));
    return true;
}

QString LastWaybillNumber(const RunDirectory& run_dir, const QString& template_name) {
    return ReadIni(run_dir.WaybillNumberIni(), template_name, QStringLiteral("最后单号"));
}

bool SaveLastWaybillNumber(const RunDirectory& run_dir, const QString& template_name, const QString& number) {
    return WriteIni(run_dir.WaybillNumberIni(), template_name, QStringLiteral("最后单号"), number);
}

QString CourierOf(const RunDirectory& run_dir, const QString& carrier) {
    return carrier.isEmpty() ? QString() : ReadIni(run_dir.CarrierIni(), carrier, QStringLiteral("收件员"));
}

bool SaveCourier(const RunDirectory& run_dir, const QString& carrier, const QString& courier) {
    return carrier.isEmpty() || WriteIni(run_dir.CarrierIni(), carrier, QStringLiteral("收件员"), courier);
}

}  // namespace oa
