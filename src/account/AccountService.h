#pragma once

#include <QString>
#include <optional>

#include "account/PasswordCipher.h"
#include "config/GlobalSettings.h"

namespace oa {

class AccountServer;
class RunDirectory;
struct TokenGrant;
struct UserContext;

// The account rules that the login, registration, recovery and change windows share. It holds no
// connection of its own: each call takes the one its window uses (none when the server was unreachable).
class AccountService {
  public:
    AccountService(const RunDirectory& run_dir, AccountSettings settings);

    const AccountSettings& Settings() const { return settings_; }
    const PasswordCipher& Cipher() const { return cipher_; }

    // The application's credentials from the server, deciphered with the row's own key.
    bool LoadAppCredentials(AccountServer* server, UserContext* user) const;

    // Remembered passwords in the user's own "默认设置.ini" (cipher form, readable by the user only).
    bool RemembersPassword(const QString& user) const;
    QString RememberedPassword(const QString& user) const;  // empty when none or it does not decipher
    void Remember(const QString& user, const QString& password) const;
    void Forget(const QString& user) const;
    // A click on the real check box: checked only flags it; unchecked also clears the stored password.
    void SetRememberFlag(const QString& user, bool checked) const;
    // After a password change or recovery: a remembered password follows the new one.
    void UpdateRememberedPassword(const QString& user, const QString& password) const;

    bool IsWeak(const QString& password) const;
    static bool IsTooShort(const QString& password);  // 5 GBK bytes or fewer

    enum class LoginResult { kIgnored, kNoConnection, kUnknownUser, kWrongPassword, kAccepted };
    struct LoginOutcome {
        LoginResult result = LoginResult::kIgnored;
        bool weak = false;
        QString error;  // the server's words when the query failed
    };
    // Checks the password, upgrades an old cipher-form password to a hash, remembers or forgets it, fills
    // the user's account values and prepares the user folder.
    LoginOutcome Login(AccountServer* server, const QString& name, const QString& password, bool remember,
                       UserContext* user) const;

    // Registration: the account row with a hashed password, and the user folder. The window writes the
    // local authorisation record (TokenService::SaveAuthorisationRecord).
    // A name a new account may take: one folder name and one section of the local files.
    static bool IsUsableUserName(const QString& name);
    // Creates the account; refused for a name that is not usable or that an account holds in another case.
    bool Register(AccountServer* server, const QString& name, const QString& password,
                  const TokenGrant& grant) const;
    // Recovery: a new password and the new tokens for an account the platform confirmed; a remembered
    // password follows.
    bool Recover(AccountServer* server, const QString& name, const QString& password,
                 const TokenGrant& grant) const;
    // Change: the old password is checked against the form kept from the login.
    enum class ChangeResult { kChanged, kWrongOldPassword, kMismatch, kEmpty, kTooShort, kFailed };
    ChangeResult ChangePassword(AccountServer* server, UserContext* user, const QString& old_password,
                                const QString& new_password, const QString& repeated) const;
    // Whether the stored form (a hash, or the old cipher form) matches the password.
    bool Matches(const QString& stored, const QString& password) const;

    // The user folder with a copy of the template database; an existing database is never overwritten.
    bool PrepareUserFolder(const QString& name) const;

  private:
    const RunDirectory& run_dir_;
    AccountSettings settings_;
    PasswordCipher cipher_;
};

}  // namespace oa
