#include "store/StoreChoice.h"

#include "config/GlobalSettings.h"

namespace oa {
StoreChoice ReadStoreChoice(const RunDirectory& run_dir, const QString& user) {
    return UserSettings(run_dir, user).Store();
}

bool WriteStoreChoice(const RunDirectory& run_dir, const QString& user, const StoreChoice& choice) {
    UserSettings own(run_dir, user);
    own.SetStore(choice);
    return own.Save();
}

std::unique_ptr<OrderStore> OpenUserStore(const RunDirectory& run_dir, const QString& user, QString* error) {
    const StoreChoice choice = ReadStoreChoice(run_dir, user);
    if (!choice.shared) {
        const QString path = run_dir.UserDatabase(user);
        if (!EnsureUserDatabase(run_dir.TemplateDatabase(), path, error)) return nullptr;
        const StationSettings station = StationSettings::Load(run_dir);
        return OrderStore::Open(path, error, {station.file_cache_mib, station.file_map_mib});
    }
    const ServerProfiles profiles(run_dir.ServerIni());
    if (!profiles.Names().contains(choice.profile_name)) {
        if (error) *error = QStringLiteral("找不到订单库的服务器设置：") + choice.profile_name;
        return nullptr;
    }
    QString failure;
    std::unique_ptr<OrderStore> store = OrderStore::OpenShared(profiles.Read(choice.profile_name), &failure);
    if (!store && error) *error = QStringLiteral("共享订单库连接失败：") + failure;
    return store;
}

bool CheckSharedStore(const ServerProfile& profile, QString* message) {
    if (profile.database.trimmed().isEmpty()) {
        *message = QStringLiteral("服务器设置没有数据库名");
        return false;
    }
    QString error;
    std::unique_ptr<OrderStore> store = OrderStore::OpenShared(profile, &error);
    if (!store) {
        *message = QStringLiteral("连接失败：") + error;
        return false;
    }
    RecordCursor count = store->Query(QStringLiteral("SELECT COUNT(*) AS n FROM 订单详表"));
    if (!count.Next()) {
        *message = QStringLiteral("订单库不能读取：") + store->LastError();
        return false;
    }
    *message = QStringLiteral("连接成功，订单库版本 %1，共 %2 单")
                   .arg(store->Version())
                   .arg(count.Integer(QStringLiteral("n")));
    return true;
}

}  // namespace oa
