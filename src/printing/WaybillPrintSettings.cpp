#include "printing/WaybillPrintSettings.h"

#include <tuple>

#include "config/CarrierFile.h"
#include "config/GlobalSettings.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "config/UserSettings.h"

namespace oa {

WaybillPrintSettings WaybillPrintSettings::Load(const RunDirectory& run_dir, const QString& user) {
    const UserSettings own(run_dir, user);
    const PrintOptions options = PrintOptions::Load(run_dir);
    WaybillPrintSettings settings;
    settings.printer = own.WaybillPrinter();
    settings.template_position = own.WaybillTemplatePosition();
    std::tie(settings.offset_x, settings.offset_y) = own.LastOffsets();
    settings.merge = own.MergeWaybills();
    settings.goods_line_per_product = options.goods_line_per_product;
    settings.update_memo = options.update_memo;
    settings.archive = options.archive;
    return settings;
}

bool WaybillPrintSettings::SavePrinter(const RunDirectory& run_dir, const QString& user) const {
    UserSettings own(run_dir, user);
    own.SetWaybillPrinter(printer, template_position);
    return own.Save();
}

bool WaybillPrintSettings::SaveOffsets(const RunDirectory& run_dir, const QString& user) const {
    UserSettings own(run_dir, user);
    own.SetLastOffsets(offset_x, offset_y);
    own.SetPrinterOffsets(printer, offset_x, offset_y);
    return own.Save();
}

bool WaybillPrintSettings::SaveMerge(const RunDirectory& run_dir, const QString& user) const {
    UserSettings own(run_dir, user);
    own.SetMergeWaybills(merge);
    return own.Save();
}

bool WaybillPrintSettings::LoadPrinterOffsets(const RunDirectory& run_dir, const QString& user) {
    const auto offsets = UserSettings(run_dir, user).PrinterOffsets(printer);
    if (!offsets) return false;
    std::tie(offset_x, offset_y) = *offsets;
    return true;
}

QString LastWaybillNumber(const RunDirectory& run_dir, const QString& template_name) {
    return ReadIni(run_dir.WaybillNumberIni(), template_name, QStringLiteral("最后单号"));
}

bool SaveLastWaybillNumber(const RunDirectory& run_dir, const QString& template_name, const QString& number) {
    return WriteIni(run_dir.WaybillNumberIni(), template_name, QStringLiteral("最后单号"), number);
}

QString CourierOf(const RunDirectory& run_dir, const QString& carrier) {
    return CarrierFile::Courier(run_dir, carrier);
}

bool SaveCourier(const RunDirectory& run_dir, const QString& carrier, const QString& courier) {
    return CarrierFile::SetCourier(run_dir, carrier, courier);
}

}  // namespace oa
