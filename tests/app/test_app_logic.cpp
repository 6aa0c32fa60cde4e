/*
 * Checks application logic that needs no window: main-window geometry for a window size, banner-ad
 * rotation, order-list column widths kept in the global settings INI, the fixed update-info file,
 * preparing a user's context from the accounts INI, and the access-token age rule. Tests that
 * touch files first create a QTemporaryDir, so every INI and user folder they write lives under a
 * fresh run root. QTEST_APPLESS_MAIN runs the slots without creating any application object.
 */
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "account/BannerRotation.h"
#include "common/TextCodec.h"
#include "config/GlobalSettings.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "gui/app/MainLayout.h"
#include "platform/UserContext.h"
#include "update/UpdateInfo.h"

using namespace oa;

namespace {

// Ads are numbered from 1, and each ad's picture and click link carry the same number, so a tag
// read from the rotation can be matched to both.
QList<BannerAd> Ads(int count) {
    QList<BannerAd> ads;
    for (int i = 1; i <= count; ++i)
        ads.append({QStringLiteral("http://ads/%1.png").arg(i), QStringLiteral("http://go/%1").arg(i)});
    return ads;
}

}  // namespace

class AppLogicTest : public QObject {
    Q_OBJECT
  private slots:
    void mainLayoutFollowsTheWindow() {
        // The expected sizes step inward from the 1000 px window: the group is 12 px narrower, the
        // tabs 12 narrower than the group, and the list 6 narrower than the tabs; the detail tabs
        // repeat the group width and the detail list the 6 px inset.
        const MainLayout layout = ComputeMainLayout(QSize(1000, 800), 200);
        QCOMPARE(layout.banner_left, 780);
        QCOMPARE(layout.order_group, QSize(988, 382));
        QCOMPARE(layout.order_tabs, QSize(976, 344));
        QCOMPARE(layout.order_list, QSize(970, 318));
        QCOMPARE(layout.detail_tabs_top, 447);
        QCOMPARE(layout.detail_tabs_width, 988);
        QCOMPARE(layout.detail_list_width, 982);
    }

    void bannerRotation_data() {
        QTest::addColumn<int>("ads");
        QTest::addColumn<QList<int>>("tags");  // the tag after Start and then after each tick
        QTest::newRow("three ads") << 3 << QList<int>{1, 2, 3, 1, 2};
        QTest::newRow("one ad") << 1 << QList<int>{1, 1, 1};
        // With seven ads the tags wrap after 5, so only the first five ads take part in the
        // rotation.
        QTest::newRow("seven ads, first five rotate") << 7 << QList<int>{1, 2, 3, 4, 5, 1, 2};
    }
    void bannerRotation() {
        QFETCH(int, ads);
        QFETCH(QList<int>, tags);
        BannerRotation rotation(Ads(ads));
        std::optional<BannerAd> shown = rotation.Start();
        for (qsizetype i = 0; i < tags.size(); ++i) {
            // The first pass checks what Start returned; each later pass advances with Tick.
            if (i > 0) shown = rotation.Tick();
            QCOMPARE(rotation.Tag(), tags[i]);
            QVERIFY(shown.has_value());
            QCOMPARE(shown->picture_url, QStringLiteral("http://ads/%1.png").arg(tags[i]));
            // The click link always belongs to the ad currently shown, not to the next one.
            QCOMPARE(rotation.ClickLink().value(), QStringLiteral("http://go/%1").arg(tags[i]));
        }
    }

    void noBannerAdsDoNothing() {
        // A rotation built with no ads returns empty optionals from Start, Tick and ClickLink
        // instead of failing.
        BannerRotation rotation;
        QVERIFY(!rotation.Start());
        QVERIFY(!rotation.Tick());
        QVERIFY(!rotation.ClickLink());
    }

    void columnWidths() {
        QTemporaryDir dir;
        const RunDirectory run_dir(dir.path());
        const QString ini = run_dir.GlobalSettingsIni();
        QVERIFY(WriteIni(ini, QStringLiteral("订单显示"), QStringLiteral("列0"), QStringLiteral("250")));
        QVERIFY(WriteIni(ini, QStringLiteral("订单显示"), QStringLiteral("列1"), QStringLiteral("0")));
        QVERIFY(WriteIni(ini, QStringLiteral("订单显示"), QStringLiteral("列2"), QStringLiteral("宽")));
        QVERIFY(WriteIni(ini, QStringLiteral("订单显示"), QStringLiteral("列3"), QStringLiteral("-40")));
        QVERIFY(WriteIni(ini, QStringLiteral("订单显示"), QStringLiteral("列4"), QStringLiteral(" 90 ")));
        // Each value is kept or turned into a width: "250" stays, "0" stays 0, text and negatives
        // become 0, " 90 " is trimmed to 90, and the unwritten 列5 also reads 0; the list always
        // has the requested count.
        QCOMPARE(ReadColumnWidths(run_dir, 6), (QList<int>{250, 0, 0, 0, 90, 0}));
        QVERIFY(SaveColumnWidths(run_dir, {11, 0, 33}));
        QCOMPARE(ReadColumnWidths(run_dir, 3), (QList<int>{11, 0, 33}));
        // A zero width is written out as "0" rather than left out of the section.
        QCOMPARE(ReadIni(ini, QStringLiteral("订单显示"), QStringLiteral("列1")), QStringLiteral("0"));
    }

    void updateInfoHasTheFixedContent() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("配置文件/软件升级.ini"));
        // The old section written here must not survive, which shows the update file is replaced
        // whole rather than merged.
        QVERIFY(WriteIni(path, QStringLiteral("旧"), QStringLiteral("旧"), QStringLiteral("x")));
        QVERIFY(WriteUpdateInfo(path, QStringLiteral("http://up.example/update/")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is GB18030 text with CRLF line ends and no line end after the last entry.
        QCOMPARE(
            DecodeGb18030(file.readAll()),
            QStringLiteral(
                "[软件版本]\r\n软件版本=1.00.00(1005)\r\n[软件名称]\r\n软件名称=vudarivevez\r\n"
                "[升级地址]\r\n升级地址=http://up.example/update/\r\n[软件进程]\r\n软件进程=Ordivo订单助理"));
        // The same file still reads back through the ordinary INI reader.
        QCOMPARE(ReadIni(path, QStringLiteral("软件版本"), QStringLiteral("软件版本")),
                 QStringLiteral("1.00.00(1005)"));
    }

    void userContextSetUp() {
        QTemporaryDir dir;
        const RunDirectory run(dir.path());
        QVERIFY(WriteIni(run.AccountsIni(), QStringLiteral("seller"), QStringLiteral("Accesstoken"),
                         QStringLiteral("tok")));
        QVERIFY(WriteIni(run.AccountsIni(), QStringLiteral("seller"), QStringLiteral("Accesstoken时间"),
                         QStringLiteral("2013年12月11日9时")));
        UserContext context;
        QString error;
        // The token and its time come from the user's section of the accounts INI, and the time
        // text is parsed into a QDateTime.
        QVERIFY(PrepareUserContext(run, QStringLiteral("seller"), &context, &error));
        QCOMPARE(context.user_name, QStringLiteral("seller"));
        QCOMPARE(context.access_token, QStringLiteral("tok"));
        QCOMPARE(context.access_token_time, QDateTime(QDate(2013, 12, 11), QTime(9, 0)));
        // The user folder sits under the run root at 用户/<name>/ and keeps its trailing slash.
        QCOMPARE(context.user_folder, dir.path() + QStringLiteral("/用户/seller/"));
        // The user folder holds orders and a remembered password: its owner's alone.
        QCOMPARE(QFileInfo(context.user_folder).permissions() & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A user never authorised here has no token and a time long past, so the token is renewed.
        QVERIFY(PrepareUserContext(run, QStringLiteral("newcomer"), &context, &error));
        QVERIFY(context.access_token.isEmpty());
        QVERIFY(
            AccessTokenNeedsRenewal(context.access_token_time, QDateTime(QDate(2013, 12, 11), QTime(9, 0))));
        // A user name holding a path step such as "../x" is refused with an error text instead of
        // naming a folder outside the run root.
        QVERIFY(!PrepareUserContext(run, QStringLiteral("../x"), &context, &error));
        QVERIFY(!error.isEmpty());
    }

    void tokenAge_data() {
        QTest::addColumn<int>("age_seconds");
        QTest::addColumn<bool>("renew");
        QTest::newRow("7h59m") << (7 * 3600 + 59 * 60) << false;
        // Exactly eight hours still counts as fresh; renewal starts only past eight hours.
        QTest::newRow("exactly 8h") << (8 * 3600) << false;
        QTest::newRow("8h01m") << (8 * 3600 + 60) << true;
    }
    void tokenAge() {
        QFETCH(int, age_seconds);
        QFETCH(bool, renew);
        const QDateTime now(QDate(2013, 12, 12), QTime(12, 0));
        // The token time is set `age_seconds` before now, so only the age decides the result.
        QCOMPARE(AccessTokenNeedsRenewal(now.addSecs(-age_seconds), now), renew);
    }
};

QTEST_APPLESS_MAIN(AppLogicTest)
#include "test_app_logic.moc"
