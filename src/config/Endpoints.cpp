#include "config/Endpoints.h"

#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {

Endpoints Endpoints::Load(const RunDirectory& run_dir) {
    const IniDocument settings = IniDocument::Load(run_dir.GlobalSettingsIni());
    const QString section = QStringLiteral("服务地址");
    Endpoints endpoints;
    endpoints.update_folder =
        settings.Value(section, QStringLiteral("升级地址"), QStringLiteral("http://127.0.0.1:8610/update/"));
    return endpoints;
}

}  // namespace oa
