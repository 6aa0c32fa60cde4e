#pragma once

#include <QString>
#include <memory>

#include "config/RunDirectory.h"
#include "config/ServerProfiles.h"
#include "config/UserSettings.h"
#include "store/OrderStore.h"

namespace oa {

// The user's StoreChoice, kept in the user's settings.
StoreChoice ReadStoreChoice(const RunDirectory& run_dir, const QString& user);
bool WriteStoreChoice(const RunDirectory& run_dir, const QString& user, const StoreChoice& choice);

// Opens the user's store as chosen: a new SQLite user gets a copy of the template first; a shared store
// whose profile is gone is an error, never a silent switch to the local file.
std::unique_ptr<OrderStore> OpenUserStore(const RunDirectory& run_dir, const QString& user, QString* error);

// Before a shared store is taken: the server answers, the login and TLS hold, and the schema is current or
// brought current. The message says what is wrong, or how many orders the database holds.
bool CheckSharedStore(const ServerProfile& profile, QString* message);

}  // namespace oa
