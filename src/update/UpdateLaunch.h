#pragma once

#include <QString>
#include <QStringList>

namespace oa {

struct UpdateCheck;

// How an update is started, for the window and the command line alike. The program runs from
// <root>/current/bin of an installation that updates in place; `program_dir` is that folder with the link
// kept (LaunchedProgramFolder), never its resolved target, or the root would be <root>/versions.
QString InstallRootOf(const QString& program_dir);
QString UpdaterProgram(const QString& program_dir);
QStringList UpdaterArguments(const UpdateCheck& check, const QString& root, bool restart);

}  // namespace oa
