/*
 * Decides whether the update folder offers a newer build and whether that offer can be believed.
 * Read takes the name, version and folder from the update ini. Fetch downloads the version text,
 * compares build numbers through BuildNumber and CompareVersions, then downloads the signed offer
 * beside it. It checks that offer's signature, name, build, expiry and publication time against
 * the last accepted time kept in the settings ini, and moves that time forward when the offer is
 * newer.
 */
#include "update/UpdateCheck.h"

#include "config/IniFile.h"
#include "platform/HttpClient.h"
#include "update/UpdateInstaller.h"

namespace oa {
namespace {

// The publication time of the newest offer this installation accepted.
const QString kOfferSection = QStringLiteral("软件升级");
// Read with toLongLong, so a missing or non-numeric value counts as 0 and the first signed offer
// with any positive publication time is accepted.
const QString kAcceptedKey = QStringLiteral("已接受发布时间");

}  // namespace

QString BuildNumber(const QString& version_text) {
    const QString text = version_text.trimmed();
    // "(10000)" holds five digits: the number between the last brackets, whatever its length.
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    // Example: "1.00.00(1006)" has the bracket at 7 and size 13, so mid(8, 4) gives "1006";
    // "(10000)" gives all five digits.
    if (text.endsWith(QLatin1Char(')')) && open >= 0) return text.mid(open + 1, text.size() - open - 2);
    if (text.size() < 5) return {};
    // Without brackets, "ab12345" gives right(5) "12345", then left(4) "1234"; anything shorter
    // than five characters is empty and fails to parse later.
    return text.right(5).left(4);
}

UpdateVerdict CompareVersions(const QString& local_version, const QString& remote_text) {
    bool remote_ok = false;
    const qint64 remote = BuildNumber(remote_text).toLongLong(&remote_ok);
    if (!remote_ok) return UpdateVerdict::kVersionError;
    bool local_ok = false;
    const qint64 local = BuildNumber(local_version).toLongLong(&local_ok);
    // A local build that does not parse counts as older, so an update is still offered. Local 9999
    // against remote 10000 is kNewer; equal or higher is kUpToDate.
    return !local_ok || local < remote ? UpdateVerdict::kNewer : UpdateVerdict::kUpToDate;
}

// Each value sits in a section named like its key, the layout UpdateInfoContent writes;
// remote_text stays empty until Fetch.
UpdateCheck UpdateCheck::Read(const QString& update_ini) {
    const IniDocument ini = IniDocument::Load(update_ini);
    return {ini.Value(QStringLiteral("软件名称"), QStringLiteral("软件名称")),
            ini.Value(QStringLiteral("软件版本"), QStringLiteral("软件版本")),
            ini.Value(QStringLiteral("升级地址"), QStringLiteral("升级地址")), QString()};
}

QString UpdateVerdictText(UpdateVerdict verdict) {
    switch (verdict) {
        case UpdateVerdict::kUnsigned:
            return QStringLiteral("更新信息的签名不对，无法确认是否有新版本");
        case UpdateVerdict::kExpired:
            return QStringLiteral("更新信息已过期，无法确认是否有新版本");
        case UpdateVerdict::kStale:
            return QStringLiteral("更新信息比本机上次收到的还旧，无法确认是否有新版本");
        // Every other verdict, kVersionError included, gets the network message.
        default:
            return QStringLiteral("读取版本号错误，请先检查网络，稍后可在软件中选择更新");
    }
}

UpdateVerdict UpdateCheck::Fetch(HttpClient& http, const QString& public_key, const QString& settings_ini,
                                 qint64 now) {
    remote_text = QString::fromUtf8(http.SimpleDownload(RemoteAddress()));
    const UpdateVerdict compared = CompareVersions(version, remote_text);
    // An unreadable version text returns before the signature is fetched.
    if (compared == UpdateVerdict::kVersionError) return compared;
    const QByteArray signed_offer = http.SimpleDownload(RemoteAddress() + QStringLiteral(".sig"));
    // A signed offer is a few hundred bytes; anything larger is no offer.
    UpdateManifest offer;
    // The signed offer must name the build parsed from the text just downloaded, which ties the
    // text to the signature; an offer without an expiry is refused too.
    if (signed_offer.size() > 64 * 1024 || !OpenSignedManifest(signed_offer, public_key, &offer) ||
        offer.name != name || offer.build != BuildNumber(remote_text) || offer.expires <= 0)
        return UpdateVerdict::kUnsigned;
    const qint64 accepted = ReadIni(settings_ini, kOfferSection, kAcceptedKey).toLongLong();
    // Staleness is judged before expiry, and an equal publication time passes without a write, so
    // the stored time only ever grows.
    if (offer.published < accepted) return UpdateVerdict::kStale;
    if (now >= offer.expires) return UpdateVerdict::kExpired;
    if (offer.published > accepted)
        WriteIni(settings_ini, kOfferSection, kAcceptedKey, QString::number(offer.published));
    return compared;
}

}  // namespace oa
