#pragma once

// The client side of one seller against one simulator: settings, transports, tokens and a user context,
// over a run directory of its own.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <memory>

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/Notifier.h"
#include "config/Endpoints.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "market/alibaba/AlibabaMarketplace.h"
#include "platform/HttpClient.h"
#include "platform/OpenApi.h"
#include "platform/SharedCookieJar.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"
#include "support/PlatformSim.h"

namespace oa {

// The seeded test seller (see PlatformSim::Seed) as the application knows it after a login.
inline UserContext TestSeller(const QString& user_name, const QDateTime& token_time) {
    return {user_name,
            QStringLiteral("1000000"),
            QStringLiteral("test123"),
            QString(),
            QStringLiteral("b2b-111"),
            QStringLiteral("rt-seller1"),
            QStringLiteral("seller1"),
            QString(),
            QStringLiteral("at-seller1"),
            token_time,
            QString(),
            QString(),
            QString()};
}

class RecordingNotifier : public Notifier {
  public:
    void Notify(const QString& text, const QString& title) override {
        messages.append(title + QLatin1Char(':') + text);
    }
    QStringList messages;
};

// One seller's client side against one simulator.
struct Client {
    QTemporaryDir dir;
    RunDirectory run_dir{dir.path()};
    Endpoints endpoints = Endpoints::Defaults();
    ManualClock clock{QDateTime::currentDateTime()};
    RecordingNotifier notifier;
    QNetworkAccessManager network;
    HttpClient http{network, notifier, 5000};
    OpenApiClient api{http, endpoints};
    TokenService tokens{http, endpoints, run_dir, clock, notifier};
    UserContext user;
    AlibabaMarketplace market{http, endpoints, tokens, user, run_dir};

    explicit Client(PlatformSim& sim) : sim_(sim) {
        network.setCookieJar(new SharedCookieJar);
        endpoints.gateway = sim.Base();
        endpoints.trade_web = sim.Base();
        endpoints.ip_echo = sim.Base() + QStringLiteral("/ip");
        user.user_name = QStringLiteral("seller1");
        user.app_key = QStringLiteral("1000000");
        user.app_secret = QStringLiteral("test123");
        user.redirect_url = sim.Base() + QStringLiteral("/oauth");
        user.member_id = QStringLiteral("b2b-111");
        user.refresh_token = QStringLiteral("rt-seller1");
        user.access_token = QStringLiteral("at-seller1");
        SetTokenAge(60);
    }
    void SetTokenAge(qint64 seconds) {
        WriteIni(run_dir.AccountsIni(), user.user_name, QStringLiteral("Accesstoken时间"),
                 ChineseDateTimeText(clock.Now().addSecs(-seconds)));
    }
    QString OrderPage(int page) {
        return api.CallOpenApi(QStringLiteral("trade.order.orderList.get"), user.app_key, user.app_secret,
                               {{QStringLiteral("sellerMemberId"), user.member_id},
                                {QStringLiteral("orderStatus"), QStringLiteral("waitsellersend")},
                                {QStringLiteral("access_token"), tokens.EnsureFreshToken(user, 10)},
                                {QStringLiteral("pageSize"), QStringLiteral("20")},
                                {QStringLiteral("pageNO"), QString::number(page)},
                                {QStringLiteral("payStartTime"), QStringLiteral("2000-01-01 00:00:00")}});
    }
    // Logs in on the authorisation form as a browser would and returns the code from the redirect.
    QString GrantCode(const QString& login, const QString& password) {
        return sim_.GrantCode(login, password, user.app_key, user.redirect_url);
    }

  private:
    PlatformSim& sim_;
};

}  // namespace oa
