#include "config/DownloadSettings.h"

#include <algorithm>

#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {

DownloadSettings DownloadSettings::Load(const RunDirectory& run_dir) {
    DownloadSettings settings;
    const int value =
        ReadIni(run_dir.GlobalSettingsIni(), QStringLiteral("订单下载"), QStringLiteral("并发")).toInt();
    if (value >= 1) settings.parallelism = std::min(value, 16);
    return settings;
}

}  // namespace oa
