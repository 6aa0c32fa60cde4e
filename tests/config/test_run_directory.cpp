#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "config/IniFile.h"
#include "config/LastRun.h"
#include "config/RunDirectory.h"

using namespace oa;

class RunDirectoryTest : public QObject {
    Q_OBJECT
  private:
    // A share folder like the one laid beside the program.
    static void MakeShare(const QString& share) {
        QVERIFY(QDir().mkpath(share + QStringLiteral("/配置文件")));
        QVERIFY(QDir().mkpath(share + QStringLiteral("/快递模板")));
        QVERIFY(WriteIni(share + QStringLiteral("/快递模板/快递公司.ini"), QStringLiteral("圆通速递"),
                         QStringLiteral("id"), QStringLiteral("7")));
        QFile db(share + QStringLiteral("/配置文件/Database.db"));
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.write("template");
    }

  private slots:
    void catalogue() {
        const RunDirectory run(QStringLiteral("/srv/oa/"));
        QCOMPARE(run.Root(), QStringLiteral("/srv/oa"));
        QCOMPARE(run.AccountsIni(), QStringLiteral("/srv/oa/配置文件/配置文件.ini"));
        QCOMPARE(run.GlobalSettingsIni(), QStringLiteral("/srv/oa/配置文件/默认设置.ini"));
        QCOMPARE(run.UpdateIni(), QStringLiteral("/srv/oa/配置文件/软件升级.ini"));
        QCOMPARE(run.ServerIni(), QStringLiteral("/srv/oa/配置文件/服务器.ini"));
        QCOMPARE(run.WaybillNumberIni(), QStringLiteral("/srv/oa/配置文件/快递单.ini"));
        QCOMPARE(run.TemplateDatabase(), QStringLiteral("/srv/oa/配置文件/Database.db"));
        QCOMPARE(run.DeliveryNotePlainTemplate(), QStringLiteral("/srv/oa/配置文件/发货单 - 无图.grf"));
        QCOMPARE(run.DeliveryNotePictureTemplate(), QStringLiteral("/srv/oa/配置文件/发货单 - 有图.grf"));
        QCOMPARE(run.PickingListTemplate(), QStringLiteral("/srv/oa/配置文件/拿货单.grf"));
        QCOMPARE(run.WaybillBaseTemplate(), QStringLiteral("/srv/oa/配置文件/快递单模板.grf"));
        QCOMPARE(run.WaybillTemplate(QStringLiteral("圆通")), QStringLiteral("/srv/oa/快递模板/圆通.grf"));
        QCOMPARE(run.CarrierIni(), QStringLiteral("/srv/oa/快递模板/快递公司.ini"));
        QCOMPARE(run.WaybillTemplateIni(), QStringLiteral("/srv/oa/快递模板/快递模板.ini"));
        QCOMPARE(run.UserFolder(QStringLiteral("seller1")), QStringLiteral("/srv/oa/用户/seller1/"));
        QCOMPARE(run.UserDatabase(QStringLiteral("seller1")),
                 QStringLiteral("/srv/oa/用户/seller1/Database.db"));
        QCOMPARE(run.UserSettingsIni(QStringLiteral("seller1")),
                 QStringLiteral("/srv/oa/用户/seller1/默认设置.ini"));
        QCOMPARE(run.SenderIni(QStringLiteral("seller1")),
                 QStringLiteral("/srv/oa/用户/seller1/发件人信息.ini"));
        QCOMPARE(run.ShortNameIni(QStringLiteral("seller1")),
                 QStringLiteral("/srv/oa/用户/seller1/宝贝简称.ini"));
        QCOMPARE(run.ShipmentLog(), QStringLiteral("/srv/oa/Log.txt"));
        QCOMPARE(run.RefundLog(QStringLiteral("seller1")), QStringLiteral("/srv/oa/Log-seller1.txt"));
    }

    void namesThatWouldLeaveTheFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("slash") << QStringLiteral("../etc");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("control") << QStringLiteral("a\nb");
        QTest::newRow("blank edge") << QStringLiteral(" a");
    }
    void namesThatWouldLeaveTheFolder() {
        QFETCH(QString, name);
        const RunDirectory run(QStringLiteral("/srv/oa"));
        QVERIFY(!IsSafePathComponent(name));
        QVERIFY(run.UserFolder(name).isEmpty());
        QVERIFY(run.UserDatabase(name).isEmpty());
        QVERIFY(run.RefundLog(name).isEmpty());
        QVERIFY(run.WaybillTemplate(name).isEmpty());
    }

    void rootOptionSeedsAFreshFolderOnce() {
        QTemporaryDir temp;
        const QString exe = temp.filePath(QStringLiteral("bin"));
        MakeShare(exe);
        const QString root = temp.filePath(QStringLiteral("fresh"));
        QString error;
        RunDirectory run = ChooseRunDirectory({QStringLiteral("oa"), QStringLiteral("--root"), root}, exe,
                                              temp.filePath(QStringLiteral("data")), &error);
        QCOMPARE(run.Root(), root);
        QVERIFY(QFile::exists(run.TemplateDatabase()));
        QVERIFY(QDir(run.UsersDir()).exists());
        // A first start has no remembered users and no error.
        QVERIFY(IniSectionNames(run.AccountsIni()).isEmpty());
        QCOMPARE(IniSectionNames(run.CarrierIni()), QStringList{QStringLiteral("圆通速递")});
        // Seeding never overwrites what the user already has.
        QVERIFY(WriteIni(run.CarrierIni(), QStringLiteral("中通快递"), QStringLiteral("id"),
                         QStringLiteral("8")));
        QVERIFY(SeedRunDirectory(root, exe));
        QCOMPARE(IniSectionNames(run.CarrierIni()).size(), qsizetype(2));
    }

    // An upgrade brings newer shipped files: the seller's untouched copies follow them, an edited template
    // stays and is named once per newer version, an edited settings file stays unnamed. A folder laid by a
    // version that kept no record counts its differing files as edited.
    void anUpgradeKeepsWhatTheSellerChanged() {
        QTemporaryDir temp;
        const QString share = temp.filePath(QStringLiteral("share"));
        MakeShare(share);
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        const auto read = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString edited = QStringLiteral("快递模板/圆通速递.grf");
        const QString untouched = QStringLiteral("配置文件/拿货单.grf");
        write(share + QLatin1Char('/') + edited, "yto 1");
        write(share + QLatin1Char('/') + untouched, "picking 1");
        const QString root = temp.filePath(QStringLiteral("run"));
        QStringList newer;
        QVERIFY(SeedRunDirectory(root, share, &newer));
        QVERIFY(newer.isEmpty());
        write(root + QLatin1Char('/') + edited, "yto 1, the seller's");
        QVERIFY(WriteIni(RunDirectory(root).CarrierIni(), QStringLiteral("中通快递"), QStringLiteral("id"),
                         QStringLiteral("8")));

        write(share + QLatin1Char('/') + edited, "yto 2");
        write(share + QLatin1Char('/') + untouched, "picking 2");
        QVERIFY(WriteIni(share + QStringLiteral("/快递模板/快递公司.ini"), QStringLiteral("韵达快递"),
                         QStringLiteral("id"), QStringLiteral("9")));
        QVERIFY(SeedRunDirectory(root, share, &newer));
        QCOMPARE(newer, QStringList{edited});
        QCOMPARE(read(root + QLatin1Char('/') + edited), QByteArray("yto 1, the seller's"));
        QCOMPARE(read(root + QLatin1Char('/') + untouched), QByteArray("picking 2"));
        QCOMPARE(IniSectionNames(RunDirectory(root).CarrierIni()),
                 (QStringList{QStringLiteral("圆通速递"), QStringLiteral("中通快递")}));
        // Told once; the next newer version is told again.
        newer.clear();
        QVERIFY(SeedRunDirectory(root, share, &newer));
        QVERIFY(newer.isEmpty());
        write(share + QLatin1Char('/') + edited, "yto 3");
        QVERIFY(SeedRunDirectory(root, share));  // the command line's start tells nobody, and keeps it told
        QVERIFY(SeedRunDirectory(root, share, &newer));
        QCOMPARE(newer, QStringList{edited});
        QCOMPARE(read(root + QLatin1Char('/') + edited), QByteArray("yto 1, the seller's"));

        // No record: a differing template is kept and named, an equal one is simply recorded.
        QVERIFY(QFile::remove(root + QStringLiteral("/配置文件/随附文件.txt")));
        write(root + QLatin1Char('/') + untouched, "picking 1");
        newer.clear();
        QVERIFY(SeedRunDirectory(root, share, &newer));
        QCOMPARE(newer, (QStringList{untouched, edited}));
        QCOMPARE(read(root + QLatin1Char('/') + untouched), QByteArray("picking 1"));
    }

    // A start hashes only files changed since the last, and a change of the same size is never missed.
    void aSettledFileIsHashedOnceAndAChangeIsStillSeen() {
        QTemporaryDir temp;
        const QString share = temp.filePath(QStringLiteral("share"));
        MakeShare(share);
        const QString untouched = QStringLiteral("配置文件/拿货单.grf");
        const auto write = [&share, &untouched](const QByteArray& bytes) {
            QFile file(share + QLatin1Char('/') + untouched);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };
        write("picking 1");
        const QString root = temp.filePath(QStringLiteral("run"));
        QVERIFY(SeedRunDirectory(root, share));
        QTest::qWait(3200);  // a file changed in the last seconds is never taken from the cache
        QVERIFY(SeedRunDirectory(root, share));
        QFile cache(root + QStringLiteral("/配置文件/随附文件校验.txt"));
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QVERIFY(cache.readAll().contains(untouched.toUtf8()));
        write("picking 2");  // the same size, within the same second
        QVERIFY(SeedRunDirectory(root, share));
        QFile laid(root + QLatin1Char('/') + untouched);
        QVERIFY(laid.open(QIODevice::ReadOnly));
        QCOMPARE(laid.readAll(), QByteArray("picking 2"));
    }

    void defaultsToTheProgramFolderElseUserData() {
        QTemporaryDir temp;
        const QString exe = temp.filePath(QStringLiteral("bin"));
        MakeShare(exe);
        QString error;
        QCOMPARE(
            ChooseRunDirectory({QStringLiteral("oa")}, exe, temp.filePath(QStringLiteral("data")), &error)
                .Root(),
            exe);
        const QString bare = temp.filePath(QStringLiteral("bare"));
        QVERIFY(QDir().mkpath(bare));
        // A program folder without the shipped files is not a run directory; with nothing to seed from
        // the choice fails with a reason rather than giving an empty folder.
        const RunDirectory none =
            ChooseRunDirectory({QStringLiteral("oa")}, bare, temp.filePath(QStringLiteral("data")), &error);
        QVERIFY(none.Root().isEmpty());
        QVERIFY(!error.isEmpty());
        QVERIFY(ChooseRunDirectory({QStringLiteral("oa"), QStringLiteral("--root")}, exe, QString(), &error)
                    .Root()
                    .isEmpty());
    }

    // A run that ends cleanly leaves no mark; one that was killed leaves it, and the next start says so, with
    // the log's place and the store's state.
    void aKilledRunIsToldAtTheNextStart() {
        QTemporaryDir dir;
        const RunDirectory run(dir.path());
        QVERIFY(QDir().mkpath(run.ConfigDir()));
        {
            const LastRun first(run);
            QVERIFY(!first.EndedUnexpectedly());
            QVERIFY(QFile::exists(run.ConfigDir() + QStringLiteral("运行中")));
        }
        QVERIFY(!QFile::exists(run.ConfigDir() + QStringLiteral("运行中")));
        QVERIFY(!LastRun(run).EndedUnexpectedly());
        // Killed: the mark stays behind.
        QFile mark(run.ConfigDir() + QStringLiteral("运行中"));
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();
        const LastRun next(run);
        QVERIFY(next.EndedUnexpectedly());
        QVERIFY(next.Notice(true, {}).contains(next.LogPath()));
        QVERIFY(next.Notice(true, {}).contains(QStringLiteral("没有订单丢失")));
        QVERIFY(next.Notice(false, QStringLiteral("page 3 is corrupt")).contains(QStringLiteral("page 3")));
    }
};

QTEST_APPLESS_MAIN(RunDirectoryTest)
#include "test_run_directory.moc"
