#pragma once

#include <QString>

#include "config/RunDirectory.h"

namespace oa {

// update: checks the update folder of the run directory's settings and, when it offers a newer build,
// installs it with the updater beside this program (an installation under ROOT/versions with ROOT/current).
int RunUpdate(const RunDirectory& run_dir, const QString& program_dir);

}  // namespace oa
