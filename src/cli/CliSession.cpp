#include "cli/CliSession.h"

#include <cstdio>

#include "account/AccountServer.h"
#include "account/AccountService.h"
#include "config/GlobalSettings.h"
#include "config/ServerProfiles.h"
#include "printing/PrintRun.h"
#include "store/StoreChoice.h"

namespace oa {

void StderrNotifier::Notify(const QString& text, const QString& title) {
    std::fprintf(stderr, "%s%s\n", title.isEmpty() ? "" : qPrintable(title + QStringLiteral(": ")),
                 qPrintable(text));
}

CliSession::CliSession(const RunDirectory& run_directory, const QString& user_name)
    : run_dir(run_directory),
      endpoints(Endpoints::Load(run_directory)),
      http(std::make_unique<HttpClient>(
          network, notifier,
          HttpLimits{endpoints.timeout_ms, endpoints.deadline_ms, endpoints.max_answer_bytes})),
      tokens(std::make_unique<TokenService>(*http, endpoints, run_dir, clock, notifier)),
      shop(run_dir, endpoints, *http, *tokens, user, clock) {
    user.user_name = user_name;
}

bool CliSession::Open(const QString& password, QString* error) {
    const std::optional<ServerProfile> profile = ServerProfiles(run_dir.ServerIni()).StartupProfile();
    if (!profile) {
        *error = QStringLiteral("没有账号服务器的设置（配置文件/服务器.ini）");
        return false;
    }
    std::unique_ptr<AccountServer> server = AccountServer::Connect(*profile, error);
    if (!server) return false;
    AccountService accounts(run_dir, AccountSettings::Load(run_dir));
    accounts.LoadAppCredentials(server.get(), &user);
    const QString name = user.user_name;
    const QString given = password.isEmpty() ? accounts.RememberedPassword(name) : password;
    if (given.isEmpty()) {
        *error = QStringLiteral("没有密码：用 --password-file 给出，或在程序里记住密码");
        return false;
    }
    const AccountService::LoginOutcome outcome =
        accounts.Login(server.get(), name, given, accounts.RemembersPassword(name), &user);
    switch (outcome.result) {
        case AccountService::LoginResult::kAccepted:
            break;
        case AccountService::LoginResult::kUnknownUser:
            *error = QStringLiteral("用户不存在，请注册后使用。");
            return false;
        case AccountService::LoginResult::kWrongPassword:
            *error = QStringLiteral("登陆密码错误");
            return false;
        default:
            *error = QStringLiteral("连接失败，请检查网络或者与服务器供应商联系。") + outcome.error;
            return false;
    }
    if (StartUserSession(run_dir, name, *tokens, *http, endpoints, clock, &user, error) !=
        SessionStart::kStarted)
        return false;
    store = OpenUserStore(run_dir, name, error);
    if (store) SettleStationStart(*store, LoadStation(run_dir, name));
    return store != nullptr;
}

bool CliSession::FillLists(QString* error) {
    if (lists.Fill(*store, PaidSinceSql(), PaidSinceValues(clock.Now(), 36500))) return true;
    *error = store->LastError();
    return false;
}

}  // namespace oa
