#include "store/MariaDbConnect.h"

#include <mysql.h>

namespace oa {

st_mysql* ConnectMariaDb(const ServerProfile& profile, QString* error, unsigned read_timeout_seconds,
                         unsigned long client_flags) {
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        if (error) *error = QStringLiteral("out of memory");
        return nullptr;
    }
    const unsigned connect_timeout = 5;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &read_timeout_seconds);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &read_timeout_seconds);
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray ca_file = profile.ca_file.toUtf8();
    if (profile.tls) {
        // Encrypted, and to this server only: its certificate must chain to the CA and name the host.
        const my_bool on = 1;
        mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        if (!ca_file.isEmpty()) mysql_options(mysql, MYSQL_OPT_SSL_CA, ca_file.constData());
    }
    const QByteArray host = profile.host.toUtf8();
    const QByteArray user = profile.user.toUtf8();
    const QByteArray password = profile.password.toUtf8();
    const QByteArray database = profile.database.toUtf8();
    bool port_ok = false;
    const unsigned port = profile.port.trimmed().toUInt(&port_ok);
    if (!mysql_real_connect(mysql, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), port_ok ? port : 3306,
                            nullptr, client_flags)) {
        if (error) *error = QString::fromUtf8(mysql_error(mysql));
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

}  // namespace oa
