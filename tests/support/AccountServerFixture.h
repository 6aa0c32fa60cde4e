#pragma once

// A private MariaDB account server for one test program, started with the project's own script: schema,
// the application's least-privilege user and the demo data. Tests change rows through the root socket.
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "config/IniFile.h"
#include "config/ServerProfiles.h"
#include "store/MariaDbConnection.h"
#include "store/SharedStoreSetup.h"

class AccountServerFixture {
  public:
    AccountServerFixture() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        app_password_ = QStringLiteral("app-%1").arg(QRandomGenerator::global()->generate(), 0, 16);
        Start();
    }
    // Starts the server on its data folder (the first time: schema, users, demo data).
    void Start() {
        QProcess start;
        start.start(Script(), {QStringLiteral("start"), dir_.path(), QString::number(port_), app_password_,
                               QStringLiteral("--demo")});
        if (!start.waitForFinished(60000) || start.exitCode() != 0)
            qFatal("the account server did not start: %s", start.readAllStandardError().constData());
    }
    // The server killed outright, as a crash or a pulled plug ends it.
    void Kill() {
        QFile pid(dir_.filePath(QStringLiteral("pid")));
        if (!pid.open(QIODevice::ReadOnly)) return;
        const qint64 process = pid.readAll().trimmed().toLongLong();
        if (process > 0) ::kill(static_cast<pid_t>(process), SIGKILL);
        for (int i = 0; i < 100 && ::kill(static_cast<pid_t>(process), 0) == 0; ++i) QTest::qWait(50);
        QFile::remove(dir_.filePath(QStringLiteral("sock")));
    }
    ~AccountServerFixture() {
        QProcess stop;
        stop.start(Script(), {QStringLiteral("stop"), dir_.path()});
        stop.waitForFinished(30000);
    }

    int Port() const { return port_; }
    // The CA that signed the server's certificate, and one that signed nothing of it.
    QString CaFile() const { return dir_.filePath(QStringLiteral("tls/ca.pem")); }
    QString OtherCaFile() const { return dir_.filePath(QStringLiteral("tls/other-ca.pem")); }

    // A profile for the application's user, as the default of the run directory's 服务器.ini.
    void WriteProfile(const QString& server_ini, int port = -1) const {
        const QString name = QStringLiteral("测试服务器");
        oa::WriteIni(server_ini, QStringLiteral("列表"), QStringLiteral("列表"), name + QLatin1Char('|'));
        oa::WriteIni(server_ini, QStringLiteral("列表"), QStringLiteral("默认服务器"), name);
        oa::WriteIni(server_ini, name, QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
        oa::WriteIni(server_ini, name, QStringLiteral("端口"), QString::number(port < 0 ? port_ : port));
        oa::WriteIni(server_ini, name, QStringLiteral("用户名"), QStringLiteral("oa_app"));
        oa::WriteIni(server_ini, name, QStringLiteral("密码"), app_password_);
        oa::WriteIni(server_ini, name, QStringLiteral("数据库名"), QStringLiteral("qrx4418265_db"));
    }

    // The shop's own user on its shared order-store database (the user is named as the database), TLS
    // verified.
    oa::ServerProfile OrderStoreProfile(const QString& database) const {
        oa::ServerProfile profile;
        profile.name = database;
        profile.host = QStringLiteral("127.0.0.1");
        profile.port = QString::number(port_);
        profile.user = database;
        profile.password = app_password_;
        profile.database = database;
        profile.tls = true;
        profile.ca_file = CaFile();
        return profile;
    }

    // The administrator's step for a shop's store, as orderassistant-cli store init runs it.
    bool SetUpStore(const QString& database) const {
        QString error;
        if (oa::SetUpSharedStore(QStringLiteral("oa_admin"), AdminPassword(), OrderStoreProfile(database),
                                 &error))
            return true;
        qWarning("the store %s was not set up: %s", qPrintable(database), qPrintable(error));
        return false;
    }
    // One statement on a shop's database as the administrator, through the program's own client (so a
    // trigger's body may hold ";").
    bool AdminSql(const QString& database, const QString& sql) const {
        oa::ServerProfile admin = OrderStoreProfile(database);
        admin.user = QStringLiteral("oa_admin");
        admin.password = AdminPassword();
        QString error;
        auto connection = oa::MariaDbConnection::Connect(admin, &error);
        if (connection && connection->Command(sql)) return true;
        qWarning("admin sql failed: %s", qPrintable(connection ? connection->LastError() : error));
        return false;
    }
    QString AdminPassword() const {
        QFile file(dir_.filePath(QStringLiteral("admin-password")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
    }

    // Runs SQL as root; the first column of the result, one value per line.
    QString Sql(const QString& sql) const {
        QProcess client;
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"),
                      QStringLiteral("--socket=") + dir_.filePath(QStringLiteral("sock")),
                      QStringLiteral("-uroot"), QStringLiteral("-N"), QStringLiteral("-B"),
                      QStringLiteral("qrx4418265_db"), QStringLiteral("-e"), sql});
        client.waitForFinished(30000);
        if (client.exitCode() != 0) qWarning("sql failed: %s", client.readAllStandardError().constData());
        return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    }

  private:
    static QString Script() { return qEnvironmentVariable("OA_ACCOUNT_SERVER_SCRIPT"); }

    QTemporaryDir dir_;
    int port_ = 0;
    QString app_password_;
};
