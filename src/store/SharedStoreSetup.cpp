#include "store/SharedStoreSetup.h"

#include <QRegularExpression>

#include "store/MariaDbConnection.h"
#include "store/MariaDbSchema.h"

namespace oa {
namespace {

bool Failed(MariaDbConnection& connection, QString* error, const QString& what) {
    if (error) *error = what + QStringLiteral("：") + connection.LastError();
    return false;
}

}  // namespace

bool IsPlainSqlName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return plain.match(name).hasMatch();
}

bool SetUpSharedStore(const QString& admin_user, const QString& admin_password, const ServerProfile& shop,
                      QString* error) {
    // The names go into statements that cannot bind them; only plain names are taken.
    if (!IsPlainSqlName(shop.database) || !IsPlainSqlName(shop.user)) {
        if (error)
            *error = QStringLiteral("订单库名和用户名只能用字母、数字和下划线：") + shop.database +
                     QLatin1Char(' ') + shop.user;
        return false;
    }
    if (shop.password.isEmpty()) {
        if (error) *error = QStringLiteral("订单库的用户需要一个密码");
        return false;
    }
    ServerProfile admin = shop;
    admin.user = admin_user;
    admin.password = admin_password;
    admin.database = QStringLiteral("information_schema");
    std::unique_ptr<MariaDbConnection> server = MariaDbConnection::Connect(admin, error);
    if (!server) return false;
    // Never the server's own databases, nor one that holds anything but a shop's tables (the account
    // server's, another program's): the shop's user would get rights on all of it.
    static const QStringList kServerDatabases = {QStringLiteral("mysql"),
                                                 QStringLiteral("information_schema"),
                                                 QStringLiteral("performance_schema"), QStringLiteral("sys")};
    if (kServerDatabases.contains(shop.database, Qt::CaseInsensitive)) {
        if (error) *error = QStringLiteral("不能把数据库服务器自己的数据库用作订单库：") + shop.database;
        return false;
    }
    BufferedRows existing;
    if (!server->Run(
            QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?"),
            {shop.database}, &existing))
        return Failed(*server, error, QStringLiteral("无法读取数据库"));
    QStringList foreign;
    for (const QVariantList& row : existing.rows)
        if (!IsShopTable(row.value(0).toString())) foreign.append(row.value(0).toString());
    if (!foreign.isEmpty()) {
        if (error)
            *error = QStringLiteral("数据库 %1 里有不属于订单库的表（%2），不能用作订单库")
                         .arg(shop.database, foreign.mid(0, 5).join(QStringLiteral("、")));
        return false;
    }
    if (!server->Command(
            QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_bin")
                .arg(shop.database)))
        return Failed(*server, error, QStringLiteral("无法建立订单库"));
    admin.database = shop.database;
    std::unique_ptr<MariaDbConnection> store = MariaDbConnection::Connect(admin, error);
    if (!store || !UpgradeMariaDbSchema(*store, error)) return false;
    // The password travels as a bound value into a user variable, and from there quoted by the server.
    const QString user = QStringLiteral("'%1'@'%'").arg(shop.user);
    const auto with_password = [&server, &user](const QString& verb) {
        const QString quoted_user = QString(user).replace(QLatin1Char('\''), QStringLiteral("''"));
        return server->Command(
                   QStringLiteral("SET @oa_statement = CONCAT('%1 %2 IDENTIFIED BY ', QUOTE(@oa_password))")
                       .arg(verb, quoted_user)) &&
               server->Command(QStringLiteral("PREPARE oa_statement FROM @oa_statement")) &&
               server->Command(QStringLiteral("EXECUTE oa_statement")) &&
               server->Command(QStringLiteral("DEALLOCATE PREPARE oa_statement"));
    };
    // Made when missing, and its password set to the profile's either way.
    if (!server->Run(QStringLiteral("SET @oa_password = ?"), {shop.password}) ||
        !with_password(QStringLiteral("CREATE USER IF NOT EXISTS")) ||
        !with_password(QStringLiteral("ALTER USER")) ||
        !server->Command(QStringLiteral("SET @oa_password = NULL")))
        return Failed(*server, error, QStringLiteral("无法建立订单库的用户"));
    // In a database-level GRANT, '_' and '%' are wildcards: escaped, the rights are on this database alone.
    QString granted = shop.database;
    granted.replace(QLatin1Char('_'), QStringLiteral("\\_")).replace(QLatin1Char('%'), QStringLiteral("\\%"));
    if (!server->Command(
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES ON `%1`.* TO %2")
                .arg(granted, user)))
        return Failed(*server, error, QStringLiteral("无法授权"));
    return true;
}

}  // namespace oa
