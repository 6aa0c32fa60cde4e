#include "account/AccountServer.h"

#include <mysql.h>

#include <cstring>
#include <vector>

#include "store/MariaDbConnect.h"

namespace oa {
namespace {

constexpr unsigned kReadWriteTimeoutSeconds = 15;

// Releases a prepared statement on every way out.
struct StatementCloser {
    void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};

}  // namespace

std::unique_ptr<AccountServer> AccountServer::Connect(const ServerProfile& profile, QString* error) {
    MYSQL* mysql = ConnectMariaDb(profile, error, kReadWriteTimeoutSeconds);
    return mysql ? std::unique_ptr<AccountServer>(new AccountServer(mysql)) : nullptr;
}

AccountServer::~AccountServer() {
    mysql_close(mysql_);
}

bool AccountServer::Run(const char* sql, const QStringList& params, QList<Row>* rows, qint64* affected) {
    std::unique_ptr<MYSQL_STMT, StatementCloser> statement(mysql_stmt_init(mysql_));
    auto fail = [this, &statement] {
        last_error_ = QString::fromUtf8(statement ? mysql_stmt_error(statement.get()) : mysql_error(mysql_));
        return false;
    };
    if (!statement ||
        mysql_stmt_prepare(statement.get(), sql, static_cast<unsigned long>(std::strlen(sql))) != 0)
        return fail();

    std::vector<QByteArray> values;
    std::vector<unsigned long> lengths;
    values.reserve(static_cast<size_t>(params.size()));
    for (const QString& param : params) values.push_back(param.toUtf8());
    lengths.reserve(values.size());
    std::vector<MYSQL_BIND> binds(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        lengths.push_back(static_cast<unsigned long>(values[i].size()));
        binds[i] = MYSQL_BIND{};
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = values[i].data();
        binds[i].buffer_length = lengths[i];
        binds[i].length = &lengths[i];
    }
    if (!binds.empty() && mysql_stmt_bind_param(statement.get(), binds.data()) != 0) return fail();
    if (mysql_stmt_execute(statement.get()) != 0) return fail();
    if (affected) *affected = static_cast<qint64>(mysql_stmt_affected_rows(statement.get()));
    if (!rows) return true;

    // Ask for the longest value of each column first, so every buffer fits.
    const my_bool update_max_length = 1;
    mysql_stmt_attr_set(statement.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &update_max_length);
    if (mysql_stmt_store_result(statement.get()) != 0) return fail();
    MYSQL_RES* meta = mysql_stmt_result_metadata(statement.get());
    if (!meta) return fail();
    const unsigned columns = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    std::vector<QByteArray> buffers(columns);
    std::vector<unsigned long> result_lengths(columns);
    std::vector<my_bool> nulls(columns);
    std::vector<MYSQL_BIND> results(columns);
    for (unsigned i = 0; i < columns; ++i) {
        buffers[i].resize(static_cast<qsizetype>(fields[i].max_length) + 1);
        results[i] = MYSQL_BIND{};
        results[i].buffer_type = MYSQL_TYPE_STRING;
        results[i].buffer = buffers[i].data();
        results[i].buffer_length = static_cast<unsigned long>(buffers[i].size());
        results[i].length = &result_lengths[i];
        results[i].is_null = &nulls[i];
    }
    bool ok = mysql_stmt_bind_result(statement.get(), results.data()) == 0;
    while (ok) {
        const int status = mysql_stmt_fetch(statement.get());
        if (status == MYSQL_NO_DATA) break;
        if (status != 0 && status != MYSQL_DATA_TRUNCATED) {
            ok = false;
            break;
        }
        Row row;
        for (unsigned i = 0; i < columns; ++i)
            row.insert(QString::fromUtf8(fields[i].name),
                       nulls[i] ? QString()
                                : QString::fromUtf8(buffers[i].constData(),
                                                    static_cast<qsizetype>(result_lengths[i])));
        rows->append(row);
    }
    mysql_free_result(meta);
    return ok ? true : fail();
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
