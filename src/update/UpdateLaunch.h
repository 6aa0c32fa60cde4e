#pragma once

#include <QString>
#include <QStringList>

#include "update/UpdateCheck.h"

namespace oa {

class HttpClient;
class RunDirectory;

// How an update is started, for the window and the command line alike. The program runs from
// <root>/current/bin of an installation that updates in place; `program_dir` is that folder with the link
// kept (LaunchedProgramFolder), never its resolved target, or the root would be <root>/versions.
QString InstallRootOf(const QString& program_dir);

// The update check of the installation the program runs from: the folder's offer checked with the
// installation's own key (UpdateInstaller::InstalledKey), the last accepted offer kept in the run
// directory's global settings. The window, the command line and the start-up check all ask this.
UpdateVerdict CheckThisInstallation(UpdateCheck& check, HttpClient& http, const RunDirectory& run_dir,
                                    const QString& program_dir, qint64 now);
QString UpdaterProgram(const QString& program_dir);
QStringList UpdaterArguments(const UpdateCheck& check, const QString& root, bool restart);

}  // namespace oa
