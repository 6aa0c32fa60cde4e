/*
 * Produces the update information file that UpdateCheck::Read and the updater read. It writes the
 * file atomically with the fixed name, process and version constants plus the given folder, and
 * reads its version back.
 */
#include "update/UpdateInfo.h"

#include <QStringList>

#include "common/TextCodec.h"
#include "config/AtomicFile.h"
#include "config/IniFile.h"

namespace oa {

QByteArray UpdateInfoContent(const QString& update_folder) {
    const QStringList lines = {
        QStringLiteral("[软件版本]"), QStringLiteral("软件版本=") + kSoftwareVersion,
        QStringLiteral("[软件名称]"), QStringLiteral("软件名称=") + kSoftwareName,
        QStringLiteral("[升级地址]"), QStringLiteral("升级地址=") + update_folder,
        QStringLiteral("[软件进程]"), QStringLiteral("软件进程=") + kSoftwareProcess,
    };
    // Joined with CRLF, so the last line has no terminator, then encoded as GB18030.
    return EncodeGb18030(lines.join(QStringLiteral("\r\n")));
}

bool WriteUpdateInfo(const QString& path, const QString& update_folder) {
    return WriteFileAtomically(path, UpdateInfoContent(update_folder));
}

QString ReadUpdateInfoVersion(const QString& path) {
    // Section and key share one name, as written above.
    return ReadIni(path, QStringLiteral("软件版本"), QStringLiteral("软件版本"));
}

}  // namespace oa
