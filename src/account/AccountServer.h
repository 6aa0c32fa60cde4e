#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "account/BannerRotation.h"
#include "config/ServerProfiles.h"
#include "platform/UserContext.h"

struct st_mysql;

namespace oa {

// One row of the account table.
struct AccountRow {
    QString id;
    QString username;
    QString password;  // the stored form: a salted hash, or the old cipher form until its next login
    QString uid;
    QString ali_id;
    QString resource_owner;
    QString member_id;
    QString refresh_token;
};

// The application's platform credentials as the server keeps them (AppKey and AppSecret enciphered).
struct AppRow {
    QString app_key;
    QString app_secret;
    QString url;
    QString key;
};

// A connection to the account server (MySQL protocol, libmariadb). Every statement is prepared and every
// value bound, so names such as o'brien are looked up as typed. The character set is utf8mb4.
class AccountServer {
  public:
    static std::unique_ptr<AccountServer> Connect(const ServerProfile& profile, QString* error);
    ~AccountServer();
    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    std::optional<AppRow> ReadAppRow(const QString& type);
    // nullopt with *failed unset when no account has the name; *failed set when the query itself failed.
    std::optional<AccountRow> FindUser(const QString& username, bool* failed = nullptr);
    // Whether an account of this name exists in any letter case: the local files match user names without
    // regard to case, so two such accounts would share one token record.
    bool NameTakenIgnoringCase(const QString& username, bool* failed = nullptr);
    bool InsertUser(const AccountRow& row);
    bool UpdateRefreshToken(const QString& username, const QString& refresh_token);
    bool UpdatePassword(const QString& username, const QString& stored_password);
    bool UpdateRecovery(const QString& username, const QString& stored_password, const QString& refresh_token,
                        const QString& uid, const QString& ali_id, const QString& member_id);
    QList<BannerAd> ReadAds();
    QString LastError() const { return last_error_; }

  private:
    explicit AccountServer(st_mysql* mysql) : mysql_(mysql) {}
    using Row = QMap<QString, QString>;
    // Runs one prepared statement with text parameters; rows (when asked for) come back by column name.
    bool Run(const char* sql, const QStringList& params, QList<Row>* rows = nullptr,
             qint64* affected = nullptr);

    st_mysql* mysql_;
    QString last_error_;
};

}  // namespace oa
