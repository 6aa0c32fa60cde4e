#include "account/AccountServer.h"

#include <mysql.h>

#include "store/MariaDbConnect.h"
#include "store/MariaDbStatement.h"

namespace oa {
namespace {

constexpr unsigned kReadWriteTimeoutSeconds = 15;

}  // namespace

std::unique_ptr<AccountServer> AccountServer::Connect(const ServerProfile& profile, QString* error) {
    MYSQL* mysql = ConnectMariaDb(profile, error, kReadWriteTimeoutSeconds);
    return mysql ? std::unique_ptr<AccountServer>(new AccountServer(mysql)) : nullptr;
}

AccountServer::~AccountServer() {
    mysql_close(mysql_);
}

bool AccountServer::Run(const char* sql, const QStringList& params, QList<Row>* rows, qint64* affected) {
    // Every value goes as text, an empty one as '' rather than NULL.
    QVariantList values;
    for (const QString& param : params) values.append(param.isNull() ? QStringLiteral("") : param);
    const mariadb::Statement statement = mariadb::Prepare(mysql_, QString::fromUtf8(sql), &last_error_);
    if (!statement || !mariadb::Execute(statement.get(), values, &last_error_)) return false;
    if (affected) *affected = static_cast<qint64>(mysql_stmt_affected_rows(statement.get()));
    if (!rows) return true;
    mariadb::ResultBuffers buffers;
    mariadb::ResultCloser result;
    return mariadb::Fetch(statement.get(), buffers, &result.meta, &last_error_, [&] {
        Row row;
        for (unsigned i = 0; i < buffers.Count(); ++i)
            row.insert(QString::fromUtf8(buffers.Field(i).name), buffers.Text(i));
        rows->append(row);
    });
}

std::optional<AppRow> AccountServer::ReadAppRow(const QString& type) {
    QList<Row> rows;
    if (!Run("SELECT `AppKey`, `AppSecret`, `URL`, `Key` FROM `qrx4418265_db`.`ravizadu_Appkey` WHERE `Type` "
             "= ? ORDER BY `ID` LIMIT 1",
             {type}, &rows) ||
        rows.isEmpty())
        return std::nullopt;
    const Row& row = rows.front();
    return AppRow{row.value(QStringLiteral("AppKey")), row.value(QStringLiteral("AppSecret")),
                  row.value(QStringLiteral("URL")), row.value(QStringLiteral("Key"))};
}

std::optional<AccountRow> AccountServer::FindUser(const QString& username, bool* failed) {
    QList<Row> rows;
    const bool ok = Run(
        "SELECT `ID`, `username`, `password`, `uid`, `aliId`, `resource_owner`, `memberId`, `RefreshToken` "
        "FROM `qrx4418265_db`.`ravizadu_User` WHERE `username` = ? LIMIT 1",
        {username}, &rows);
    if (failed) *failed = !ok;
    if (!ok || rows.isEmpty()) return std::nullopt;
    const Row& row = rows.front();
    return AccountRow{row.value(QStringLiteral("ID")),       row.value(QStringLiteral("username")),
                      row.value(QStringLiteral("password")), row.value(QStringLiteral("uid")),
                      row.value(QStringLiteral("aliId")),    row.value(QStringLiteral("resource_owner")),
                      row.value(QStringLiteral("memberId")), row.value(QStringLiteral("RefreshToken"))};
}

bool AccountServer::NameTakenIgnoringCase(const QString& username, bool* failed) {
    QList<Row> rows;
    const bool ok =
        Run("SELECT `ID` FROM `qrx4418265_db`.`ravizadu_User` WHERE LOWER(`username`) = LOWER(?) LIMIT 1",
            {username}, &rows);
    if (failed) *failed = !ok;
    return ok && !rows.isEmpty();
}

bool AccountServer::InsertUser(const AccountRow& row) {
    return Run(
        "INSERT INTO `qrx4418265_db`.`ravizadu_User` (`username`, `password`, `uid`, `aliId`, "
        "`resource_owner`, "
        "`memberId`, `RefreshToken`) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {row.username, row.password, row.uid, row.ali_id, row.resource_owner, row.member_id,
         row.refresh_token});
}

bool AccountServer::UpdateRefreshToken(const QString& username, const QString& refresh_token) {
    return Run("UPDATE `qrx4418265_db`.`ravizadu_User` SET `RefreshToken` = ? WHERE `username` = ?",
               {refresh_token, username});
}

bool AccountServer::UpdatePassword(const QString& username, const QString& stored_password) {
    qint64 affected = 0;
    return Run("UPDATE `qrx4418265_db`.`ravizadu_User` SET `password` = ? WHERE `username` = ?",
               {stored_password, username}, nullptr, &affected) &&
           affected > 0;
}

bool AccountServer::UpdateRecovery(const QString& username, const QString& stored_password,
                                   const QString& refresh_token, const QString& uid, const QString& ali_id,
                                   const QString& member_id) {
    qint64 affected = 0;
    return Run("UPDATE `qrx4418265_db`.`ravizadu_User` SET `password` = ?, `RefreshToken` = ?, `uid` = ?, "
               "`aliId` = ?, "
               "`memberId` = ? WHERE `username` = ?",
               {stored_password, refresh_token, uid, ali_id, member_id, username}, nullptr, &affected) &&
           affected > 0;
}

QList<BannerAd> AccountServer::ReadAds() {
    QList<Row> rows;
    QList<BannerAd> ads;
    if (!Run("SELECT `pic1`, `url` FROM `qrx4418265_db`.`ravizadu_ad` ORDER BY `ID`", {}, &rows)) return ads;
    for (const Row& row : rows)
        ads.append({row.value(QStringLiteral("pic1")), row.value(QStringLiteral("url"))});
    return ads;
}

}  // namespace oa
