#pragma once

#include <QString>

namespace oa {

class HttpClient;

// The build number of a version text "1.00.00(1006)": the text trimmed of white space (a version file often
// ends in a line break), then the number in its closing brackets, or else the first 4 of its last 5
// characters. Empty for a text shorter than that.
QString BuildNumber(const QString& version_text);

enum class UpdateVerdict {
    kVersionError,  // the remote build is missing or no number: "读取版本号错误…"
    kUpToDate,
    kNewer,
    kUnsigned,  // the offer is not signed by the installation's key, or names another build
    kExpired,   // the newest offer the folder has is past its expiry: whether a newer build exists is unknown
    kStale,     // the offer is older than one this installation accepted before (an old folder served again)
};
// What a distribution package's program says of updates.
inline const QString kPackageManagerUpdateText = QStringLiteral(
    "本软件通过系统的软件包管理器更新（例如 sudo apt update && sudo apt upgrade），不在软件中升级。");

// What the seller is told of a verdict that is neither up to date nor newer.
QString UpdateVerdictText(UpdateVerdict verdict);
// Builds compare as numbers, so build 10000 is newer than 9999.
UpdateVerdict CompareVersions(const QString& local_version, const QString& remote_text);

// The update file's name, version and folder, and the version text the folder offers. The version text is
// trusted only with the vendor's signed offer beside it (<name>.txt.sig, an UpdateManifest with its
// publication and expiry times): signed by the installation's key, naming the same build, not expired, and
// not older than the last offer this installation accepted (kept in the global settings, 软件升级).
struct UpdateCheck {
    QString name;
    QString version;
    QString folder;
    QString remote_text;

    static UpdateCheck Read(const QString& update_ini);
    QString RemoteAddress() const { return folder + name + QStringLiteral(".txt"); }
    // public_key: the installation's (UpdateInstaller::InstalledKey); settings_ini keeps the time of the last
    // accepted offer; now in seconds since the epoch.
    UpdateVerdict Fetch(HttpClient& http, const QString& public_key, const QString& settings_ini, qint64 now);
};

}  // namespace oa
