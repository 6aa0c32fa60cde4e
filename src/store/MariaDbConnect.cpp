/*
 * Opens libmariadb connections for a server profile and turns client and server error codes into
 * messages a seller can read. ConnectMariaDb sets every option before mysql_real_connect. On
 * failure it builds the message with MariaDbErrorText while the handle still holds the error, then
 * closes the handle.
 */
#include "store/MariaDbConnect.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

namespace oa {

// Several codes share one explanation, and any code not listed gets the generic one. The server's
// own message always follows in full-width brackets; a deadlock, for example, gives the busy text
// and then the server's words.
QString MariaDbErrorText(unsigned error_code, const char* message) {
    QString what;
    switch (error_code) {
        case CR_CONNECTION_ERROR:
        case CR_CONN_HOST_ERROR:
        case CR_UNKNOWN_HOST:
            what = QStringLiteral("连不上数据库服务器");
            break;
        case CR_SERVER_GONE_ERROR:
        case CR_SERVER_LOST:
            what = QStringLiteral("与数据库服务器的连接断开了");
            break;
        case CR_SSL_CONNECTION_ERROR:
            what = QStringLiteral("与数据库服务器的加密连接没有建立（证书不对，或服务器不支持加密）");
            break;
        case ER_ACCESS_DENIED_ERROR:
            what = QStringLiteral("数据库拒绝了这个用户名或密码");
            break;
        case ER_DBACCESS_DENIED_ERROR:
        case ER_TABLEACCESS_DENIED_ERROR:
        case ER_COLUMNACCESS_DENIED_ERROR:
        case ER_SPECIFIC_ACCESS_DENIED_ERROR:
            what = QStringLiteral("这个数据库用户没有这项权限");
            break;
        case ER_BAD_DB_ERROR:
            what = QStringLiteral("服务器上没有这个数据库");
            break;
        case ER_LOCK_WAIT_TIMEOUT:
        case ER_LOCK_DEADLOCK:
            what = QStringLiteral("数据库正忙，另一台电脑正在修改同样的订单");
            break;
        case ER_CON_COUNT_ERROR:
            what = QStringLiteral("数据库服务器的连接数已满");
            break;
        default:
            what = QStringLiteral("数据库出错");
            break;
    }
    return what + QStringLiteral("（") + QString::fromUtf8(message) + QStringLiteral("）");
}

st_mysql* ConnectMariaDb(const ServerProfile& profile, QString* error, unsigned read_timeout_seconds,
                         unsigned long client_flags) {
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        if (error) *error = QStringLiteral("out of memory");
        return nullptr;
    }
    // The connect wait is fixed at 5 seconds, while reads and writes both use the caller's
    // timeout, which defaults to 15.
    const unsigned connect_timeout = 5;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &read_timeout_seconds);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &read_timeout_seconds);
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray ca_file = profile.ca_file.toUtf8();
    if (profile.tls) {
        // Encrypted, and to this server only: its certificate must chain to the CA and name the host.
        const my_bool on = 1;
        // With TLS, enforce makes the connection fail rather than go unencrypted, and verify
        // checks the server's certificate. A CA file is set only when the profile names one.
        mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        if (!ca_file.isEmpty()) mysql_options(mysql, MYSQL_OPT_SSL_CA, ca_file.constData());
    }
    const QByteArray host = profile.host.toUtf8();
    const QByteArray user = profile.user.toUtf8();
    const QByteArray password = profile.password.toUtf8();
    const QByteArray database = profile.database.toUtf8();
    bool port_ok = false;
    // The port text is trimmed and parsed; anything that does not parse, such as an empty field or
    // "abc", falls back to 3306.
    const unsigned port = profile.port.trimmed().toUInt(&port_ok);
    // An empty database name passes nullptr, which connects without a default database.
    if (!mysql_real_connect(mysql, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), port_ok ? port : 3306,
                            nullptr, client_flags)) {
        // The error is read before mysql_close, which frees the handle that holds it.
        if (error) *error = MariaDbErrorText(mysql_errno(mysql), mysql_error(mysql));
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

}  // namespace oa
