#include "config/ServerProfiles.h"

#include <QFile>
#include <QHostAddress>

#include "config/IniFile.h"

namespace oa {
namespace {

const QString kList = QStringLiteral("列表");
const QString kDefault = QStringLiteral("默认服务器");

QString WithoutSpaces(QString text) {
    return text.remove(QLatin1Char(' '));
}

}  // namespace

QStringList ServerProfiles::Names() const {
    return ReadIni(path_, kList, kList).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QString ServerProfiles::DefaultName() const {
    return ReadIni(path_, kList, kDefault);
}

bool ServerProfiles::SetDefaultName(const QString& name) const {
    return WriteIni(path_, kList, kDefault, name, FileAccess::kOwnerOnly);
}

bool IsLoopbackHost(const QString& host) {
    const QString name = host.trimmed().toLower();
    if (name == QLatin1String("localhost")) return true;
    const QHostAddress address(name);
    return !address.isNull() && address.isLoopback();
}

ServerProfile ServerProfiles::Read(const QString& name) const {
    const IniDocument ini = IniDocument::Load(path_);
    ServerProfile profile;
    profile.name = name;
    profile.host = ini.Value(name, QStringLiteral("IP"), profile.host);
    profile.port = ini.Value(name, QStringLiteral("端口"), profile.port);
    profile.user = ini.Value(name, QStringLiteral("用户名"), profile.user);
    profile.password = ini.Value(name, QStringLiteral("密码"));
    profile.database = ini.Value(name, QStringLiteral("数据库名"));
    const QString tls = ini.Value(name, QStringLiteral("TLS")).trimmed();
    profile.tls = tls.isEmpty() ? !IsLoopbackHost(profile.host) : tls == QLatin1String("1");
    profile.ca_file = ini.Value(name, QStringLiteral("CA")).trimmed();
    return profile;
}

std::optional<ServerProfile> ServerProfiles::StartupProfile() const {
    const QStringList names = Names();
    if (names.isEmpty()) return std::nullopt;
    const QString wanted = DefaultName();
    return Read(names.contains(wanted) ? wanted : names.front());
}

ServerProfiles::SaveResult ServerProfiles::Save(ServerProfile* profile) const {
    const QString name = WithoutSpaces(profile->name);
    if (name.isEmpty()) return SaveResult::kNoName;
    if (profile->host.isEmpty()) return SaveResult::kNoHost;
    if (profile->port.isEmpty()) profile->port = QStringLiteral("3306");
    if (WithoutSpaces(profile->user).isEmpty()) return SaveResult::kNoUser;
    IniDocument ini = IniDocument::Load(path_);
    if (!Names().contains(name))
        ini.SetValue(kList, kList, ini.Value(kList, kList) + profile->name + QLatin1Char('|'));
    ini.SetValue(profile->name, QStringLiteral("IP"), profile->host);
    ini.SetValue(profile->name, QStringLiteral("端口"), profile->port);
    ini.SetValue(profile->name, QStringLiteral("用户名"), profile->user);
    ini.SetValue(profile->name, QStringLiteral("密码"), profile->password);
    ini.SetValue(profile->name, QStringLiteral("数据库名"), profile->database);
    ini.SetValue(profile->name, QStringLiteral("TLS"),
                 profile->tls ? QStringLiteral("1") : QStringLiteral("0"));
    ini.SetValue(profile->name, QStringLiteral("CA"), profile->ca_file);
    // The file holds a database password: only its owner may read it.
    const bool saved = ini.Save(path_, FileAccess::kOwnerOnly);
    return saved ? SaveResult::kSaved : SaveResult::kWriteFailed;
}

bool ServerProfiles::Remove(const QString& name) const {
    IniDocument ini = IniDocument::Load(path_);
    QStringList names = Names();
    names.removeOne(name);
    QString list;
    for (const QString& entry : names) list += entry + QLatin1Char('|');
    ini.SetValue(kList, kList, list);
    ini.RemoveSection(name);
    return ini.Save(path_, FileAccess::kOwnerOnly);
}

}  // namespace oa
