#include "config/DownloadSettings.h"

#include <algorithm>

#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {

DownloadSettings DownloadSettings::Load(const RunDirectory& run_dir) {
    DownloadSettings settings;
    const IniDocument global = IniDocument::Load(run_dir.GlobalSettingsIni());
    const auto read = [&global](const QString& section, const QString& key, int& value) {
        const int stored = global.Value(section, key).toInt();
        if (stored >= 1) value = std::min(stored, 16);
    };
    read(QStringLiteral("订单下载"), QStringLiteral("并发"), settings.parallelism);
    read(QStringLiteral("订单下载"), QStringLiteral("图片并发"), settings.picture_parallelism);
    read(QStringLiteral("批量发货"), QStringLiteral("并发"), settings.ship_parallelism);
    return settings;
}

}  // namespace oa
