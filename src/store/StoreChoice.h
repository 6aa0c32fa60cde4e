#pragma once

#include <QString>
#include <memory>

#include "config/RunDirectory.h"
#include "config/ServerProfiles.h"
#include "store/OrderStore.h"

namespace oa {

// Where a user's orders live: the SQLite file in the user's folder (the default), or a MariaDB database named
// by a profile of 服务器.ini, which several packing stations share. Kept per user in the user's
// 默认设置.ini: [订单库] 类型 ("SQLite" or "MariaDB") and 服务器 (the profile's name).
struct StoreChoice {
    bool shared = false;
    QString profile_name;
};

StoreChoice ReadStoreChoice(const RunDirectory& run_dir, const QString& user);
bool WriteStoreChoice(const RunDirectory& run_dir, const QString& user, const StoreChoice& choice);

// Opens the user's store as chosen: a new SQLite user gets a copy of the template first; a shared store
// whose profile is gone is an error, never a silent switch to the local file.
std::unique_ptr<OrderStore> OpenUserStore(const RunDirectory& run_dir, const QString& user, QString* error);

// Before a shared store is taken: the server answers, the login and TLS hold, and the schema is current or
// brought current. The message says what is wrong, or how many orders the database holds.
bool CheckSharedStore(const ServerProfile& profile, QString* message);

}  // namespace oa
