#pragma once

#include <QString>

namespace oa {

class CliSession;

// shops: each shop with its key, marketplace, state and whether this computer holds its authorisation.
int RunShops(CliSession& session);
// shop url: the authorisation page to open in a browser, logged in as the shop; shop add: the code the
// page's redirect carried, read from a file ("-": standard input) so it never shows in the process list.
int RunShopUrl(CliSession& session);
int RunShopAdd(CliSession& session, const QString& login, const QString& name, const QString& colour,
               const QString& code_file);
// shop pause|resume|remove 店铺: a removed shop's orders stay, named after it.
int RunShopState(CliSession& session, const QString& action, const QString& shop);
// shop sender 店铺 [发件人]: the sender profile the shop's waybills name; none: the one the run chose.
int RunShopSender(CliSession& session, const QString& shop, const QString& profile);
// shop history 店铺 --months N: the shop's shipped and finished orders of the last N months, for the
// statistics; its waiting orders are downloaded first.
int RunShopHistory(CliSession& session, const QString& shop, int months);
// shop import 用户 [--name 名称]: another user's store of this computer taken in as a shop, counted before
// and after.
int RunShopImport(CliSession& session, const QString& other_user, const QString& name);

}  // namespace oa
