#pragma once

#include <QStringList>

#include "config/RunDirectory.h"

namespace oa {

// The store commands, which need no platform login:
//   store show                           where the user's orders live
//   store use local|PROFILE              switch to the SQLite file, or to the MariaDB database of a profile
//                                        of 服务器.ini once it answers and its schema is current
//   store copy to-shared|to-local PROFILE copy the user's orders between the file and that database
int RunStore(const RunDirectory& run_dir, const QString& user, const QStringList& words);
// store init PROFILE: SetUpSharedStore for the profile of 服务器.ini, with the administrator's login.
int RunStoreInit(const RunDirectory& run_dir, const QString& profile, const QString& admin_user,
                 const QString& admin_password);
// A password from a file: refused, as ssh refuses a key, when others may read or write the file.
bool ReadSecretFile(const QString& path, QString* secret, QString* error);

}  // namespace oa
