#pragma once

#include <QString>

namespace oa {

class RunDirectory;

// StyleNumberRule: the first N GBK bytes of a product name, or the last N when position is "后". N larger
// than the name gives the whole name; N of 0 or less gives nothing. A cut that would split a character
// stops before that character, so no half character is ever stored.
QString StyleNumberRule(const QString& product_name, int n, const QString& position);

// The automatic style-number settings of section "自动款号" in the global settings file.
struct StyleNumberSettings {
    bool automatic = false;  // 自动款号 = "1"
    int bytes = 0;           // 位数
    QString position;        // 款号位置: "后" for the back, anything else the front

    static StyleNumberSettings Load(const RunDirectory& run_dir);
};

}  // namespace oa
