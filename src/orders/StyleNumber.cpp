#include "orders/StyleNumber.h"

#include "common/TextCodec.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {

QString StyleNumberRule(const QString& product_name, int n, const QString& position) {
    if (n <= 0) return {};
    return position == QStringLiteral("后") ? GbkByteBack(product_name, n) : GbkByteFront(product_name, n);
}

StyleNumberSettings StyleNumberSettings::Load(const RunDirectory& run_dir) {
    const IniDocument ini = IniDocument::Load(run_dir.GlobalSettingsIni());
    const QString section = QStringLiteral("自动款号");
    StyleNumberSettings settings;
    settings.automatic = ini.Value(section, QStringLiteral("自动款号")) == QLatin1String("1");
    settings.bytes = ini.Value(section, QStringLiteral("位数")).trimmed().toInt();
    settings.position = ini.Value(section, QStringLiteral("款号位置"));
    return settings;
}

}  // namespace oa
