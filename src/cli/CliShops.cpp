/*
 * Runs the shop commands of the command line on an opened CliSession. Each command writes one row
 * per result through session.output, sends each problem to standard error through Err, and returns
 * kExitDone, kExitPartial or kExitFailed. The commands that change an existing shop (state and
 * sender) first go through AddedShop, which finds the shop with FindShop among the session's shops
 * and refuses the shop the session is logged in as. State changes are saved to the order store,
 * stamped with the session clock's time. Sender choices are written to the user's UserSettings,
 * not to the store.
 */
#include "cli/CliShops.h"

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/CliStore.h"
#include "config/UserSettings.h"
#include "market/alibaba/AlibabaMarketplace.h"
#include "printing/SenderProfiles.h"
#include "session/Shops.h"

namespace oa {
namespace {

// A shop added beside the own one, by name or key; none, with the reason said.
std::optional<Shop> AddedShop(CliSession& session, const QString& name, const QString& own_refusal) {
    // Both failures go to standard error: a missing shop with its name, and the logged-in shop
    // with the caller's own refusal text, so each command can say why that shop is exempt.
    std::optional<Shop> shop = FindShop(session.shop.Shops(*session.store), name);
    if (!shop)
        Err(QStringLiteral("没有这个店铺：") + name);
    else if (shop->Own())
        Err(own_refusal);
    // The logged-in shop is found but still returned empty, so callers only need to test for
    // nullopt.
    return shop && !shop->Own() ? shop : std::nullopt;
}

}  // namespace

int RunShops(CliSession& session) {
    // Settings are read once, before the loop, so every row's sender comes from the same read of
    // the user's settings.
    const UserSettings settings(session.run_dir, session.user.user_name);
    for (const Shop& shop : session.shop.Shops(*session.store)) {
        // One row per shop. "authorised" is asked of the session for each shop rather than read
        // from the shop. The logged-in shop's sender column is left empty.
        session.output.Row(
            {{QStringLiteral("shop"), shop.name},
             {QStringLiteral("key"), shop.key},
             {QStringLiteral("market"), shop.market},
             {QStringLiteral("state"), ShopStateText(shop.state)},
             {QStringLiteral("authorised"), session.shop.Authorised(shop)},
             {QStringLiteral("sender"), shop.Own() ? QString() : settings.ShopSender(shop.key)}});
    }
    return kExitDone;
}

int RunShopUrl(CliSession& session) {
    Out(session.shop.ShopAuthorizationUrl());
    return kExitDone;
}

int RunShopAdd(CliSession& session, const QString& login, const QString& name, const QString& colour,
               const QString& code_file) {
    // ReadSecretFile is used here as for passwords, so "-" takes the first line of standard input
    // and a file that group or others may read or write is refused before AddShop runs.
    QString code;
    QString error;
    if (!ReadSecretFile(code_file, &code, &error)) {
        Err(error);
        return kExitFailed;
    }
    // The trimmed login becomes the key, and the marketplace is always kAlibabaMarketplaceId. A
    // shop added this way, including one added again, starts as kActive.
    const Shop shop{kAlibabaMarketplaceId, login.trimmed(), name.trimmed(), colour.trimmed(),
                    ShopState::kActive};
    if (!session.shop.AddShop(*session.store, shop, code, &error)) {
        Err(QStringLiteral("添加店铺失败：") + error);
        return kExitFailed;
    }
    // An empty name falls back to the key. For example, "shop add seller01 --code-file c" with no
    // --name prints seller01 in both the shop and key columns.
    session.output.Row({{QStringLiteral("shop"), shop.name.isEmpty() ? shop.key : shop.name},
                        {QStringLiteral("key"), shop.key},
                        {QStringLiteral("ok"), true}});
    return kExitDone;
}

int RunShopState(CliSession& session, const QString& action, const QString& name) {
    std::optional<Shop> shop = AddedShop(session, name, QStringLiteral("登录的店铺不能暂停或删除"));
    if (!shop) return kExitFailed;
    // Any action other than pause or remove sets kActive. main passes only pause, resume or remove
    // here, so resume is the case that lands in the last branch.
    shop->state = action == QLatin1String("pause")    ? ShopState::kPaused
                  : action == QLatin1String("remove") ? ShopState::kRemoved
                                                      : ShopState::kActive;
    // If the save fails, the store's LastError is reported and no row is written.
    if (!SaveShop(*session.store, *shop, session.clock.Now())) {
        Err(QStringLiteral("店铺没有存进订单库：") + session.store->LastError());
        return kExitFailed;
    }
    session.output.Row(
        {{QStringLiteral("shop"), shop->name}, {QStringLiteral("state"), ShopStateText(shop->state)}});
    return kExitDone;
}

int RunShopHistory(CliSession& session, const QString& shop, int months) {
    const HistoryRun run = session.shop.History(*session.store, shop, months, {});
    // Orders that could not be stored are listed first and one by one, so these lines can appear
    // even when the run as a whole succeeds.
    for (const QString& refused : run.unstorable) Err(QStringLiteral("没有保存：") + refused);
    if (!run.ok) {
        Err(run.failure);
        // A failed run that still stored orders is partial. For example, 40 stored before the
        // failure gives kExitPartial (1), while 0 stored gives kExitFailed (2).
        return run.stored > 0 ? kExitPartial : kExitFailed;
    }
    session.output.Row({{QStringLiteral("shop"), shop}, {QStringLiteral("stored"), run.stored}});
    return kExitDone;
}

int RunShopImport(CliSession& session, const QString& other_user, const QString& name) {
    const UserStoreImport taken = session.shop.ImportUserStore(*session.store, other_user, name);
    if (!taken.ok) {
        Err(QStringLiteral("导入失败：") + taken.error);
        return kExitFailed;
    }
    // With no --name, the other user's name labels the row. source, copied and kept come from the
    // copy; before and after are the counts compared by the import.
    session.output.Row({{QStringLiteral("shop"), name.isEmpty() ? other_user : name},
                        {QStringLiteral("source"), taken.copy.source_orders},
                        {QStringLiteral("copied"), taken.copy.copied_orders},
                        {QStringLiteral("kept"), taken.copy.kept_orders},
                        {QStringLiteral("before"), taken.before},
                        {QStringLiteral("after"), taken.after}});
    return kExitDone;
}

int RunShopSender(CliSession& session, const QString& name, const QString& profile) {
    const std::optional<Shop> shop = AddedShop(session, name, QStringLiteral("登录的店铺用打印时选的发件人"));
    if (!shop) return kExitFailed;
    // An empty profile skips the check and is saved as the shop's sender. Any other profile must
    // be one of the names SenderProfiles lists for this user.
    if (!profile.isEmpty() &&
        !SenderProfiles(session.run_dir, session.user.user_name).Names().contains(profile)) {
        Err(QStringLiteral("没有这个发件人：") + profile);
        return kExitFailed;
    }
    UserSettings settings(session.run_dir, session.user.user_name);
    // If SetShopSender fails, Save is skipped by short-circuit; either failure gives the same
    // message.
    if (!settings.SetShopSender(shop->key, profile) || !settings.Save()) {
        Err(QStringLiteral("店铺的发件人没能保存"));
        return kExitFailed;
    }
    session.output.Row({{QStringLiteral("shop"), shop->name}, {QStringLiteral("sender"), profile}});
    return kExitDone;
}

}  // namespace oa
