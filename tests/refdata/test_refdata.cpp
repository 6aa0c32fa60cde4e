// Short names and the product download, the global settings, the update check, the signed updater and the
// desktop launcher.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "common/TextCodec.h"
#include "config/GlobalSettings.h"
#include "config/IniFile.h"
#include "config/ShortNameFile.h"
#include "refdata/ProductShortNames.h"
#include "store/OrderStore.h"
#include "support/PlatformClient.h"
#include "support/PlatformSim.h"
#include "update/DesktopIntegration.h"
#include "update/UpdateCheck.h"
#include "update/UpdateInstaller.h"

using namespace oa;

namespace {

const QString kTitle = QStringLiteral("韩国秋冬新款Cherrykoko气质拼接 超修身大摆公主连衣裙3270");

QJsonObject Product(int i, const QString& style) {
    QJsonArray features;
    if (!style.isEmpty()) {
        features.append(
            QJsonObject{{QStringLiteral("fid"), 1398}, {QStringLiteral("value"), QStringLiteral("旧")}});
        features.append(QJsonObject{{QStringLiteral("fid"), 1398}, {QStringLiteral("value"), style}});
    }
    return {{QStringLiteral("subject"), QStringLiteral("新款连衣裙%1").arg(i)},
            {QStringLiteral("productFeatureList"), features}};
}

QString Run(const QString& program, const QStringList& arguments, int* exit_code = nullptr) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exit_code) *exit_code = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

// A program tree of one version: bin/orderassistant says its version.
bool MakeProgramTree(const QString& root, const QString& version) {
    if (!QDir().mkpath(root + QStringLiteral("/bin")) || !QDir().mkpath(root + QStringLiteral("/share")))
        return false;
    QFile program(root + QStringLiteral("/bin/orderassistant"));
    if (!program.open(QIODevice::WriteOnly)) return false;
    program.write(QStringLiteral("#!/bin/sh\necho \"%1\"\n").arg(version).toUtf8());
    program.close();
    return program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
}

}  // namespace

class RefDataTest : public QObject {
    Q_OBJECT

  private slots:
    // Search over two GBK bytes with "%" and "_" literal; re-derivation by the rule, uncut; the mirror.
    void shortNamesSearchRematchAndMirror() {
        QTemporaryDir dir;
        QString error;
        auto store = OrderStore::Open(dir.filePath(QStringLiteral("Database.db")), &error);
        QVERIFY2(store, qPrintable(error));
        for (const QString& name : {kTitle, QStringLiteral("100%纯棉_T恤"), QStringLiteral("1000纯棉T恤")})
            QVERIFY(
                store->Execute(QStringLiteral("INSERT INTO [宝贝档口对应表] (宝贝名称) VALUES (?)"), {name}));
        QList<ProductShortName> rows;
        QVERIFY(ListProducts(*store, &rows));
        QCOMPARE(rows.first().name, QStringLiteral("1000纯棉T恤"));  // the last stored first
        QVERIFY(!SearchFilters(QStringLiteral("韩")));
        QVERIFY(SearchFilters(QStringLiteral("韩国")));
        QVERIFY(!SearchFilters(QStringLiteral("ab")));
        QVERIFY(SearchProducts(*store, QStringLiteral("0%纯"), &rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].name, QStringLiteral("100%纯棉_T恤"));
        QVERIFY(SearchProducts(*store, QStringLiteral("棉_T"), &rows));
        QCOMPARE(rows.size(), 1);
        QVERIFY(SearchProducts(*store, QStringLiteral("纯棉"), &rows));
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].id < rows[1].id);

        struct Case {
            int bytes;
            QString position;
            QString expected;
        };
        for (const Case& c : {Case{4, QStringLiteral("后"), QStringLiteral("3270")},
                              Case{4, QStringLiteral("前"), QStringLiteral("韩国")},
                              Case{3, QStringLiteral("前"), QStringLiteral("韩")}}) {
            QVERIFY(ListProducts(*store, &rows));
            QVERIFY(RematchShortNames(*store, rows, c.bytes, c.position));
            QVERIFY(ListProducts(*store, &rows));
            QCOMPARE(rows.last().short_name, c.expected);
        }
        const QString mirror = dir.filePath(QStringLiteral("宝贝简称.ini"));
        QVERIFY(ShortNameFile::Write(mirror, QStringLiteral("别的宝贝"), QStringLiteral("X")));
        QVERIFY(WriteShortNameMirror(mirror, rows));
        const ShortNameFile file = ShortNameFile::Load(mirror);
        QCOMPARE(file.ShortName(kTitle), QStringLiteral("韩"));
        QCOMPARE(file.ShortName(QStringLiteral("别的宝贝")), QStringLiteral("X"));
        QVERIFY(DeleteProducts(*store, {rows[0].id, rows[1].id}));
        QVERIFY(ListProducts(*store, &rows));
        QCOMPARE(rows.size(), 1);
    }

    // 120 products come in 3 pages of 50 (the first page asked twice), 100 in 2; the last fid 1398 is the
    // style number and a product without one gets none; new-only keeps, replace replaces; a failed call says
    // so.
    void productDownload() {
        QJsonObject seed = PlatformSim::Seed();
        QJsonArray products;
        for (int i = 0; i < 120; ++i)
            products.append(Product(i, i == 0 ? QStringLiteral("K%1").arg(i) : QString()));
        seed[QStringLiteral("products")] = products;
        PlatformSim sim(seed);
        Client client(sim);
        QString error;
        auto store = OrderStore::Open(client.run_dir.UserDatabase(client.user.user_name), &error);
        QVERIFY(
            store->Execute(QStringLiteral("INSERT INTO [宝贝档口对应表] (宝贝名称, 宝贝简称) VALUES (?, ?)"),
                           {QStringLiteral("新款连衣裙5"), QStringLiteral("自己起的")}));
        OfferDownload download(client.market, *store);
        int last_done = 0;
        QCOMPARE(download.Run(false,
                              [&last_done](int done, int total) {
                                  last_done = done;
                                  QCOMPARE(total, 120);
                              }),
                 OfferDownload::Result::kDone);
        QCOMPARE(last_done, 120);
        const QJsonArray calls =
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/offer.getPublishOfferList"));
        QCOMPARE(calls.size(), 4);
        QVERIFY(!calls[0][QStringLiteral("params")].toObject().contains(QStringLiteral("page")));
        QCOMPARE(calls[3][QStringLiteral("params")][QStringLiteral("page")].toString(), QStringLiteral("3"));
        auto short_name = [&store](const QString& name) {
            RecordCursor cursor = store->Query(
                QStringLiteral("SELECT 宝贝简称 FROM [宝贝档口对应表] WHERE 宝贝名称=?"), {name});
            return cursor.Next() ? cursor.Text(QStringLiteral("宝贝简称")) : QStringLiteral("<none>");
        };
        QCOMPARE(short_name(QStringLiteral("新款连衣裙0")), QStringLiteral("K0"));
        QCOMPARE(short_name(QStringLiteral("新款连衣裙1")), QString());
        QCOMPARE(short_name(QStringLiteral("新款连衣裙5")), QStringLiteral("自己起的"));
        // Reading all products again puts each product's own style number in place of the stored name, and
        // a product without one never erases a name.
        QVERIFY(
            store->Execute(QStringLiteral("UPDATE [宝贝档口对应表] SET 宝贝简称='卖家改的' WHERE 宝贝名称=?"),
                           {QStringLiteral("新款连衣裙0")}));
        QCOMPARE(download.Run(true, {}), OfferDownload::Result::kDone);
        QCOMPARE(short_name(QStringLiteral("新款连衣裙5")), QStringLiteral("自己起的"));
        QCOMPARE(short_name(QStringLiteral("新款连衣裙0")), QStringLiteral("K0"));

        while (products.size() > 100) products.removeLast();
        seed[QStringLiteral("products")] = products;
        PlatformSim hundred(seed);
        Client other(hundred);
        OfferDownload again(other.market, *store);
        QCOMPARE(again.Run(false, {}), OfferDownload::Result::kDone);
        QCOMPARE(
            hundred.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/offer.getPublishOfferList"))
                .size(),
            3);
        hundred.Fault(QStringLiteral("drop"));
        QCOMPARE(again.Run(false, {}), OfferDownload::Result::kFailed);
        QVERIFY(!again.Error().isEmpty());
        // A total of 5·10¹² over three products: the pages end at the first empty one.
        while (products.size() > 3) products.removeLast();
        seed[QStringLiteral("products")] = products;
        seed[QStringLiteral("products_total")] = 5000000000000.0;
        PlatformSim lying(seed);
        Client told(lying);
        QCOMPARE(OfferDownload(told.market, *store).Run(false, {}), OfferDownload::Result::kDone);
        QCOMPARE(
            lying.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/offer.getPublishOfferList"))
                .size(),
            3);
        seed.remove(QStringLiteral("products_total"));
        seed[QStringLiteral("products")] = QJsonArray();
        PlatformSim none(seed);
        Client empty(none);
        QCOMPARE(OfferDownload(empty.market, *store).Run(false, {}), OfferDownload::Result::kNoProducts);
    }

    // A fresh installation's settings written back: every key with its default, 简称换行 "0", 位数 empty; a
    // stored 简称换行 of "2" reads as the same line.
    void globalSettings() {
        QTemporaryDir dir;
        const RunDirectory run_dir(dir.path());
        GlobalSettings settings = GlobalSettings::Load(run_dir);
        QVERIFY(!settings.auto_style_number && !settings.goods_line_per_product && !settings.update_memo);
        QCOMPARE(settings.member_levels, GlobalSettings::DefaultLevels());
        settings.style_position = QStringLiteral("前");
        QVERIFY(settings.Save(run_dir));
        QFile file(run_dir.GlobalSettingsIni());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = DecodeGb18030(file.readAll());
        for (const QString& line :
             {QStringLiteral("自动款号=0"), QStringLiteral("简称换行=0"), QStringLiteral("位数=\r\n"),
              QStringLiteral("十级=100000"), QStringLiteral("时间=")})
            QVERIFY2(text.contains(line), qPrintable(text));
        QVERIFY(text.indexOf(QStringLiteral("修改备注=")) < text.indexOf(QStringLiteral("简称换行=")));
        QVERIFY(WriteIni(run_dir.GlobalSettingsIni(), QStringLiteral("打印设置"), QStringLiteral("简称换行"),
                         QStringLiteral("2")));
        QVERIFY(!GlobalSettings::Load(run_dir).goods_line_per_product);
    }

    // Started through ROOT/current/bin, the program knows itself there, not in the version the link names:
    // the update installs beside it and the launcher keeps starting whatever `current` names.
    void theProgramFolderFollowsCurrent() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("versions/1005/bin"))));
        QFile program(dir.filePath(QStringLiteral("versions/1005/bin/orderassistant")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        QVERIFY(QFile::link(QStringLiteral("versions/1005"), dir.filePath(QStringLiteral("current"))));
        const QString started = dir.filePath(QStringLiteral("current/bin/orderassistant"));
        QCOMPARE(LaunchedProgramFolder(started, QStringLiteral("/fallback")),
                 QDir::cleanPath(dir.filePath(QStringLiteral("current/bin"))));
        QVERIFY(DesktopEntryText(LaunchedProgramFolder(started, {}) + QStringLiteral("/orderassistant"), {})
                    .contains(QStringLiteral("/current/bin/orderassistant")));
        QCOMPARE(LaunchedProgramFolder(QStringLiteral("no-such-program-here"), QStringLiteral("/fallback")),
                 QStringLiteral("/fallback"));
        // Started as ./orderassistant inside current/bin (the shell's $PWD keeps the link), and through a
        // link on the PATH to current/bin/orderassistant.
        QVERIFY(QFile::setPermissions(program.fileName(), QFile::ReadOwner | QFile::ExeOwner));
        const QString working = QDir::currentPath();
        const QByteArray pwd = qgetenv("PWD");
        QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("current/bin"))));
        qputenv("PWD", QFile::encodeName(dir.filePath(QStringLiteral("current/bin"))));
        QCOMPARE(LaunchedProgramFolder(QStringLiteral("./orderassistant"), {}),
                 QDir::cleanPath(dir.filePath(QStringLiteral("current/bin"))));
        QDir::setCurrent(working);
        qputenv("PWD", pwd);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("path"))));
        QVERIFY(QFile::link(started, dir.filePath(QStringLiteral("path/orderassistant"))));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("path"))) + ':' + path);
        QCOMPARE(LaunchedProgramFolder(QStringLiteral("orderassistant"), {}),
                 QDir::cleanPath(dir.filePath(QStringLiteral("current/bin"))));
        qputenv("PATH", path);
    }

    void updateVersions() {
        struct Case {
            QString remote;
            UpdateVerdict verdict;
        };
        const QString local = QStringLiteral("1.00.00(1005)");
        for (const Case& c : {Case{QStringLiteral("1.00.00(1006)"), UpdateVerdict::kNewer},
                              Case{QStringLiteral("1.00.00(1005)"), UpdateVerdict::kUpToDate},
                              Case{QStringLiteral("1.00.00(1004)"), UpdateVerdict::kUpToDate},
                              Case{QStringLiteral("1.00.00(1006)\r\n"), UpdateVerdict::kNewer},
                              Case{QString(), UpdateVerdict::kVersionError},
                              Case{QStringLiteral("<html>error</html>"), UpdateVerdict::kVersionError}})
            QCOMPARE(CompareVersions(local, c.remote), c.verdict);
        QCOMPARE(CompareVersions(QStringLiteral("1.00.00(9999)"), QStringLiteral("1.00.00(10000)")),
                 UpdateVerdict::kNewer);
        QCOMPARE(BuildNumber(QStringLiteral(" 1.00.00(1006)\n")), QStringLiteral("1006"));
    }

    // The updater end to end against the simulator's update folder. A package is installed only when the
    // installation's own key signed a manifest naming this very package (checksum), the build offered and a
    // build newer than the running one; a package holding links out of itself or set-id files is refused;
    // each refusal says why and leaves the old version running. A key written into the user's settings counts
    // for nothing.
    void signedUpdater() {
        QTemporaryDir dir;
        const QString signer = qEnvironmentVariable("OA_UPDATE_SIGNER");
        const QString updater = qEnvironmentVariable("OA_UPDATER");
        const QString folder = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(Run(signer, {QStringLiteral("keygen"), dir.filePath(QStringLiteral("vendor.pub")),
                             dir.filePath(QStringLiteral("vendor.key"))})
                    .isEmpty());
        QVERIFY(Run(signer, {QStringLiteral("keygen"), dir.filePath(QStringLiteral("other.pub")),
                             dir.filePath(QStringLiteral("other.key"))})
                    .isEmpty());
        // The secret key is its owner's alone.
        const QFile::Permissions secret = QFile::permissions(dir.filePath(QStringLiteral("vendor.key")));
        QVERIFY(secret & QFile::ReadOwner);
        QVERIFY(!(secret & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));

        // Packages: a good program tree (with a world-writable file), and trees holding hostile entries.
        auto pack = [&](const QString& tree, std::function<void(const QString&)> extra) {
            const QString path = dir.filePath(tree);
            MakeProgramTree(path, QStringLiteral("1.00.00(1006)"));
            if (extra) extra(path);
            const QString archive = dir.filePath(tree + QStringLiteral(".tar.gz"));
            int code = 0;
            Run(QStringLiteral("tar"),
                {QStringLiteral("-czf"), archive, QStringLiteral("-C"), path, QStringLiteral(".")}, &code);
            QFile file(archive);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        };
        const QByteArray package = pack(QStringLiteral("tree"), [](const QString& path) {
            QFile open_file(path + QStringLiteral("/share/notes.txt"));
            open_file.open(QIODevice::WriteOnly);
            open_file.setPermissions(QFileDevice::Permissions(0x6666));
        });
        const QByteArray absolute_link = pack(QStringLiteral("abs"), [](const QString& path) {
            QFile::link(QStringLiteral("/bin/sh"), path + QStringLiteral("/bin/helper"));
        });
        const QByteArray leaving_link = pack(QStringLiteral("leave"), [](const QString& path) {
            QFile::link(QStringLiteral("../../../../etc/passwd"), path + QStringLiteral("/share/passwd"));
        });
        const QByteArray set_id = pack(QStringLiteral("setid"), [](const QString& path) {
            ::chmod(QFile::encodeName(path + QStringLiteral("/bin/orderassistant")).constData(), 04755);
        });
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("tree/share/notes.txt"))).permissions() &
                     QFileDevice::WriteOther,
                 QFileDevice::WriteOther);

        // Each offer: the version text names `build`, whose package is in the folder, signed (with `key`) as
        // the package of `signed_build`.
        auto offer = [&](const QByteArray& bytes, int build, const QString& key, int signed_build) {
            const QString name = folder + QStringLiteral("/shop-%1.tar.gz").arg(build);
            QFile::remove(name + QStringLiteral(".sig"));
            QFile file(name);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            file.close();
            if (!key.isEmpty())
                Run(signer, {QStringLiteral("sign"), dir.filePath(key), name, QStringLiteral("shop"),
                             QString::number(signed_build)});
            QFile version(folder + QStringLiteral("/shop.txt"));
            version.open(QIODevice::WriteOnly);
            version.write(QStringLiteral("1.00.00(%1)\r\n").arg(build).toUtf8());
        };

        const QString root = dir.filePath(QStringLiteral("install"));
        QVERIFY(MakeProgramTree(root + QStringLiteral("/versions/1005"), QStringLiteral("1.00.00(1005)")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/versions/1005/share/orderassistant")));
        QVERIFY(QFile::copy(dir.filePath(QStringLiteral("vendor.pub")),
                            root + QStringLiteral("/versions/1005/share/orderassistant/update-key.pub")));
        QVERIFY(QFile::link(QStringLiteral("versions/1005"), root + QStringLiteral("/current")));
        const QString program = root + QStringLiteral("/current/bin/orderassistant");
        PlatformSim sim(PlatformSim::Seed(), {QStringLiteral("--update-dir"), folder});
        // The root as a relative path, as a seller may type it.
        auto update = [&](int* exit_code) {
            QProcess process;
            process.setWorkingDirectory(dir.path());
            process.start(updater, {QStringLiteral("--folder"), sim.Base() + QStringLiteral("/update/"),
                                    QStringLiteral("--name"), QStringLiteral("shop"),
                                    QStringLiteral("--root"), QStringLiteral("install")});
            process.waitForFinished(60000);
            *exit_code = process.exitCode();
            return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
                .trimmed();
        };
        struct Refusal {
            std::function<void()> prepare;
            QString reason;
        };
        const QString vendor = QStringLiteral("vendor.key");
        QList<Refusal> refusals = {
            // The signature is made over the good bytes, then the package is changed.
            {[&] {
                 offer(package, 1007, vendor, 1007);
                 QFile file(folder + QStringLiteral("/shop-1007.tar.gz"));
                 file.open(QIODevice::ReadWrite);
                 file.seek(package.size() / 2);
                 file.write("X");
             },
             QStringLiteral("签名不对")},
            {[&] { offer(package, 1008, QStringLiteral("other.key"), 1008); }, QStringLiteral("签名不对")},
            {[&] {
                 offer(package, 1009, vendor, 1009);
                 QFile::resize(folder + QStringLiteral("/shop-1009.tar.gz"), package.size() - 100);
             },
             QStringLiteral("签名不对")},
            {[&] { offer(package, 1010, QString(), 0); }, QStringLiteral("没有签名")},
            // A signature far larger than a signed manifest is not read past its limit.
            {[&] {
                 offer(package, 1014, vendor, 1014);
                 QFile sig(folder + QStringLiteral("/shop-1014.tar.gz.sig"));
                 sig.open(QIODevice::Append);
                 sig.write(QByteArray(300 * 1024, '\n'));
             },
             QStringLiteral("没有签名")},
            // An old signed package offered as a newer build; a build no newer than the running one.
            {[&] { offer(package, 1011, vendor, 1003); }, QStringLiteral("不是提供的")},
            {[&] { offer(package, 1004, vendor, 1004); }, QStringLiteral("不比正在运行")},
            {[&] { offer(absolute_link, 1012, vendor, 1012); }, QStringLiteral("链接指向包外")},
            {[&] { offer(leaving_link, 1013, vendor, 1013); }, QStringLiteral("链接指向包外")},
        };
        // Only root's tar keeps a set-id bit; anyone else's drops it while unpacking.
        if (::geteuid() == 0)
            refusals.append({[&] { offer(set_id, 1014, vendor, 1014); }, QStringLiteral("set-id")});
        int code = 0;
        for (const Refusal& refusal : refusals) {
            refusal.prepare();
            const QString said = update(&code);
            QCOMPARE(code, 1);
            QVERIFY2(said.contains(refusal.reason), qPrintable(said));
            QCOMPARE(Run(program, {}), QStringLiteral("1.00.00(1005)"));
        }
        // Only the installation's key counts: the updater takes no key from its caller or the settings.
        offer(package, 1015, QStringLiteral("other.key"), 1015);
        QVERIFY(update(&code).contains(QStringLiteral("签名不对")));

        offer(package, 1016, vendor, 1016);
        const QString said = update(&code);
        QVERIFY2(code == 0, qPrintable(said));
        QCOMPARE(Run(program, {}), QStringLiteral("1.00.00(1006)"));
        QCOMPARE(QFileInfo(root + QStringLiteral("/current")).symLinkTarget(),
                 QFileInfo(root + QStringLiteral("/versions/1016")).absoluteFilePath());
        QVERIFY(QFileInfo(root + QStringLiteral("/versions/1005/bin/orderassistant")).exists());
        // Modes are the package's, normalised: nothing world-writable.
        struct stat info {};
        QCOMPARE(
            ::stat(QFile::encodeName(root + QStringLiteral("/versions/1016/share/notes.txt")).constData(),
                   &info),
            0);
        QCOMPARE(info.st_mode & 07777, 0644u);
        // A folder that is no such installation is refused before anything is fetched.
        QVERIFY(!UpdateInstaller(dir.filePath(QStringLiteral("tree"))).Unsuitable().isEmpty());

        // The running version's folder removed under it: its build is still known from the link.
        QVERIFY(QDir(root + QStringLiteral("/versions/1016")).removeRecursively());
        QVERIFY(QFile::remove(root + QStringLiteral("/current")));
        QVERIFY(QFile::link(QStringLiteral("versions/1016"), root + QStringLiteral("/current")));
        QCOMPARE(UpdateInstaller(root).RunningBuild(), QStringLiteral("1016"));
    }

    void desktopShortcutReplacesTheOldOne() {
        QTemporaryDir dir;
        QString why;
        const QString program = QStringLiteral("/opt/Ordivo $HOME/bin/orderassistant");
        QVERIFY2(CreateDesktopShortcut(dir.path(), program, QStringLiteral("/opt/icon.png"), &why),
                 qPrintable(why));
        QVERIFY(CreateDesktopShortcut(dir.path(), program, QStringLiteral("/opt/icon.png"), &why));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{kDesktopEntryName});
        QFile file(QDir(dir.path()).filePath(kDesktopEntryName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("Exec=\"/opt/Ordivo \\\\$HOME/bin/orderassistant\"\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Name=Ordivo订单助理\n")));
        QVERIFY(file.permissions() & QFileDevice::ExeOwner);
        QVERIFY(SupportChatLink(QStringLiteral("客服"))
                    .toString()
                    .startsWith(QStringLiteral("aliim:sendmsg?uid=cntaobao&touid=cntaobao")));
    }
};

QTEST_GUILESS_MAIN(RefDataTest)
#include "test_refdata.moc"
