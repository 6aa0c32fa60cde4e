/*
 * Runs the store commands, which choose and fill where a user's orders live, and reads the secret
 * files that main and the shop commands use. RunStore dispatches on its words. "show" prints the
 * saved StoreChoice. "use" saves a new choice, but only after the named server profile answers
 * CheckSharedStore. "copy" opens both the shared and the local store and copies in one direction.
 * Server profiles are read from the run directory's ServerIni, and each name is checked against
 * ServerProfiles::Names before it is read. None of these commands opens a CliSession.
 */
#include "cli/CliStore.h"

#include <QFile>

#include "cli/CliCommands.h"
#include "store/SharedStoreSetup.h"
#include "store/StoreChoice.h"
#include "store/StoreCopy.h"

namespace oa {
namespace {

// On an unknown profile or a failed connection, it writes the reason and returns null, so the
// caller only tests for null.
std::unique_ptr<OrderStore> OpenProfile(const RunDirectory& run_dir, const QString& name) {
    const ServerProfiles profiles(run_dir.ServerIni());
    if (!profiles.Names().contains(name)) {
        Err(QStringLiteral("没有这个服务器设置：") + name);
        return nullptr;
    }
    QString error;
    std::unique_ptr<OrderStore> store = OrderStore::OpenShared(profiles.Read(name), &error);
    if (!store) Err(QStringLiteral("共享订单库连接失败：") + error);
    return store;
}

int Copy(const RunDirectory& run_dir, const QString& user, bool to_shared, const QString& profile) {
    std::unique_ptr<OrderStore> shared = OpenProfile(run_dir, profile);
    if (!shared) return kExitFailed;
    const QString path = run_dir.UserDatabase(user);
    QString error;
    // EnsureUserDatabase, given the template database, must succeed before the user's file is
    // opened. Either failure reports its error and stops the copy.
    if (!EnsureUserDatabase(run_dir.TemplateDatabase(), path, &error)) {
        Err(error);
        return kExitFailed;
    }
    std::unique_ptr<OrderStore> local = OrderStore::Open(path, &error);
    if (!local) {
        Err(error);
        return kExitFailed;
    }
    // to_shared picks the direction: the local file is the source for to-shared and the target for
    // to-local. Progress goes to standard error as "done/total", e.g. "120/500".
    const StoreCopyResult result =
        CopyStore(to_shared ? *local : *shared, to_shared ? *shared : *local,
                  [](qint64 done, qint64 total) { Err(QStringLiteral("%1/%2").arg(done).arg(total)); });
    // The counts are printed even when the copy fails, ahead of the error, so standard output
    // still shows how far the copy got.
    Out(QStringLiteral("orders\t%1\ncopied\t%2\nkept\t%3\nproducts\t%4\nsuppliers\t%5")
            .arg(result.source_orders)
            .arg(result.copied_orders)
            .arg(result.kept_orders)
            .arg(result.products)
            .arg(result.suppliers));
    if (!result.ok) {
        Err(result.error);
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace

bool ReadSecretFile(const QString& path, QString* secret, QString* error) {
    // "-": the first line of standard input, as from a password manager's pipe.
    if (path == QLatin1String("-")) {
        // Only one readLine is taken from standard input, so anything after the first line stays
        // unread.
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("无法读取标准输入");
            return false;
        }
        *secret = QString::fromUtf8(in.readLine()).trimmed();
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    // Any group or other read or write bit refuses the file. For example, mode 644 carries
    // ReadGroup and ReadOther and is refused, while 600 passes. The file is opened before this
    // check, so a missing file gets the "cannot read" error first.
    constexpr QFile::Permissions kOthers =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    if (file.permissions() & kOthers) {
        *error =
            QStringLiteral("密码文件别人也能读写，没有使用（请执行 chmod 600 ") + path + QLatin1Char(')');
        return false;
    }
    *secret = QString::fromUtf8(file.readAll()).trimmed();
    return true;
}

int RunStoreInit(const RunDirectory& run_dir, const QString& profile, const QString& admin_user,
                 const QString& admin_password) {
    const ServerProfiles profiles(run_dir.ServerIni());
    if (!profiles.Names().contains(profile)) {
        Err(QStringLiteral("没有这个服务器设置：") + profile);
        return kExitFailed;
    }
    QString error;
    if (!SetUpSharedStore(admin_user, admin_password, profiles.Read(profile), &error)) {
        Err(QStringLiteral("订单库没有建立：") + error);
        return kExitFailed;
    }
    // On success, standard output gets the database name from the profile's settings.
    Out(QStringLiteral("ready\t") + profiles.Read(profile).database);
    return kExitDone;
}

int RunStore(const RunDirectory& run_dir, const QString& user, const QStringList& words) {
    const QString action = words.value(0);
    // Each action must have exactly its own number of words. Anything else, including "show"
    // followed by an extra word, falls through to the one-line usage and kExitUsage.
    if (action == QLatin1String("show") && words.size() == 1) {
        const StoreChoice choice = ReadStoreChoice(run_dir, user);
        Out(choice.shared ? QStringLiteral("shared\t") + choice.profile_name
                          : QStringLiteral("local\t") + run_dir.UserDatabase(user));
        return kExitDone;
    }
    if (action == QLatin1String("use") && words.size() == 2) {
        // A default StoreChoice stands for the local file. Only a profile that is known and
        // reachable replaces it.
        StoreChoice choice;
        if (words[1] != QLatin1String("local")) {
            const ServerProfiles profiles(run_dir.ServerIni());
            if (!profiles.Names().contains(words[1])) {
                Err(QStringLiteral("没有这个服务器设置：") + words[1]);
                return kExitFailed;
            }
            QString message;
            const bool reachable = CheckSharedStore(profiles.Read(words[1]), &message);
            (reachable ? Out : Err)(message);
            if (!reachable) return kExitFailed;
            choice = {true, words[1]};
        }
        if (!WriteStoreChoice(run_dir, user, choice)) {
            Err(QStringLiteral("设置保存失败"));
            return kExitFailed;
        }
        return kExitDone;
    }
    if (action == QLatin1String("copy") && words.size() == 3 &&
        (words[1] == QLatin1String("to-shared") || words[1] == QLatin1String("to-local")))
        return Copy(run_dir, user, words[1] == QLatin1String("to-shared"), words[2]);
    Err(QStringLiteral("store show | store use local|PROFILE | store copy to-shared|to-local PROFILE"));
    return kExitUsage;
}

}  // namespace oa
