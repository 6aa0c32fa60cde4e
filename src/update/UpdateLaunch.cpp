/*
 * Starts update checks and the updater for an installed program. It derives the installation root
 * from the folder the program was launched from, runs UpdateCheck::Fetch with that installation's
 * key and the run directory's global settings, and builds the updater's path and command line.
 */
#include "update/UpdateLaunch.h"

#include <QDir>
#include <QFileInfo>

#include "config/RunDirectory.h"
#include "update/UpdateCheck.h"
#include "update/UpdateInstaller.h"

namespace oa {

QString InstallRootOf(const QString& program_dir) {
    // Two levels up without resolving links: "/opt/oa/current/bin" gives "/opt/oa".
    return QDir::cleanPath(QFileInfo(program_dir).absoluteFilePath() + QStringLiteral("/../.."));
}

UpdateVerdict CheckThisInstallation(UpdateCheck& check, HttpClient& http, const RunDirectory& run_dir,
                                    const QString& program_dir, qint64 now) {
    return check.Fetch(http, UpdateInstaller(InstallRootOf(program_dir)).InstalledKey(),
                       run_dir.GlobalSettingsIni(), now);
}

QString UpdaterProgram(const QString& program_dir) {
    return program_dir + QStringLiteral("/orderassistant-updater");
}

QStringList UpdaterArguments(const UpdateCheck& check, const QString& root, bool restart) {
    QStringList arguments = {QStringLiteral("--folder"), check.folder, QStringLiteral("--name"), check.name,
                             QStringLiteral("--root"),   root};
    // --restart is added only on request; the other three options are the ones the updater
    // requires.
    if (restart) arguments << QStringLiteral("--restart");
    return arguments;
}

}  // namespace oa
