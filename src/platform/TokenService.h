#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace oa {

class Clock;
class HttpClient;
class Notifier;
class RunDirectory;
struct Endpoints;
struct UserContext;

// What a code exchange yields.
struct TokenGrant {
    QString access_token;
    QString refresh_token;
    QString uid;
    QString member_id;
    QString ali_id;
};

struct ExchangeResult {
    enum class Outcome {
        kOk,
        kFailed,         // no "uid" in the answer, or a member missing: "获取授权失败"
        kOwnerMismatch,  // issued for another platform account: each window says it in its own words
    };
    Outcome outcome = Outcome::kFailed;
    TokenGrant grant;
};

inline const QString kTokenFailureText = QStringLiteral("获取授权失败");
inline const QString kTokenFailureTitle = QStringLiteral("失败");

// Authorisation and the access token's life: the authorisation page, the code exchange, the refresh and
// the freshness rule before calls. The token record lives in "配置文件/配置文件.ini", one section per user.
class TokenService {
  public:
    TokenService(HttpClient& http, const Endpoints& endpoints, const RunDirectory& run_dir,
                 const Clock& clock, Notifier& notifier);

    // The signed authorisation page address for the application.
    QString AuthorizationUrl(const UserContext& user) const;
    // The code in an address the browser reached: the address without redirect URL + "/?code=", or nothing.
    static std::optional<QString> CodeFromAddress(const QString& address, const QString& redirect_url);

    // Exchanges an authorisation code for tokens issued to expected_owner. Shows nothing: each calling window
    // reports the outcome its own way.
    ExchangeResult ExchangeCode(const UserContext& app, const QString& expected_owner, const QString& code);
    // Writes the authorisation record of a user: 用户名, uid, aliId, Accesstoken and Accesstoken时间 = now.
    bool SaveAuthorisationRecord(const QString& user_name, const TokenGrant& grant) const;

    // Renews the access token with the refresh token; false when the platform gave none. A failed renewal
    // keeps the token the user had: it may still be good, and a call without any token surely fails.
    bool RefreshAccessToken(UserContext& user);
    // Renews the token when its stored time is more than limit_hours old; the token to use.
    QString EnsureFreshToken(UserContext& user, double limit_hours);
    // The access token time as stored for the user (long past when missing or unreadable).
    QDateTime StoredTokenTime(const QString& user_name) const;

  private:
    HttpClient& http_;
    const Endpoints& endpoints_;
    const RunDirectory& run_dir_;
    const Clock& clock_;
    Notifier& notifier_;
};

}  // namespace oa
