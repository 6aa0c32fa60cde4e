/*
 * Holds the account rules shared by the login, registration, recovery and password-change flows,
 * working against an AccountServer connection that each call is given. Passwords reach the server
 * only as salted hashes from password_hash; older rows still holding the reversible PasswordCipher
 * form are still accepted and are replaced by a hash at their next successful login. Remembered
 * passwords are stored per user through UserSettings in cipher form under the configured key
 * phrase. After a successful login, registration or recovery, the user's folder is given a copy of
 * the template database.
 */
#include "account/AccountService.h"

#include <QFile>

#include "account/AccountServer.h"
#include "account/PasswordHash.h"
#include "common/TextCodec.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "config/UserSettings.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"
#include "store/OrderStore.h"

namespace oa {

// cipher_ is built from settings_.cipher_mask, so settings_ must be declared before cipher_,
// because members are initialised in declaration order.
AccountService::AccountService(const RunDirectory& run_dir, AccountSettings settings)
    : run_dir_(run_dir), settings_(std::move(settings)), cipher_(settings_.cipher_mask) {}

bool AccountService::LoadAppCredentials(AccountServer* server, UserContext* user) const {
    if (!server) return false;
    // The app row is chosen by settings_.app_type; no row, or a failed read, returns false and
    // leaves the user's credentials untouched.
    const std::optional<AppRow> row = server->ReadAppRow(settings_.app_type);
    if (!row) return false;
    // The app key and secret are deciphered with the key stored in the same row, not with the
    // configured key phrase; a tag mismatch yields an empty string instead of a failure.
    user->app_key = cipher_.Decipher(row->app_key, row->key);
    user->app_secret = cipher_.Decipher(row->app_secret, row->key);
    user->redirect_url = row->url;
    return true;
}

bool AccountService::RemembersPassword(const QString& user) const {
    return UserSettings(run_dir_, user).RemembersPassword();
}

QString AccountService::RememberedPassword(const QString& user) const {
    const QString text = UserSettings(run_dir_, user).RememberedPasswordText();
    // Decipher returns empty when the stored text carries the tag of some other key phrase (for
    // example after the phrase is changed in the settings), so the caller sees no remembered
    // password.
    return text.isEmpty() ? QString() : cipher_.Decipher(text, settings_.key_phrase);
}

void AccountService::Remember(const QString& user, const QString& password) const {
    UserSettings own(run_dir_, user);
    // The password is written in cipher form under the configured key phrase, the same form
    // RememberedPassword reads back.
    own.SetRemembered(true, cipher_.Encipher(password, settings_.key_phrase));
    own.Save();
}

void AccountService::Forget(const QString& user) const {
    UserSettings own(run_dir_, user);
    own.SetRemembered(false, QString());
    own.Save();
}

void AccountService::SetRememberFlag(const QString& user, bool checked) const {
    if (!checked) {
        // Unchecking goes through Forget, which clears the stored text as well as the flag.
        Forget(user);
        return;
    }
    UserSettings own(run_dir_, user);
    own.SetRememberFlag(true);
    own.Save();
}

void AccountService::UpdateRememberedPassword(const QString& user, const QString& password) const {
    // Only a user who already remembers a password gets the new one stored, so a change never
    // turns remembering on.
    if (RemembersPassword(user)) Remember(user, password);
}

bool AccountService::IsWeak(const QString& password) const {
    // A password is weak when it is on the configured list or is under 6 GBK bytes: "abc" is 3
    // bytes and "密码" is 4 bytes (2 per character), so both are weak.
    return settings_.weak_passwords.contains(password) || GbkByteLength(password) < 6;
}

bool AccountService::IsTooShort(const QString& password) {
    // "12345" is 5 bytes, so it is too short; "123456" is 6 bytes, so it passes.
    return GbkByteLength(password) <= 5;
}

bool AccountService::Matches(const QString& stored, const QString& password) const {
    if (password_hash::IsHash(stored)) return password_hash::Verify(stored, password);
    // An empty stored form never matches, so an account row without a password cannot be entered
    // with any cipher-form guess.
    return !stored.isEmpty() && stored == cipher_.Encipher(password, settings_.key_phrase);
}

AccountService::LoginOutcome AccountService::Login(AccountServer* server, const QString& name,
                                                   const QString& password, bool remember,
                                                   UserContext* user) const {
    LoginOutcome outcome;
    // An empty name or password returns kIgnored without touching the server or the user context.
    if (name.isEmpty() || password.isEmpty()) return outcome;
    if (!server) {
        outcome.result = LoginResult::kNoConnection;
        return outcome;
    }
    bool failed = false;
    std::optional<AccountRow> row = server->FindUser(name, &failed);
    // A failed query is reported as kNoConnection together with the server's error text, which
    // keeps it apart from an unknown name.
    if (failed) {
        outcome.result = LoginResult::kNoConnection;
        outcome.error = server->LastError();
        return outcome;
    }
    // A row with an empty id counts as no account.
    if (!row || row->id.isEmpty()) {
        outcome.result = LoginResult::kUnknownUser;
        return outcome;
    }
    // These account values are copied before the password check, so the user context holds them
    // even when the outcome is kWrongPassword.
    user->member_id = row->member_id;
    user->refresh_token = row->refresh_token;
    user->resource_owner = row->resource_owner;
    user->stored_password_form = row->password;
    if (!Matches(row->password, password)) {
        outcome.result = LoginResult::kWrongPassword;
        return outcome;
    }
    // A password still in the old reversible form is replaced by a salted hash at its first login.
    if (!password_hash::IsHash(row->password)) {
        // If the hash cannot be written, the old cipher form stays in stored_password_form, so a
        // later ChangePassword still checks against the form the server really holds.
        const QString hashed = password_hash::Make(password);
        if (server->UpdatePassword(name, hashed)) user->stored_password_form = hashed;
    }
    outcome.weak = IsWeak(password);
    // Each accepted login either stores the password or clears it, according to the check box.
    if (remember) {
        Remember(name, password);
    } else {
        Forget(name);
    }
    // The folder is prepared under the trimmed name, and its result does not affect the login
    // outcome.
    PrepareUserFolder(name.trimmed());
    outcome.result = LoginResult::kAccepted;
    return outcome;
}

bool AccountService::PrepareUserFolder(const QString& name) const {
    const QString database = run_dir_.UserDatabase(name);
    if (database.isEmpty()) return false;
    QString error;
    return EnsureUserDatabase(run_dir_.TemplateDatabase(), database, &error);
}

bool AccountService::IsUsableUserName(const QString& name) {
    return IsSafePathComponent(name) && IsIniSafeName(name);
}

bool AccountService::Register(AccountServer* server, const QString& name, const QString& password,
                              const TokenGrant& grant) const {
    // The name is checked trimmed; a name that is not usable, or one another account holds in any
    // letter case, is refused before anything is written.
    if (!server || !IsUsableUserName(name.trimmed()) || server->NameTakenIgnoringCase(name.trimmed()))
        return false;
    // The id is left empty, resource_owner takes the account name, and the tokens come from the
    // platform grant.
    const bool inserted = server->InsertUser({QString(), name, password_hash::Make(password), grant.uid,
                                              grant.ali_id, name, grant.member_id, grant.refresh_token});
    if (!inserted) return false;
    PrepareUserFolder(name.trimmed());
    return true;
}

bool AccountService::Recover(AccountServer* server, const QString& name, const QString& password,
                             const TokenGrant& grant) const {
    // Password, refresh token and platform ids change in one update; if it fails, neither the
    // remembered password nor the folder is touched.
    if (!server || !server->UpdateRecovery(name, password_hash::Make(password), grant.refresh_token,
                                           grant.uid, grant.ali_id, grant.member_id))
        return false;
    UpdateRememberedPassword(name, password);
    PrepareUserFolder(name.trimmed());
    return true;
}

AccountService::ChangeResult AccountService::ChangePassword(AccountServer* server, UserContext* user,
                                                            const QString& old_password,
                                                            const QString& new_password,
                                                            const QString& repeated) const {
    // The checks run in a fixed order: the old password first, then the repeat, then empty before
    // length, so an empty new password gets kEmpty rather than kTooShort.
    if (!Matches(user->stored_password_form, old_password)) return ChangeResult::kWrongOldPassword;
    if (new_password != repeated) return ChangeResult::kMismatch;
    if (new_password.isEmpty()) return ChangeResult::kEmpty;
    if (IsTooShort(new_password)) return ChangeResult::kTooShort;
    const QString hashed = password_hash::Make(new_password);
    // The server is updated before the local state, so on kFailed the user context and the
    // remembered password still hold the old form.
    if (!server || !server->UpdatePassword(user->user_name, hashed)) return ChangeResult::kFailed;
    user->stored_password_form = hashed;
    UpdateRememberedPassword(user->user_name, new_password);
    return ChangeResult::kChanged;
}

}  // namespace oa
