#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

#include "config/DownloadSettings.h"
#include "config/Endpoints.h"

namespace oa {

class RunDirectory;

// 配置文件/默认设置.ini, the run directory's global settings. GlobalSettings.cpp is the only code that reads
// or writes the file, and every key is spelled there; the types below are views of one topic each.

// What "设置" edits, as the seller typed it: nothing is validated here, and a reader that needs a number
// converts the text.
struct GlobalSettings {
    bool auto_style_number = false;       // 自动款号 / 自动款号 = "1"
    QString style_bytes;                  // 自动款号 / 位数
    QString style_position;               // 自动款号 / 款号位置: "后", else shown as "前"
    bool goods_line_per_product = false;  // 打印设置 / 简称换行 = "1"
    bool update_memo = false;             // 修改备注 / 修改备注 = "1"
    QStringList member_levels;            // 级别设置 / 一级 … 十级
    QString history_days;                 // 历史记录 / 时间

    static const QStringList& LevelKeys();  // 一级 … 十级, also the window's labels
    static const QStringList& DefaultLevels();
    static GlobalSettings Load(const RunDirectory& run_dir);
    // Every key, in the order the window writes them.
    bool Save(const RunDirectory& run_dir) const;
};

// The automatic style numbers (自动款号).
struct StyleNumberSettings {
    bool automatic = false;  // 自动款号 = "1"
    int bytes = 0;           // 位数
    QString position;        // 款号位置: "后" for the back, anything else the front

    static StyleNumberSettings Load(const RunDirectory& run_dir);
};

// What printing reads of the global settings.
struct PrintOptions {
    bool goods_line_per_product = false;  // 打印设置 / 简称换行 = "1"
    bool update_memo = false;             // 修改备注 / 修改备注 = "1"
    bool archive = true;  // 打印存档 / 快递单存档: "0" turns the waybill PDF archive off
    int archive_days = 90;  // 打印存档 / 保留天数: jobs older than this are removed at start; 0 keeps all

    static PrintOptions Load(const RunDirectory& run_dir);
};

// 批量发货 / 并发: shipment calls at once, 1 to 16; 1 means one after another.
struct ShipmentSettings {
    int parallelism = 4;

    static ShipmentSettings Load(const RunDirectory& run_dir);
};

// 验货发货: the packing bench. 不验商品 = "1" checks a parcel by its label alone; 音量 0-100 is the volume of
// its sounds (0 silent, the flash still shows).
struct PackingSettings {
    bool label_only = false;
    int volume = 80;

    static PackingSettings Load(const RunDirectory& run_dir);
    bool Save(const RunDirectory& run_dir) const;
};

// 站点: this computer as a packing station on a shared store. Its name is shown in the title and the status
// bar and recorded with every claim; the default is the computer's host name. A claim lasts lease_seconds
// unless renewed (a station gone frees its orders after that); a write-back waits store_wait_seconds for a
// lost database before it reports.
struct StationSettings {
    QString name;
    int lease_seconds = 120;
    int store_wait_seconds = 60;
    // 数据库缓存MB, 数据库映射MB: the order file's page cache and memory map, so a month's statistics over a
    // large store read from memory rather than the disk.
    int file_cache_mib = 64;
    int file_map_mib = 256;
    std::optional<QPoint>
        window_position;  // 窗口位置 "x,y": where the windows open, for stations side by side

    static StationSettings Load(const RunDirectory& run_dir);
    bool Save(const RunDirectory& run_dir) const;
};

// 窗口 / <window>: a window's size, place and state as the seller left it (Qt's saved geometry, base64). Kept
// in the run directory, so each station keeps its own.
QByteArray LoadWindowGeometry(const RunDirectory& run_dir, const QString& window);
bool SaveWindowGeometry(const RunDirectory& run_dir, const QString& window, const QByteArray& geometry);

// The account service's fixed values (账户), with built-in defaults. Installations sharing one account server
// must share the mask and the key phrase.
struct AccountSettings {
    quint8 cipher_mask = 0xA5;
    QString key_phrase = QStringLiteral("订单密钥");
    QStringList weak_passwords = {QStringLiteral("123"), QStringLiteral("123456"), QStringLiteral("111111"),
                                  QStringLiteral("666666"), QStringLiteral("qwerty")};
    QString app_type = QStringLiteral("订单助理");

    static AccountSettings Load(const RunDirectory& run_dir);
};

// Widths of the first order list's columns (订单显示 / 列0, 列1, …). A stored 0 or a text that is not a
// number reads as 0, which means "not applied".
QList<int> ReadColumnWidths(const RunDirectory& run_dir, int column_count);
bool SaveColumnWidths(const RunDirectory& run_dir, const QList<int>& widths);

}  // namespace oa
