#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace oa {

// One account-server connection profile of "配置文件/服务器.ini".
struct ServerProfile {
    QString name;
    QString host = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("3306");
    QString user = QStringLiteral("root");
    QString password;
    QString database;
    // TLS with the server's certificate and host name verified: key "TLS" ("1" or "0"); without the key,
    // on for every host that is not this computer. The CA file ("CA") names the certificate the server's
    // must chain to; without one the system's trusted certificates are used.
    bool tls = false;
    QString ca_file = {};
};

// 127.0.0.0/8, ::1 and "localhost": a connection that never leaves this computer.
bool IsLoopbackHost(const QString& host);

// The profile file: [列表] 列表 holds the names, each followed by "|"; [列表] 默认服务器 the last confirmed.
class ServerProfiles {
  public:
    explicit ServerProfiles(QString ini_path) : path_(std::move(ini_path)) {}

    QStringList Names() const;
    QString DefaultName() const;
    bool SetDefaultName(const QString& name) const;
    ServerProfile Read(const QString& name) const;  // missing keys take the defaults
    // The start-up connection: the default profile when it is listed, else the first listed one.
    std::optional<ServerProfile> StartupProfile() const;

    enum class SaveResult { kSaved, kNoName, kNoHost, kNoUser, kWriteFailed };
    // Saves the profile under its name as typed; the name joins 列表 unless it is there without spaces.
    // An empty port becomes 3306 (written back into profile).
    SaveResult Save(ServerProfile* profile) const;
    // Removes the entry equal to the name from 列表 and deletes its section; 默认服务器 stays as it is.
    bool Remove(const QString& name) const;

  private:
    QString path_;
};

}  // namespace oa
