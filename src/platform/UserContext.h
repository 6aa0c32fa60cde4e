#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace oa {

class Clock;
class HttpClient;
class RunDirectory;
class TokenService;
struct Endpoints;

// The logged-in user. Filled during the login phase, read-only afterwards except where a token
// renewal updates the access token, its time and the member id.
struct UserContext {
    QString user_name;
    QString app_key;
    QString app_secret;
    QString redirect_url;
    QString member_id;
    QString refresh_token;
    QString resource_owner;
    QString stored_password_form;
    QString access_token;
    QDateTime access_token_time;
    QString public_ip;
    QString user_folder;  // run directory + "/用户/" + user name + "/"
    // An added shop's authorisation file (its seller's, owner-only), where its token and refresh token are
    // kept; empty for the seller's own shop, whose token is in 配置文件.ini.
    QString shop_token_file;
};

// The user context set-up after an accepted login: the user name, the remembered access token and its
// time (an empty or unreadable time reads as long past), and the user folder. Fails for a user name
// that cannot be a folder name.
bool PrepareUserContext(const RunDirectory& run_dir, const QString& user_name, UserContext* context,
                        QString* error);

// The users who authorised on this computer: the sections of "配置文件/配置文件.ini".
QStringList RememberedUserNames(const RunDirectory& run_dir);

// A token older than eight hours is renewed before the main window opens.
bool AccessTokenNeedsRenewal(const QDateTime& token_time, const QDateTime& now);

// The session of a user who logged in, set up alike for the main window and the command line: the user
// context (PrepareUserContext), a token renewed when older than eight hours, and the operator's public IP
// that shipment reports name (read now when it is not known yet). On failure the reason; a refused renewal
// has told its own message through the notifier as well.
enum class SessionStart { kStarted, kNoUserContext, kTokenRefused };
SessionStart StartUserSession(const RunDirectory& run_dir, const QString& user_name, TokenService& tokens,
                              HttpClient& http, const Endpoints& endpoints, const Clock& clock,
                              UserContext* user, QString* error);

}  // namespace oa
