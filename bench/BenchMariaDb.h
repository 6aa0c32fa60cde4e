#pragma once

// A private MariaDB server for the benchmarks, started and stopped with the project's own script
// (mariadb-server, mariadb-plugin-mroonga), and the shop's databases on it.
#include <mysql.h>

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>

#include "store/MariaDbConnect.h"
#include "store/SharedStoreSetup.h"

namespace bench {

inline const QString kPassword = QStringLiteral("bench-password");

// The statements the server has run since it started, this probe's own included.
inline qint64 Questions(MYSQL* mysql) {
    if (mysql_query(mysql, "SHOW GLOBAL STATUS LIKE 'Questions'") != 0) return -1;
    MYSQL_RES* result = mysql_store_result(mysql);
    MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
    const qint64 count = row && row[1] ? QByteArray(row[1]).toLongLong() : -1;
    if (result) mysql_free_result(result);
    return count;
}

class MariaDbServer {
  public:
    // demo_accounts: the account service's demo accounts too (demo_seller / demo123), as the demo has them.
    explicit MariaDbServer(bool demo_accounts = false) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        QProcess start;
        QStringList arguments{QStringLiteral("start"), dir_.path(), QString::number(port_), kPassword};
        if (demo_accounts) arguments.append(QStringLiteral("--demo"));
        start.start(QStringLiteral(OA_ACCOUNT_SERVER_SCRIPT), arguments);
        started_ = start.waitForFinished(120000) && start.exitCode() == 0;
        if (!started_) std::fprintf(stderr, "%s", start.readAllStandardError().constData());
    }
    ~MariaDbServer() {
        QProcess stop;
        stop.start(QStringLiteral(OA_ACCOUNT_SERVER_SCRIPT), {QStringLiteral("stop"), dir_.path()});
        stop.waitForFinished(60000);
    }
    bool Started() const { return started_; }
    int Port() const { return port_; }
    // The administrator's step, as orderassistant-cli store init runs it.
    bool CreateDatabase(const QString& name) const {
        QFile admin(dir_.filePath(QStringLiteral("admin-password")));
        QString error;
        const bool ok =
            admin.open(QIODevice::ReadOnly) &&
            oa::SetUpSharedStore(QStringLiteral("oa_admin"), QString::fromLatin1(admin.readAll()).trimmed(),
                                 Profile(name), &error);
        if (!ok) std::fprintf(stderr, "%s\n", qPrintable(error));
        return ok;
    }
    // The shop's user on loopback, without TLS, for the store and the floor alike.
    oa::ServerProfile Profile(const QString& database) const {
        oa::ServerProfile profile;
        profile.host = QStringLiteral("127.0.0.1");
        profile.port = QString::number(port_);
        profile.user = database;
        profile.password = kPassword;
        profile.database = database;
        return profile;
    }

  private:
    QTemporaryDir dir_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace bench
