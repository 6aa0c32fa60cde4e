#include "config/AccountsFile.h"

#include "common/DateTimeText.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"

namespace oa::accounts_file {
namespace {

// The keys read back as the file has always had them; the reading ignores their case.
const QString kToken = QStringLiteral("Accesstoken");
const QString kTokenTime = QStringLiteral("Accesstoken时间");
const QString kMember = QStringLiteral("memberId");
const QString kRefresh = QStringLiteral("RefreshToken");

void SetToken(IniDocument& file, const QString& section, const QString& access_token,
              const QString& member_id, const QDateTime& time) {
    file.SetValue(section, kToken, access_token);
    file.SetValue(section, kMember, member_id);
    file.SetValue(section, kTokenTime, ChineseDateTimeText(time));
}

bool WriteToken(const QString& file, const QString& section, const QString& access_token,
                const QString& member_id, const QDateTime& time) {
    IniDocument accounts = IniDocument::Load(file);
    SetToken(accounts, section, access_token, member_id, time);
    return accounts.Save(file, FileAccess::kOwnerOnly);
}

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
    return WriteToken(run_dir.AccountsIni(), user, access_token, member_id, time);
}

QStringList Users(const RunDirectory& run_dir) {
    return IniSectionNames(run_dir.AccountsIni());
}

ShopGrant ShopToken(const QString& file, const QString& shop) {
    const IniDocument shops = IniDocument::Load(file);
    return {shops.Value(shop, kToken.toLower()), shops.Value(shop, kRefresh.toLower()),
            shops.Value(shop, kMember.toLower()),
            ReadChineseDateTimeText(shops.Value(shop, kTokenTime.toLower()))};
}

bool SaveShopGrant(const QString& file, const QString& shop, const ShopGrant& grant) {
    IniDocument shops = IniDocument::Load(file);
    shops.SetValue(shop, kRefresh, grant.refresh_token);
    SetToken(shops, shop, grant.access_token, grant.member_id, grant.time);
    return shops.Save(file, FileAccess::kOwnerOnly);
}

bool SaveShopToken(const QString& file, const QString& shop, const QString& access_token,
                   const QString& member_id, const QDateTime& time) {
    return WriteToken(file, shop, access_token, member_id, time);
}

}  // namespace oa::accounts_file
