#include "update/UpdateCheck.h"

#include "config/IniFile.h"
#include "platform/HttpClient.h"

namespace oa {

QString BuildNumber(const QString& version_text) {
    const QString text = version_text.trimmed();
    // "(10000)" holds five digits: the number between the last brackets, whatever its length.
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    if (text.endsWith(QLatin1Char(')')) && open >= 0) return text.mid(open + 1, text.size() - open - 2);
    if (text.size() < 5) return {};
    return text.right(5).left(4);
}

UpdateVerdict CompareVersions(const QString& local_version, const QString& remote_text) {
    bool remote_ok = false;
    const qint64 remote = BuildNumber(remote_text).toLongLong(&remote_ok);
    if (!remote_ok) return UpdateVerdict::kVersionError;
    bool local_ok = false;
    const qint64 local = BuildNumber(local_version).toLongLong(&local_ok);
    return !local_ok || local < remote ? UpdateVerdict::kNewer : UpdateVerdict::kUpToDate;
}

UpdateCheck UpdateCheck::Read(const QString& update_ini) {
    const IniDocument ini = IniDocument::Load(update_ini);
    return {ini.Value(QStringLiteral("软件名称"), QStringLiteral("软件名称")),
            ini.Value(QStringLiteral("软件版本"), QStringLiteral("软件版本")),
            ini.Value(QStringLiteral("升级地址"), QStringLiteral("升级地址")), QString()};
}

UpdateVerdict UpdateCheck::Fetch(HttpClient& http) {
    remote_text = QString::fromUtf8(http.SimpleDownload(RemoteAddress()));
    return CompareVersions(version, remote_text);
}

}  // namespace oa
