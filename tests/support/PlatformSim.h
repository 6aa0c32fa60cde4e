#pragma once

// Starts the simulated platform on a free loopback port for one test, with a seed the test writes, and
// stops it again. Tests talk to it over real HTTP.
#include <sys/prctl.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <csignal>
#include <memory>

class PlatformSim {
  public:
    // The seed: one app (1000000 / test123), one seller with a ready refresh token, the orders given.
    static QJsonObject Seed(const QJsonArray& orders = {}) {
        QJsonObject seller{{QStringLiteral("loginId"), QStringLiteral("seller1")},
                           {QStringLiteral("password"), QStringLiteral("pw1")},
                           {QStringLiteral("memberId"), QStringLiteral("b2b-111")},
                           {QStringLiteral("uid"), QStringLiteral("111")},
                           {QStringLiteral("aliId"), QStringLiteral("911")},
                           {QStringLiteral("appKey"), QStringLiteral("1000000")},
                           {QStringLiteral("refreshToken"), QStringLiteral("rt-seller1")},
                           {QStringLiteral("accessToken"), QStringLiteral("at-seller1")}};
        QJsonObject other{{QStringLiteral("loginId"), QStringLiteral("seller2")},
                          {QStringLiteral("password"), QStringLiteral("pw2")},
                          {QStringLiteral("memberId"), QStringLiteral("b2b-222")},
                          {QStringLiteral("uid"), QStringLiteral("222")},
                          {QStringLiteral("aliId"), QStringLiteral("922")}};
        QJsonObject app{{QStringLiteral("appKey"), QStringLiteral("1000000")},
                        {QStringLiteral("appSecret"), QStringLiteral("test123")}};
        return {{QStringLiteral("apps"), QJsonArray{app}},
                {QStringLiteral("sellers"), QJsonArray{seller, other}},
                {QStringLiteral("orders"), orders},
                {QStringLiteral("carriers"), QJsonArray{}},
                {QStringLiteral("products"), QJsonArray{}}};
    }

    // An empty seed starts the simulator's own demo shop (the one scripts/demo shows).
    explicit PlatformSim(const QJsonObject& seed = Seed(), const QStringList& options = {}) {
        QStringList seed_options;
        if (!seed.isEmpty()) {
            const QString seed_path = dir_.filePath(QStringLiteral("seed.json"));
            QFile file(seed_path);
            if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the seed");
            file.write(QJsonDocument(seed).toJson());
            file.close();
            seed_options = {QStringLiteral("--seed"), seed_path};
        }
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        process_.setProgram(qEnvironmentVariable("OA_PLATFORM_SIM"));
        process_.setArguments(QStringList{QStringLiteral("--port"), QString::number(port_)} + seed_options +
                              options);
        // A test that dies takes its simulator with it.
        process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_.start();
        QElapsedTimer waited;
        waited.start();
        while (!process_.readAllStandardOutput().contains("listening") && waited.elapsed() < 10000)
            process_.waitForReadyRead(200);
        if (waited.elapsed() >= 10000) qFatal("the platform simulator did not start");
    }
    ~PlatformSim() {
        process_.kill();
        process_.waitForFinished();
    }

    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    int Port() const { return port_; }

    QJsonArray Requests() {
        return QJsonDocument::fromJson(Control("GET", QStringLiteral("/__sim/requests"))).array();
    }
    // The logged requests whose path starts with the prefix.
    QJsonArray RequestsTo(const QString& prefix) {
        QJsonArray matching;
        for (const QJsonValue& request : Requests()) {
            if (request[QStringLiteral("path")].toString().startsWith(prefix)) matching.append(request);
        }
        return matching;
    }
    void ClearRequests() { Control("DELETE", QStringLiteral("/__sim/requests")); }
    void Fault(const QString& kind, int count = 1, int ms = 0) {
        Control("GET", QStringLiteral("/__sim/fault?kind=%1&count=%2&ms=%3").arg(kind).arg(count).arg(ms));
    }

    // Logs in on the authorisation form as a browser would; the code the redirect carries (empty: none).
    QString GrantCode(const QString& login, const QString& password,
                      const QString& app_key = QStringLiteral("1000000"), QString redirect_uri = {}) {
        if (redirect_uri.isEmpty()) redirect_uri = Base() + QStringLiteral("/oauth");
        QNetworkAccessManager network;
        const auto reply = PostLogin(
            network, QStringLiteral("/auth/grant"), login, password,
            {{QStringLiteral("client_id"), app_key}, {QStringLiteral("redirect_uri"), redirect_uri}});
        const QString location = QString::fromUtf8(reply->rawHeader("Location"));
        const QString marker = redirect_uri + QStringLiteral("/?code=");
        return location.startsWith(marker) ? location.mid(marker.size()) : QString();
    }

    // Logs in on the seller pages as a browser would; the session cookie they set (none when refused).
    QList<QNetworkCookie> WebLogin(const QString& login, const QString& password) {
        QNetworkAccessManager network;
        PostLogin(network, QStringLiteral("/login"), login, password);
        return network.cookieJar()->cookiesForUrl(QUrl(Base()));
    }

    QByteArray Control(const QByteArray& verb, const QString& path) {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.sendCustomRequest(QNetworkRequest(QUrl(Base() + path)), verb);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(5000);
        const QByteArray body = reply->readAll();
        delete reply;
        return body;
    }

  private:
    // A login form posted to path, redirects not followed; the answer once it is in.
    std::unique_ptr<QNetworkReply> PostLogin(QNetworkAccessManager& network, const QString& path,
                                             const QString& login, const QString& password,
                                             const QList<QPair<QString, QString>>& more = {}) {
        QNetworkRequest request(QUrl(Base() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("loginId"), login);
        form.addQueryItem(QStringLiteral("password"), password);
        for (const auto& [name, value] : more) form.addQueryItem(name, value);
        std::unique_ptr<QNetworkReply> reply(
            network.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        done.wait(5000);
        return reply;
    }

    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};
