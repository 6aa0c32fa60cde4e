#pragma once

#include <QtGlobal>

namespace oa {

class RunDirectory;

// Section "订单下载" of the global settings file (read in GlobalSettings.cpp).
struct DownloadSettings {
    // 并发: detail calls kept in flight at once, 1 to 16; 1 means one after another.
    int parallelism = 4;
    // 图片并发: product pictures fetched at once for the delivery notes, 1 to 16.
    int picture_parallelism = 4;
    // 图片缓存上限MB: the product picture cache is held under this many megabytes.
    qint64 picture_cache_mb = 500;
    // 自动下载分钟: the main window downloads new orders by itself every so many minutes, 5 to 120; 0 is off.
    static constexpr int kAutoMinutesMin = 5;
    static constexpr int kAutoMinutesMax = 120;
    int auto_minutes = 0;

    static DownloadSettings Load(const RunDirectory& run_dir);
    // Only the automatic download's key is set by a window; the others are set in the file.
    static bool SaveAutoMinutes(const RunDirectory& run_dir, int minutes);
};

}  // namespace oa
