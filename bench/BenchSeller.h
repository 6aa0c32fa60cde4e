#pragma once

// The seeded seller of the simulated platform (login s, app 1000000) signed in on a fresh run directory,
// with its 1688 marketplace: what the download and shipment benchmarks run as.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "config/Endpoints.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "market/alibaba/AlibabaMarketplace.h"
#include "platform/HttpClient.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"

namespace bench {

// The platform's seed for this seller with the orders given; returns the seed file's path.
inline QString WriteSellerSeed(const QTemporaryDir& dir, const QJsonArray& orders) {
    const QJsonObject seed{
        {QStringLiteral("apps"),
         QJsonArray{QJsonObject{{QStringLiteral("appKey"), QStringLiteral("1000000")},
                                {QStringLiteral("appSecret"), QStringLiteral("test123")}}}},
        {QStringLiteral("sellers"),
         QJsonArray{QJsonObject{{QStringLiteral("loginId"), QStringLiteral("s")},
                                {QStringLiteral("memberId"), QStringLiteral("b2b-1")},
                                {QStringLiteral("appKey"), QStringLiteral("1000000")},
                                {QStringLiteral("accessToken"), QStringLiteral("at")},
                                {QStringLiteral("refreshToken"), QStringLiteral("rt")}}}},
        {QStringLiteral("orders"), orders}};
    const QString path = dir.filePath(QStringLiteral("seed.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(seed).toJson(QJsonDocument::Compact));
    return path;
}

struct Seller {
    explicit Seller(const QString& gateway)
        : run_dir(dir.path()),
          endpoints(WithGateway(gateway)),
          http(network, notifier, 30000),
          tokens(http, endpoints, run_dir, clock, notifier),
          user(SignedIn()),
          market(http, endpoints, tokens, user, run_dir) {
        oa::WriteIni(run_dir.AccountsIni(), user.user_name, QStringLiteral("Accesstoken时间"),
                     oa::ChineseDateTimeText(clock.Now()));
    }

    static oa::Endpoints WithGateway(const QString& gateway) {
        oa::Endpoints endpoints = oa::Endpoints::Defaults();
        endpoints.gateway = gateway;
        return endpoints;
    }
    static oa::UserContext SignedIn() {
        oa::UserContext user;
        user.user_name = QStringLiteral("s");
        user.app_key = QStringLiteral("1000000");
        user.app_secret = QStringLiteral("test123");
        user.member_id = QStringLiteral("b2b-1");
        user.access_token = QStringLiteral("at");
        return user;
    }

    QTemporaryDir dir;
    const oa::RunDirectory run_dir;
    oa::Endpoints endpoints;
    oa::SystemClock clock;
    QuietNotifier notifier;
    QNetworkAccessManager network;
    oa::HttpClient http;
    oa::TokenService tokens;
    oa::UserContext user;
    oa::AlibabaMarketplace market;
};

}  // namespace bench
