#include "printing/SenderProfiles.h"

#include "config/RunDirectory.h"
#include "config/UserSettings.h"

namespace oa {
namespace {

// Keys in the order "确定" writes them, each with its member.
const QList<QPair<QString, QString SenderProfile::*>>& Keys() {
    static const QList<QPair<QString, QString SenderProfile::*>> keys = {
        {QStringLiteral("姓名"), &SenderProfile::name},
        {QStringLiteral("省"), &SenderProfile::province},
        {QStringLiteral("市"), &SenderProfile::city},
        {QStringLiteral("区县"), &SenderProfile::district},
        {QStringLiteral("单位"), &SenderProfile::company},
        {QStringLiteral("街道地址"), &SenderProfile::street},
        {QStringLiteral("邮编"), &SenderProfile::postcode},
        {QStringLiteral("电话"), &SenderProfile::phone},
        {QStringLiteral("手机"), &SenderProfile::mobile},
        {QStringLiteral("始发地"), &SenderProfile::origin},
        {QStringLiteral("自定义1"), &SenderProfile::custom1},
        {QStringLiteral("自定义2"), &SenderProfile::custom2},
        {QStringLiteral("自定义3"), &SenderProfile::custom3}};
    return keys;
}

}  // namespace

SenderProfiles::SenderProfiles(const RunDirectory& run_dir, const QString& user)
    : path_(run_dir.SenderIni(user)), run_dir_(run_dir), user_(user) {}

QStringList SenderProfiles::Names() const {
    return IniSectionNames(path_);
}

SenderProfile SenderProfiles::Read(const QString& name) const {
    const IniDocument ini = IniDocument::Load(path_);
    SenderProfile profile;
    for (const auto& [key, member] : Keys()) profile.*member = ini.Value(name, key);
    profile.name = name;  // the section names the profile, whatever its 姓名 key says
    return profile;
}

bool SenderProfiles::Save(const SenderProfile& profile) {
    if (!IsUsableName(profile.name)) return false;
    const int listed = static_cast<int>(Names().size());
    IniDocument ini = IniDocument::Load(path_);
    for (const auto& [key, member] : Keys()) ini.SetValue(profile.name, key, profile.*member);
    UserSettings own(run_dir_, user_);
    own.SetDefaultSender(listed);
    return ini.Save(path_) && own.Save();
}

bool SenderProfiles::Remove(const QString& name) {
    return !name.isEmpty() && DeleteIniSection(path_, name);
}

int SenderProfiles::DefaultPosition() const {
    return UserSettings(run_dir_, user_).DefaultSender();
}

QString SenderProfiles::DefaultName() const {
    return Names().value(DefaultPosition());
}

QHash<QString, QList<QPair<QString, QString>>> ShopSenderParameters(const RunDirectory& run_dir,
                                                                    const QString& user) {
    QHash<QString, QList<QPair<QString, QString>>> senders;
    const SenderProfiles profiles(run_dir, user);
    const QStringList names = profiles.Names();
    const QHash<QString, QString> chosen = UserSettings(run_dir, user).ShopSenders();
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
        if (names.contains(it.value())) senders.insert(it.key(), SenderParameters(profiles.Read(it.value())));
    return senders;
}

QString SenderText(const SenderProfile& p) {
    return QStringList{
        QStringLiteral("发件人姓名：") + p.name,
        QStringLiteral("始  发  地：") + p.origin,
        QStringLiteral("发件人地址：") + p.province + p.city + p.district + p.street,
        QStringLiteral("发件人单位：") + p.company,
        QStringLiteral("发件人邮编：") + p.postcode,
        QStringLiteral("发件人电话：") + p.phone + QStringLiteral("    发件人手机：") + p.mobile,
        QStringLiteral("发件人自定义1：") + p.custom1,
        QStringLiteral("发件人自定义2：") + p.custom2,
        QStringLiteral("发件人自定义3：") + p.custom3}
        .join(QStringLiteral("\r\n"));
}

QList<QPair<QString, QString>> SenderParameters(const SenderProfile& p) {
    return {{QStringLiteral("发件人姓名"), p.name},       {QStringLiteral("发件人电话"), p.phone},
            {QStringLiteral("发件人手机"), p.mobile},     {QStringLiteral("发件人单位"), p.company},
            {QStringLiteral("发件人省"), p.province},     {QStringLiteral("发件人市"), p.city},
            {QStringLiteral("发件人区县"), p.district},   {QStringLiteral("发件人地址"), p.street},
            {QStringLiteral("发件人邮编"), p.postcode},   {QStringLiteral("发件人始发地"), p.origin},
            {QStringLiteral("发件人自定义1"), p.custom1}, {QStringLiteral("发件人自定义2"), p.custom2},
            {QStringLiteral("发件人自定义3"), p.custom3}};
}

}  // namespace oa
