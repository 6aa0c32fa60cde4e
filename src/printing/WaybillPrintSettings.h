#pragma once

#include <QString>

namespace oa {

class RunDirectory;

// What the waybill window remembers, from the user's settings and the run directory's files.
struct WaybillPrintSettings {
    // user settings
    QString printer;            // 默认打印机 / 快递单打印机
    int template_position = 0;  // 最后一次打印 / 快递
    QString offset_x;           // 最后一次打印 / X, millimetres as typed
    QString offset_y;           // 最后一次打印 / Y
    bool merge = true;          // 合并打印 / 合并打印: "真" or absent, else "假"
    // global settings
    bool goods_line_per_product = false;  // 打印设置 / 简称换行 = "1"
    bool update_memo = false;             // 修改备注 / 修改备注 = "1"
    bool archive = true;                  // 打印存档 / 快递单存档: "0" turns the PDF archive off

    static WaybillPrintSettings Load(const RunDirectory& run_dir, const QString& user);
    bool SavePrinter(const RunDirectory& run_dir, const QString& user) const;
    bool SaveOffsets(const RunDirectory& run_dir, const QString& user) const;
    bool SaveMerge(const RunDirectory& run_dir, const QString& user) const;

    // Offsets kept per printer too ("打印机偏移" / "<printer>X", "<printer>Y"): printers differ, and one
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
