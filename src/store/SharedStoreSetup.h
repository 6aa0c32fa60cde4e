#pragma once

#include <QString>

#include "config/ServerProfiles.h"

namespace oa {

// The administrator's step for a shop's shared order store, run once and after each upgrade of the program
// (orderassistant-cli store init): the database of the shop's profile is made (utf8mb4, compared byte for
// byte), its schema is made or brought up to date, and the profile's user gets the rights the stations use
// on that database alone: reading and writing rows and its own print lists (temporary tables). It has no
// right to change the schema, to read the account server's tables or another shop's database, so neither a
// station nor a print template running on its connection can. The admin login is the server's, given by the
// administrator; only host, port and TLS come from the shop's profile.
bool SetUpSharedStore(const QString& admin_user, const QString& admin_password, const ServerProfile& shop,
                      QString* error);

// Names the step takes as they are: letters, digits and "_", 1 to 64 of them.
bool IsPlainSqlName(const QString& name);

}  // namespace oa
