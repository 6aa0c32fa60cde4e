#include "config/AccountsFile.h"

#include "common/DateTimeText.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa::accounts_file {
namespace {

// The keys read back as the file has always had them; the reading ignores their case.
const QString kToken = QStringLiteral("Accesstoken");
const QString kTokenTime = QStringLiteral("Accesstoken时间");

}  // namespace

StoredToken Token(const RunDirectory& run_dir, const QString& user) {
    const IniDocument accounts = IniDocument::Load(run_dir.AccountsIni());
    return {accounts.Value(user, kToken.toLower()),
            ReadChineseDateTimeText(accounts.Value(user, kTokenTime.toLower()))};
}

bool SaveGrant(const RunDirectory& run_dir, const QString& user, const QString& uid, const QString& ali_id,
               const QString& access_token, const QDateTime& now) {
    IniDocument accounts = IniDocument::Load(run_dir.AccountsIni());
    accounts.SetValue(user, QStringLiteral("用户名"), user);
    accounts.SetValue(user, QStringLiteral("uid"), uid);
    accounts.SetValue(user, QStringLiteral("aliId"), ali_id);
    accounts.SetValue(user, kToken, access_token);
    accounts.SetValue(user, kTokenTime, ChineseDateTimeText(now));
    return accounts.Save(run_dir.AccountsIni(), FileAccess::kOwnerOnly);
}

bool SaveToken(const RunDirectory& run_dir, const QString& user, const QString& access_token,
               const QString& member_id, const QDateTime& time) {
    IniDocument accounts = IniDocument::Load(run_dir.AccountsIni());
    accounts.SetValue(user, kToken, access_token);
    accounts.SetValue(user, QStringLiteral("memberId"), member_id);
    accounts.SetValue(user, kTokenTime, ChineseDateTimeText(time));
    return accounts.Save(run_dir.AccountsIni(), FileAccess::kOwnerOnly);
}

QStringList Users(const RunDirectory& run_dir) {
    return IniSectionNames(run_dir.AccountsIni());
}

}  // namespace oa::accounts_file
