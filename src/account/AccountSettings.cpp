/*
 * Reads the account settings from section "账户" of the global settings file; each value that is
 * missing or unusable keeps its built-in default.
 */
#include "account/AccountSettings.h"

#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa {

AccountSettings AccountSettings::Load(const RunDirectory& run_dir) {
    const IniDocument ini = IniDocument::Load(run_dir.GlobalSettingsIni());
    const QString section = QStringLiteral("账户");
    AccountSettings settings;
    bool ok = false;
    // Base 0 accepts C-style notation, so "0xA5", "165" and "0245" all give the same mask.
    const int mask = ini.Value(section, QStringLiteral("掩码")).toInt(&ok, 0);
    // A value that is not a number, or lies outside 0 to 255, is ignored and the default mask
    // stays.
    if (ok && mask >= 0 && mask <= 0xFF) settings.cipher_mask = static_cast<quint8>(mask);
    settings.key_phrase = ini.Value(section, QStringLiteral("密钥"), settings.key_phrase);
    const QString weak = ini.Value(section, QStringLiteral("弱密码"));
    // Entries are separated by '|' and empty entries are dropped, so "123||abc|" gives two weak
    // passwords; an empty value keeps the default list.
    if (!weak.isEmpty()) settings.weak_passwords = weak.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    return settings;
}

}  // namespace oa
