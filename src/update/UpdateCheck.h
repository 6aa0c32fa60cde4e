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
};
// Builds compare as numbers, so build 10000 is newer than 9999.
UpdateVerdict CompareVersions(const QString& local_version, const QString& remote_text);

// The update file's name, version and folder, and the version text the folder offers.
struct UpdateCheck {
    QString name;
    QString version;
    QString folder;
    QString remote_text;

    static UpdateCheck Read(const QString& update_ini);
    QString RemoteAddress() const { return folder + name + QStringLiteral(".txt"); }
    UpdateVerdict Fetch(HttpClient& http);
};

}  // namespace oa
