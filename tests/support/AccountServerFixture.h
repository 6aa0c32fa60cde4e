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

    // The application's user on one of the shared order-store databases (oa_orders*), TLS verified.
    oa::ServerProfile OrderStoreProfile(const QString& database) const {
        oa::ServerProfile profile;
        profile.name = database;
        profile.host = QStringLiteral("127.0.0.1");
        profile.port = QString::number(port_);
        profile.user = QStringLiteral("oa_app");
        profile.password = app_password_;
        profile.database = database;
        profile.tls = true;
        profile.ca_file = CaFile();
        return profile;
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
