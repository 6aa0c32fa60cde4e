#include "config/DownloadSettings.h"

#include <algorithm>

#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {

DownloadSettings DownloadSettings::Load(const RunDirectory& run_dir) {
    DownloadSettings settings;
    const IniDocument global = IniDocument::Load(run_dir.GlobalSettingsIni());
    const auto read = [&global](const QString& key, int& value) {
        const int stored = global.Value(QStringLiteral("订单下载"), key).toInt();
        if (stored >= 1) value = std::min(stored, 16);
    };
    read(QStringLiteral("并发"), settings.parallelism);
    read(QStringLiteral("图片并发"), settings.picture_parallelism);
    return settings;
}

}  // namespace oa
