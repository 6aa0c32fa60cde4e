#include "platform/TokenService.h"

#include <QUrl>

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/Notifier.h"
#include "common/TextUtil.h"
#include "config/AccountsFile.h"
#include "config/Endpoints.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "platform/ApiSignature.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/OpenApi.h"
#include "platform/UserContext.h"

namespace oa {
namespace {

// A member that must be a text; nothing when it is missing or of another type.
std::optional<QString> TextMember(const JsonNode& object, const char* name) {
    const JsonNode member = object.Member(name);
    if (!member.IsString()) return std::nullopt;
    return member.Text();
}

}  // namespace

TokenService::TokenService(HttpClient& http, const Endpoints& endpoints, const RunDirectory& run_dir,
                           const Clock& clock, Notifier& notifier)
    : http_(http), endpoints_(endpoints), run_dir_(run_dir), clock_(clock), notifier_(notifier) {}

QString TokenService::AuthorizationUrl(const UserContext& user) const {
    ParamList params = {{QStringLiteral("client_id"), user.app_key},
                        {QStringLiteral("site"), QStringLiteral("china")},
                        {QStringLiteral("redirect_uri"), user.redirect_url}};
    const QString signature = SignRequest(QString(), user.app_secret, &params);
    return endpoints_.gateway + QStringLiteral("/auth/authorize.htm?") + EncodedQuery(params) +
           QLatin1Char('&') + signature;
}

std::optional<QString> TokenService::CodeFromAddress(const QString& address, const QString& redirect_url) {
    const QString marker = redirect_url + QStringLiteral("/?code=");
    if (redirect_url.isEmpty() || !address.contains(marker, Qt::CaseInsensitive)) return std::nullopt;
    return ReplaceEach(address, {{marker, QString()}}, Qt::CaseInsensitive);
}

ExchangeResult TokenService::ExchangeCode(const UserContext& app, const QString& expected_owner,
                                          const QString& code) {
    const ParamList params = {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                              {QStringLiteral("need_refresh_token"), QStringLiteral("true")},
                              {QStringLiteral("client_id"), app.app_key},
                              {QStringLiteral("client_secret"), app.app_secret},
                              {QStringLiteral("redirect_uri"), app.redirect_url},
                              {QStringLiteral("code"), code}};
    const QString url = endpoints_.gateway + QStringLiteral("/openapi/http/1/system.oauth2/getToken/") +
                        QString::fromLatin1(QUrl::toPercentEncoding(app.app_key)) + QLatin1Char('?') +
                        EncodedQuery(params);
    const QString answer = http_.XmlHttpPost(url);
    ExchangeResult result;
    if (!answer.contains(QLatin1String("uid"))) return result;
    const JsonNode root = JsonNode::Parse(answer);
    const std::optional<QString> owner = TextMember(root, "resource_owner");
    if (!owner || *owner != expected_owner) {
        result.outcome = ExchangeResult::Outcome::kOwnerMismatch;
        return result;
    }
    const auto access = TextMember(root, "access_token");
    const auto refresh = TextMember(root, "refresh_token");
    const auto uid = TextMember(root, "uid");
    const auto member = TextMember(root, "memberId");
    const auto ali = TextMember(root, "aliId");
    if (!access || !refresh || !uid || !member || !ali) return result;
    result.outcome = ExchangeResult::Outcome::kOk;
    result.grant = {*access, *refresh, *uid, *member, *ali};
    return result;
}

bool TokenService::SaveAuthorisationRecord(const QString& user_name, const TokenGrant& grant) const {
    return accounts_file::SaveGrant(run_dir_, user_name, grant.uid, grant.ali_id, grant.access_token,
                                    clock_.Now());
}

bool TokenService::RefreshAccessToken(UserContext& user) {
    ParamList params = {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                        {QStringLiteral("client_id"), user.app_key},
                        {QStringLiteral("client_secret"), user.app_secret},
                        {QStringLiteral("refresh_token"), user.refresh_token}};
    const QString path = QStringLiteral("param2/1/system.oauth2/refreshToken/") + user.app_key;
    const QString signature = SignRequest(path, user.app_secret, &params);
    const QString url = endpoints_.gateway + QStringLiteral("/openapi/") + path + QLatin1Char('?') +
                        EncodedQuery(params) + QLatin1Char('&') + signature;
    const QString answer = http_.XmlHttpPost(url);
    if (!answer.contains(QLatin1String("uid"))) {
        notifier_.Notify(kTokenFailureText, kTokenFailureTitle);
        return false;
    }
    const JsonNode root = JsonNode::Parse(answer);
    if (root.IsObject()) {
        const std::optional<QString> owner = TextMember(root, "resource_owner");
        const std::optional<QString> access = TextMember(root, "access_token");
        if (!owner || *owner != user.user_name || !access) {
            notifier_.Notify(kTokenFailureText, kTokenFailureTitle);
            return false;
        }
        user.access_token = *access;
        user.member_id = root.Member("memberId").Text();
        user.access_token_time = clock_.Now();
        if (user.shop_token_file.isEmpty())
            accounts_file::SaveToken(run_dir_, user.user_name, user.access_token, user.member_id,
                                     user.access_token_time);
        else
            accounts_file::SaveShopToken(user.shop_token_file, user.user_name, user.access_token,
                                         user.member_id, user.access_token_time);
        return true;
    }
    notifier_.Notify(kTokenFailureText, kTokenFailureTitle);
    return false;
}

QDateTime TokenService::StoredTokenTime(const QString& user_name) const {
    return accounts_file::Token(run_dir_, user_name).time;
}

QString TokenService::EnsureFreshToken(UserContext& user, double limit_hours) {
    const QDateTime stored = user.shop_token_file.isEmpty()
                                 ? StoredTokenTime(user.user_name)
                                 : accounts_file::ShopToken(user.shop_token_file, user.user_name).time;
    const double age_hours = static_cast<double>(stored.secsTo(clock_.Now())) / 3600.0;
    if (age_hours > limit_hours) RefreshAccessToken(user);
    return user.access_token;
}

}  // namespace oa
