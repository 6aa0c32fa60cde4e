#include "platform/UserContext.h"

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "config/AccountsFile.h"
#include "config/AtomicFile.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "platform/PublicIp.h"
#include "platform/TokenService.h"

namespace oa {

bool PrepareUserContext(const RunDirectory& run_dir, const QString& user_name, UserContext* context,
                        QString* error) {
    const QString folder = run_dir.UserFolder(user_name);
    if (folder.isEmpty()) {
        if (error) *error = QStringLiteral("用户名不能用作文件夹名：") + user_name;
        return false;
    }
    // The user's folder holds the orders and a remembered password: its owner's alone.
    if (!MakeOwnerOnlyFolder(folder)) {
        if (error) *error = QStringLiteral("无法创建用户文件夹：") + folder;
        return false;
    }
    const accounts_file::StoredToken token = accounts_file::Token(run_dir, user_name);
    context->user_name = user_name;
    context->access_token = token.access_token;
    context->access_token_time = token.time;
    context->user_folder = folder;
    return true;
}

QStringList RememberedUserNames(const RunDirectory& run_dir) {
    return accounts_file::Users(run_dir);
}

bool AccessTokenNeedsRenewal(const QDateTime& token_time, const QDateTime& now) {
    constexpr qint64 kEightHours = 8 * 60 * 60;
    return !token_time.isValid() || token_time.secsTo(now) > kEightHours;
}

SessionStart StartUserSession(const RunDirectory& run_dir, const QString& user_name, TokenService& tokens,
                              HttpClient& http, const Endpoints& endpoints, const Clock& clock,
                              UserContext* user, QString* error) {
    if (!PrepareUserContext(run_dir, user_name, user, error)) return SessionStart::kNoUserContext;
    if (AccessTokenNeedsRenewal(user->access_token_time, clock.Now()) && !tokens.RefreshAccessToken(*user)) {
        *error = QStringLiteral("授权已过期，请在程序里重新授权");
        return SessionStart::kTokenRefused;
    }
    if (user->public_ip.isEmpty()) user->public_ip = FetchPublicIp(http, endpoints);
    return SessionStart::kStarted;
}

}  // namespace oa
