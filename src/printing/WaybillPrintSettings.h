#pragma once

#include <QString>

namespace oa {

class RunDirectory;

// What the waybill window remembers, from the user's settings and the run directory's files.
struct WaybillPrintSettings {
    // user settings
    QString printer;
    int template_position = 0;
    QString offset_x;  // millimetres as typed
    QString offset_y;
    bool merge = true;
    // global settings
    bool goods_line_per_product = false;
    bool update_memo = false;
    bool archive = true;  // every job kept as a PDF

    static WaybillPrintSettings Load(const RunDirectory& run_dir, const QString& user);
    bool SavePrinter(const RunDirectory& run_dir, const QString& user) const;
    bool SaveOffsets(const RunDirectory& run_dir, const QString& user) const;
    bool SaveMerge(const RunDirectory& run_dir, const QString& user) const;

    // Offsets kept per printer too: printers differ, and one
    // offset for all would move every other printer off the form. False when the printer has none stored.
    bool LoadPrinterOffsets(const RunDirectory& run_dir, const QString& user);
};

// Per waybill template in "配置文件/快递单.ini": the number the next run starts from.
QString LastWaybillNumber(const RunDirectory& run_dir, const QString& template_name);
bool SaveLastWaybillNumber(const RunDirectory& run_dir, const QString& template_name, const QString& number);
// Per carrier in "快递模板/快递公司.ini": the courier who collects.
QString CourierOf(const RunDirectory& run_dir, const QString& carrier);
bool SaveCourier(const RunDirectory& run_dir, const QString& carrier, const QString& courier);

}  // namespace oa
