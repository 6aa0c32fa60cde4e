#include "update/UpdateLaunch.h"

#include <QDir>
#include <QFileInfo>

#include "update/UpdateCheck.h"

namespace oa {

QString InstallRootOf(const QString& program_dir) {
    return QDir::cleanPath(QFileInfo(program_dir).absoluteFilePath() + QStringLiteral("/../.."));
}

QString UpdaterProgram(const QString& program_dir) {
    return program_dir + QStringLiteral("/orderassistant-updater");
}

QStringList UpdaterArguments(const UpdateCheck& check, const QString& root, bool restart) {
    QStringList arguments = {QStringLiteral("--folder"), check.folder, QStringLiteral("--name"), check.name,
                             QStringLiteral("--root"),   root};
    if (restart) arguments << QStringLiteral("--restart");
    return arguments;
}

}  // namespace oa
