#pragma once

#include <QString>
#include <QStringList>

namespace oa {

class RunDirectory;

// What "设置" edits in the global settings file, as the seller typed it: nothing is validated here, and a
// reader that needs a number converts the text.
struct GlobalSettings {
    bool auto_style_number = false;       // 自动款号 / 自动款号 = "1"
    QString style_bytes;                  // 自动款号 / 位数
    QString style_position;               // 自动款号 / 款号位置: "后", else shown as "前"
    bool goods_line_per_product = false;  // 打印设置 / 简称换行 = "1"
    bool update_memo = false;             // 修改备注 / 修改备注 = "1"
    QStringList member_levels;            // 级别设置 / 一级 … 十级
    QString history_days;                 // 历史记录 / 时间

    static const QStringList& LevelKeys();
    static const QStringList& DefaultLevels();
    static GlobalSettings Load(const RunDirectory& run_dir);
    // Every key, in the order the window writes them.
    bool Save(const RunDirectory& run_dir) const;
};

}  // namespace oa
