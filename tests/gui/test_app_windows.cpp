/*
 * Qt Test suite for the order assistant's windows. Each test builds its windows against an
 * AppSession and finds their controls by object name through Named. It then clicks or sets those
 * controls and checks the widgets, the INI files under the run directory and the message boxes
 * recorded on the way. The anonymous Fixture gives every test a fresh temporary run directory
 * seeded from OA_RUN_DIR. It also wires the session's hooks so opened URLs and message boxes are
 * collected in lists and never reach the desktop. FakeNotifications answers notices on a private
 * D-Bus daemon, and main falls back to the offscreen platform when no display is set.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "common/TextCodec.h"
#include "config/DownloadSettings.h"
#include "config/GlobalSettings.h"
#include "config/IniFile.h"
#include "config/ShortNameFile.h"
#include "gui/account/AuthFlowWindow.h"
#include "gui/account/PasswordChangeWindow.h"
#include "gui/account/ServerProfileWindow.h"
#include "gui/app/AboutWindow.h"
#include "gui/app/DesktopNotices.h"
#include "gui/app/DetailPanel.h"
#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/packing/PackingStationWindow.h"
#include "gui/refdata/ProductShortNameWindow.h"
#include "gui/settings/SettingsWindow.h"
#include "gui/settings/StoreChoiceWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/DesktopIdentity.h"
#include "gui/shell/SingleInstance.h"
#include "gui/shell/Translations.h"
#include "gui/shell/WindowGeometryKeeper.h"
#include "refdata/ProductShortNames.h"
#include "store/OrderStore.h"
#include "store/StoreChoice.h"
#include "support/Controls.h"
#include "support/Modal.h"
#include "support/SignedOffer.h"
#include "support/StandIn.h"
#include "update/DesktopIntegration.h"
#include "update/UpdateInfo.h"

using namespace oa;

namespace {

// A run directory seeded from the one the build lays beside the program.
struct Fixture {
    // Removed with the Fixture, so no test sees files another one wrote; PictureUrl, the run
    // directory and the short-name database all live here.
    QTemporaryDir dir;
    // Passed by reference to every window a test builds. A test that changes endpoints, hooks or
    // flags after a window exists changes what that window does next, as vendorCommands relies on.
    AppSession session;
    // Filled by session.open_url in the order the windows ask, so tests compare whole lists or the
    // last entry.
    QList<QUrl> opened;
    // Every message box request, in order; tests clear it before an action when they check first()
    // or size().
    QList<MessageRequest> messages;

    // The seeding must come before run_dir is set, because RunDirectory and every path derived
    // from it point into the seeded copy.
    Fixture() {
        const QString built = qEnvironmentVariable("OA_RUN_DIR");
        // qFatal ends the whole test binary, not just this test, since no window can be built
        // without the seeded files.
        if (!SeedRunDirectory(dir.path(), built)) qFatal("cannot seed a run directory from OA_RUN_DIR");
        session.run_dir = RunDirectory(dir.path());
        // A loopback address on port 1, where the tests expect nothing to answer, so any window
        // that reaches for the update folder gets a failure rather than data.
        session.endpoints.update_folder = QStringLiteral("http://127.0.0.1:1/update/");
        // The update INI thus names this folder before any window reads it; loginWindowOnCreation
        // shows the login window writing the same file again over stray sections.
        WriteUpdateInfo(session.run_dir.UpdateIni(),
                        session.endpoints.update_folder);  // as the login window does
        // The user "seller" is the one whose database, settings and short-name mirror the other
        // tests look up by name.
        session.user.user_name = QStringLiteral("seller");
        session.user.user_folder = session.run_dir.UserFolder(QStringLiteral("seller"));
        // Both hooks capture this. A Fixture therefore must stay where it was built: a moved or
        // copied one would leave the session appending to the old lists.
        session.open_url = [this](const QUrl& url) { opened.append(url); };
        // Answering 0 to every request keeps modal boxes from ever blocking; shortNameWindow swaps
        // in an answerer that returns 1 to decline.
        session.message_boxes.SetAnswerer([this](const MessageRequest& request) {
            messages.append(request);
            return 0;
        });
    }

    // Writes a 20×10 picture of one solid colour, its format taken from the name's extension, and
    // returns it as a file URL. The banner test can then tell pictures apart by sampling any
    // pixel, here (1, 1).
    QString PictureUrl(const QString& name, Qt::GlobalColor color) {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        image.save(path);
        return QUrl::fromLocalFile(path).toString();
    }
};

}  // namespace

// The desktop's notification service (freedesktop.org's org.freedesktop.Notifications), on a private bus.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    // The last Notify call's texts, overwritten by each call; tests poll body and actions after
    // sending a notice.
    QString summary;
    QString body;
    QStringList actions;
  public slots:
    // Exported with ExportAllSlots, so a D-Bus Notify call on the object path lands here. The
    // arguments arrive in the interface's order: application name, replaced id, icon, summary,
    // body, actions, hints and timeout.
    uint Notify(const QString&, uint, const QString&, const QString& summary_text, const QString& body_text,
                const QStringList& action_list, const QVariantMap&, int) {
        summary = summary_text;
        body = body_text;
        actions = action_list;
        // 41 becomes the notice's id. noticesWithoutATray sends ActionInvoked with the same 41 so
        // DesktopNotices can match the click to the notice it showed.
        return 41;
    }
};

// QTest runs each private slot as one test, in the order declared. Files start fresh in each test,
// but application-wide state set by a test stays for the rest of the run, such as the translations
// installed in chineseButtonsAndWholeTitles and the icon set in windowsCarryTheProgramsIcon.
class AppWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // The users are written as zeta, alpha and a Chinese name, and the list must show them in
    // exactly that order. The window therefore keeps the accounts file's order rather than
    // sorting.
    void loginWindowOnCreation() {
        Fixture f;
        for (const QString& user :
             {QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("中文用户")})
            QVERIFY(WriteIni(f.session.run_dir.AccountsIni(), user, QStringLiteral("用户名"), user));
        // A stray section written first: after the window is built the file holds only the four
        // expected sections. Building the window therefore rewrites the update file whole rather
        // than merging into it.
        QVERIFY(WriteIni(f.session.run_dir.UpdateIni(), QStringLiteral("junk"), QStringLiteral("k"),
                         QStringLiteral("v")));
        LoginWindow login(f.session);
        QCOMPARE(login.windowTitle(), QStringLiteral("选择用户"));
        QCOMPARE(login.size(), QSize(400, 300));
        QVERIFY(login.windowFlags() & Qt::FramelessWindowHint);

        QFile update(f.session.run_dir.UpdateIni());
        QVERIFY(update.open(QIODevice::ReadOnly));
        // The file is stored as GB18030 with CRLF line ends, so it is decoded before the exact
        // comparison.
        QCOMPARE(
            DecodeGb18030(update.readAll()),
            QStringLiteral("[软件版本]\r\n软件版本=1.00.00(1005)\r\n[软件名称]\r\n软件名称=vudarivevez\r\n"
                           "[升级地址]\r\n升级地址=http://127.0.0.1:1/update/"
                           "\r\n[软件进程]\r\n软件进程=Ordivo订单助理"));

        auto* users = Named<QListWidget>(&login, QStringLiteral("列表框1"));
        QVERIFY(users);
        QStringList listed;
        for (int i = 0; i < users->count(); ++i) listed.append(users->item(i)->text());
        QCOMPARE(listed,
                 (QStringList{QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("中文用户")}));
    }

    // Checks the login controls by name, then the remember box, the user drop list and which
    // clicks open modal windows.
    void loginWindowControls() {
        Fixture f;
        LoginWindow login(f.session);
        // Shown so isVisible means something and simulated mouse clicks reach the widgets.
        login.show();
        for (const QString& name : {QStringLiteral("编辑框1"), QStringLiteral("密码编辑框")})
            QVERIFY(Named<QLineEdit>(&login, name));
        for (const QString& name :
             {QStringLiteral("图形按钮1"), QStringLiteral("图形按钮2"), QStringLiteral("图形按钮3"),
              QStringLiteral("图形按钮4"), QStringLiteral("网络设置按钮")})
            QVERIFY(Named<QToolButton>(&login, name));
        for (const QString& name :
             {QStringLiteral("图片框1"), QStringLiteral("透明标签2"), QStringLiteral("透明标签3"),
              QStringLiteral("透明标签4"), QStringLiteral("透明标签5")})
            QVERIFY(Named<QLabel>(&login, name));
        QCOMPARE(Named<QLabel>(&login, QStringLiteral("透明标签2"))->text(), QStringLiteral("注册新用户"));
        QCOMPARE(Named<QLabel>(&login, QStringLiteral("透明标签5"))->text(), QStringLiteral("   记住密码"));
        auto* remember = Named<QCheckBox>(&login, QStringLiteral("选择框1"));
        QCOMPARE(remember->text(), QStringLiteral("保存密码"));

        // The picture check mark and its label both toggle the remember box.
        QTest::mouseClick(Named<QLabel>(&login, QStringLiteral("透明标签5")), Qt::LeftButton);
        QVERIFY(remember->isChecked());
        QTest::mouseClick(Named<QLabel>(&login, QStringLiteral("图片框1")), Qt::LeftButton);
        QVERIFY(!remember->isChecked());

        // The arrow opens and closes the user list; picking a user fills the account name.
        auto* users = Named<QListWidget>(&login, QStringLiteral("列表框1"));
        // The list may start empty in this run directory, so a row is added to have something to
        // pick.
        users->addItem(QStringLiteral("picked"));
        QVERIFY(!users->isVisible());
        QTest::mouseClick(Named<QToolButton>(&login, QStringLiteral("图形按钮4")), Qt::LeftButton);
        QVERIFY(users->isVisible());
        // The click goes to the viewport at the row's centre, in the viewport's own coordinates,
        // which is where a user's click on the item would land.
        const QRect item = users->visualItemRect(users->item(0));
        QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, item.center());
        QCOMPARE(Named<QLineEdit>(&login, QStringLiteral("编辑框1"))->text(), QStringLiteral("picked"));
        QVERIFY(!users->isVisible());

        // "重新授权" needs a name and a password; "注册新用户" opens the registration window.
        // Notes the title of the modal window a click opens, and closes it.
        QString opened;
        // The OnNextModal guard hands the next modal window to this lambda. Closing it at once
        // lets the click that opened it finish, and the title tells which window that was.
        auto note_modal = [&opened](QWidget* modal) {
            opened = modal->windowTitle();
            modal->close();
        };
        {
            // Kept in its own scope so this guard is gone before the next one is set up.
            const OnNextModal<> note(note_modal);
            QTest::mouseClick(Named<QLabel>(&login, QStringLiteral("透明标签2")), Qt::LeftButton);
            QVERIFY(opened.startsWith(QStringLiteral("用户注册")));
        }
        // The account name still holds "picked" from above, so only the missing password keeps
        // "重新授权" from going on.
        Named<QLineEdit>(&login, QStringLiteral("密码编辑框"))->clear();
        opened.clear();
        const OnNextModal<> note(note_modal);
        QTest::mouseClick(Named<QLabel>(&login, QStringLiteral("透明标签4")), Qt::LeftButton);
        // Gives a queued modal window time to appear before the check that none did.
        QTest::qWait(300);
        QVERIFY(opened.isEmpty());
    }

    // Inspects the freshly built main window on an empty store: toolbar, assistant menu, order
    // lists, detail panel and status bar.
    void mainWindowControls() {
        Fixture f;
        MainWindow main(f.session);
        QCOMPARE(main.windowTitle(), QStringLiteral("Ordivo订单助理"));
        // Building the window opens the store at once, creating seller's database file on disk.
        QVERIFY(main.Store());
        QVERIFY(QFile::exists(f.session.run_dir.UserDatabase(QStringLiteral("seller"))));

        auto* tool_bar = Named<QToolBar>(&main, QStringLiteral("工具条1"));
        QVERIFY(tool_bar);
        QStringList tools;
        for (QAction* action : tool_bar->actions()) tools.append(action->text());
        QCOMPARE(
            tools,
            (QStringList{QStringLiteral("下载订单"), QStringLiteral("发件人信息"), QStringLiteral("模板管理"),
                         QStringLiteral("打快递单"), QStringLiteral("打发货单"), QStringLiteral("批量发货"),
                         QStringLiteral("批量好评"), QStringLiteral("销售统计"), QStringLiteral("我的助理"),
                         QStringLiteral("切换用户"), QStringLiteral("退出")}));
        // Index 6 is "批量好评", present in the toolbar but hidden.
        QVERIFY(!tool_bar->actions()[6]->isVisible());
        QCOMPARE(tool_bar->actions()[0]->toolTip(),
                 QStringLiteral("下载订单详情中的宝贝名称、单价、收货人联系方式等。"));
        QMenu* menu = main.AssistantMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("菜单"));
        // 19 entries, separators included, since QMenu::actions lists them too.
        QCOMPARE(menu->actions().size(), qsizetype(19));
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("店铺管理")));
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("服务器设置"))->isVisible());
        // The packing bench opens once and shows again.
        menu->findChild<QAction*>(QStringLiteral("扫描验货发货"))->trigger();
        // QPointer turns null if the bench is deleted. Comparing it after the second trigger shows
        // the same object is shown again rather than a new window being built.
        QPointer<PackingStationWindow> bench = main.PackingWindow();
        QVERIFY(bench && bench->isVisible());
        QCOMPARE(bench->windowTitle(), QStringLiteral("扫描验货发货"));
        bench->close();
        menu->findChild<QAction*>(QStringLiteral("扫描验货发货"))->trigger();
        QCOMPARE(main.PackingWindow(), bench.data());
        QVERIFY(bench->isVisible());
        bench->close();
        // Every entry shown has its window or action now.
        for (QAction* action : menu->actions())
            QVERIFY2(action->isSeparator() || !action->isVisible() || action->isEnabled(),
                     qPrintable(action->text()));
        // The report engine is built in: nothing to register, and the user is told so.
        menu->findChild<QAction*>(QStringLiteral("注册打印组件"))->trigger();
        // The answer arrives through the Fixture's answerer, so the text and title can be read
        // back.
        QCOMPARE(f.messages.last().text, QStringLiteral("报表组件已经注册，无需再次注册。"));
        QCOMPARE(f.messages.last().title, QStringLiteral("提示"));
        // The toolbar's "模板管理" and the menu's "导入模板" open their windows.
        for (QAction* action :
             {tool_bar->actions()[2], menu->findChild<QAction*>(QStringLiteral("导入模板"))}) {
            QString opened;
            const OnNextModal<> note([&opened](QWidget* modal) {
                opened = modal->windowTitle();
                modal->close();
            });
            action->trigger();
            QTRY_VERIFY(!opened.isEmpty());
            QCOMPARE(opened, action == tool_bar->actions()[2] ? QStringLiteral("设计模板")
                                                              : QStringLiteral("导入模板"));
        }

        auto* time_filter = Named<QComboBox>(&main, QStringLiteral("时间过滤组合框"));
        // Six time filters, with "最近三天内" chosen at start.
        QCOMPARE(time_filter->count(), 6);
        QCOMPARE(time_filter->currentText(), QStringLiteral("最近三天内"));
        QVERIFY(Named<QLineEdit>(&main, QStringLiteral("编辑框_查询")));
        QVERIFY(Named<QGroupBox>(&main, QStringLiteral("分组框1")));
        auto* tabs = Named<QTabWidget>(&main, QStringLiteral("高级选择夹1"));
        QCOMPARE(tabs->count(), 7);
        // The counts in the tab titles are filled when the window is built, so they read 0 on the
        // empty store.
        QCOMPARE(tabs->tabText(0), QStringLiteral("待发货(0)"));  // filled at once, from an empty store
        QCOMPARE(tabs->tabText(6), QStringLiteral("部分发货(0)"));
        for (int i = 1; i <= 7; ++i) {
            auto* list = Named<QTableView>(&main, QStringLiteral("超级列表框%1").arg(i));
            QVERIFY(list);
            // List 3 has 35 columns and the rest 33. Column 32 is "ID" in all seven, so the two
            // extra columns of list 3 sit after it, at 33 and 34.
            QCOMPARE(list->model()->columnCount(), i == 3 ? 35 : 33);
            QCOMPARE(list->model()->headerData(32, Qt::Horizontal).toString(), QStringLiteral("ID"));
            QVERIFY(list->isColumnHidden(11));  // designed width 0
        }
        QVERIFY(Named<QLabel>(&main, QStringLiteral("图片框1")));
        // 60000 ms, one minute.
        QCOMPARE(Named<QTimer>(&main, QStringLiteral("时钟1"))->interval(), 60000);

        auto* detail = Named<QTabWidget>(&main, QStringLiteral("选择夹"));
        QCOMPARE(detail->tabText(0), QStringLiteral("订单详细信息"));
        QCOMPARE(detail->tabText(1), QStringLiteral("物流详细信息"));
        for (const QString& name : {QStringLiteral("会员名编辑框"),     QStringLiteral("订单号编辑框"),
                                    QStringLiteral("买家电话编辑框"),   QStringLiteral("支付宝编辑框"),
                                    QStringLiteral("商品总价编辑框"),   QStringLiteral("买家手机编辑框"),
                                    QStringLiteral("成交时间编辑框"),   QStringLiteral("运费编辑框"),
                                    QStringLiteral("邮件编辑框"),       QStringLiteral("编辑框1"),
                                    QStringLiteral("编辑框2"),          QStringLiteral("运单号编辑框"),
                                    QStringLiteral("姓名编辑框"),       QStringLiteral("收件人电话编辑框"),
                                    QStringLiteral("收件人手机编辑框"), QStringLiteral("省编辑框"),
                                    QStringLiteral("市编辑框"),         QStringLiteral("县区编辑框"),
                                    QStringLiteral("街道编辑框"),       QStringLiteral("邮编编辑框"),
                                    QStringLiteral("单位编辑框"),       QStringLiteral("发票抬头编辑框"),
                                    QStringLiteral("自定义1编辑框"),    QStringLiteral("自定义2编辑框"),
                                    QStringLiteral("自定义3编辑框"),    QStringLiteral("买家留言编辑框"),
                                    QStringLiteral("卖家备注编辑框")})
            QVERIFY2(detail->findChild<QLineEdit*>(name), qPrintable(name));
        for (int i = 1; i <= 4; ++i) QVERIFY(Named<QRadioButton>(detail, QStringLiteral("单选框%1").arg(i)));
        // The three detail buttons start disabled on the empty store.
        for (const QString& name :
             {QStringLiteral("修改按钮"), QStringLiteral("重新下载按钮"), QStringLiteral("上传按钮")})
            QVERIFY(!Named<QPushButton>(detail, name)->isEnabled());
        QCOMPARE(Named<QPushButton>(detail, QStringLiteral("重新下载按钮"))->text(),
                 QStringLiteral("重新下载留言备注"));
        QVERIFY(Named<QGroupBox>(detail, QStringLiteral("收件人信息")));
        auto* lines = Named<QTableView>(detail, QStringLiteral("超级列表框明细"));
        QCOMPARE(lines->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("宝贝简称(双击输入)"));
        auto* carriers = Named<QComboBox>(detail, QStringLiteral("快递公司组合框"));
        QCOMPARE(carriers->count(), 5);  // the carriers the program ships
        QCOMPARE(carriers->itemText(0), QStringLiteral("圆通速递"));
        // -1: the carrier box starts with nothing chosen, though it holds five carriers.
        QCOMPARE(carriers->currentIndex(), -1);

        // The status bar's version text comes from the update INI the Fixture wrote, build 1005.
        QCOMPARE(Named<QStatusBar>(&main, QStringLiteral("状态条1"))->findChild<QLabel*>()->text(),
                 QStringLiteral("软件版本：1.00.00(1005)"));
    }

    // Checks the minimum size and where the main parts sit at 1000×800.
    void mainWindowSizes() {
        Fixture f;
        MainWindow main(f.session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.minimumSize(), QSize(900, 720));
        const QSize screen = main.screen()->size();
        // A screen smaller than 1000×800 would clamp the resize and fail the exact sizes below, so
        // the test skips there.
        if (screen.width() < 1000 || screen.height() < 800)
            QSKIP("the window may grow only to the screen's size; this needs a screen of 1000x800 or more");
        // Asking for 800×600 leaves the window at no less than its 900×720 minimum.
        main.resize(800, 600);
        QVERIFY(main.width() >= 900 && main.height() >= 720);
        main.resize(1000, 800);
        QCOMPARE(main.size(), QSize(1000, 800));
        auto* banner = Named<QLabel>(&main, QStringLiteral("图片框1"));
        // The banner keeps 20 px from the right edge: at width 1000 its left edge is 1000 − width
        // − 20.
        QCOMPARE(banner->mapTo(&main, QPoint(0, 0)).x(), 1000 - banner->width() - 20);
        // Each nested part is narrower than its parent by a fixed margin: 988 to 976 to 970
        // across, and 344 down to 318 for the tab bar.
        QCOMPARE(Named<QGroupBox>(&main, QStringLiteral("分组框1"))->size(), QSize(988, 382));
        QCOMPARE(Named<QTabWidget>(&main, QStringLiteral("高级选择夹1"))->size(), QSize(976, 344));
        for (int i = 1; i <= 7; ++i)
            QCOMPARE(Named<QTableView>(&main, QStringLiteral("超级列表框%1").arg(i))->size(),
                     QSize(970, 318));
        auto* detail = Named<QTabWidget>(&main, QStringLiteral("选择夹"));
        QCOMPARE(detail->mapTo(&main, QPoint(0, 0)).y(), 447);
        QCOMPARE(detail->width(), 988);
        QCOMPARE(Named<QTableView>(&main, QStringLiteral("超级列表框明细"))->width(), 982);
    }

    // Qt's own buttons speak Chinese, and the account windows show their whole titles.
    void chineseButtonsAndWholeTitles() {
        // The translations stay installed for the tests that follow.
        QVERIFY(InstallChineseTranslations(*QCoreApplication::instance()));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        Fixture f;
        PasswordChangeWindow change(f.session);
        AuthFlowWindow registration(f.session, AuthFlowWindow::Kind::kRegistration, QString());
        AuthFlowWindow recovery(f.session, AuthFlowWindow::Kind::kRecovery, QString());
        for (QDialog* window : std::initializer_list<QDialog*>{&change, &registration, &recovery}) {
            window->show();
            // Measured with the window's own font, the title must fit with more than 100 px to
            // spare.
            const int title = QFontMetrics(window->font()).horizontalAdvance(window->windowTitle());
            QVERIFY2(window->width() > title + 100, qPrintable(window->windowTitle()));
        }
    }

    // Without a server: recovery says so; the profile window starts from the defaults and says when it cannot
    // write.
    void withoutAServerTheWindowsSaySo() {
        // Recovery reports it cannot reach a server; the profile window shows defaults when its
        // file is unreadable and reports a failed save.
        Fixture f;
        AuthFlowWindow recovery(f.session, AuthFlowWindow::Kind::kRecovery, QString());
        auto* name = recovery.findChild<QLineEdit*>(QStringLiteral("编辑框用户名"));
        // Either object name is accepted for the user name box.
        if (!name) name = recovery.findChild<QLineEdit*>(QStringLiteral("用户名编辑框"));
        QVERIFY(name);
        name->setText(QStringLiteral("seller"));
        // Emitted by hand so the check runs without moving the keyboard focus; with no server
        // answering, the label starts with "无法连接服务器".
        emit name->editingFinished();
        QVERIFY(Named<QLabel>(&recovery, QStringLiteral("透明标签1"))
                    ->text()
                    .startsWith(QStringLiteral("无法连接服务器")));

        // Re-authorisation has the same availability label as registration.
        AuthFlowWindow reauthorisation(f.session, AuthFlowWindow::Kind::kReauthorisation,
                                       QStringLiteral("seller"));
        QVERIFY(reauthorisation.findChild<QLabel*>(QStringLiteral("透明标签1")));

        // A directory now sits where the server INI should be, so the profile window finds no
        // profiles to load and cannot write one.
        QVERIFY(QDir().mkpath(f.session.run_dir.ServerIni()));  // a folder where the file should be
        ServerProfileWindow profiles(f.session);
        QCOMPARE(Named<QLineEdit>(&profiles, QStringLiteral("IP编辑框"))->text(),
                 QStringLiteral("127.0.0.1"));
        QCOMPARE(Named<QLineEdit>(&profiles, QStringLiteral("编辑框_端口号"))->text(),
                 QStringLiteral("3306"));
        QCOMPARE(Named<QLineEdit>(&profiles, QStringLiteral("编辑框_用户名"))->text(),
                 QStringLiteral("root"));
        profiles.findChild<QComboBox*>(QStringLiteral("组合框1"))->setEditText(QStringLiteral("新服务器"));
        // Cleared so the last message is the one the save produced.
        f.messages.clear();
        QTest::mouseClick(Named<QPushButton>(&profiles, QStringLiteral("保存")), Qt::LeftButton);
        QVERIFY(!f.messages.isEmpty());
        QVERIFY2(f.messages.last().text.startsWith(QStringLiteral("服务器设置写入失败")),
                 qPrintable(f.messages.last().text));
    }

    // Loads list column widths from the global INI, falling back where stored values are unusable,
    // and writes all of them back when the window closes.
    void columnWidthsRestoredAndSaved() {
        Fixture f;
        const QString ini = f.session.run_dir.GlobalSettingsIni();
        // 列0 holds a usable 250. 列1's 0 and 列2's "abc" both give way to the default 170, so a zero
        // and a non-number are treated alike.
        QVERIFY(WriteIni(ini, QStringLiteral("订单显示"), QStringLiteral("列0"), QStringLiteral("250")));
        QVERIFY(WriteIni(ini, QStringLiteral("订单显示"), QStringLiteral("列1"), QStringLiteral("0")));
        QVERIFY(WriteIni(ini, QStringLiteral("订单显示"), QStringLiteral("列2"), QStringLiteral("abc")));
        {
            MainWindow main(f.session);
            for (int i = 1; i <= 4; ++i) {
                auto* list = Named<QTableView>(&main, QStringLiteral("超级列表框%1").arg(i));
                QCOMPARE(list->columnWidth(0), 250);
                QCOMPARE(list->columnWidth(1), 170);
                QCOMPARE(list->columnWidth(2), 170);
            }
            // Lists 5 to 7 show 360 for their first column whatever 列0 says.
            for (int i = 5; i <= 7; ++i)
                QCOMPARE(Named<QTableView>(&main, QStringLiteral("超级列表框%1").arg(i))->columnWidth(0),
                         360);
            // Only list 1 is changed, yet 列3 reads 99 afterwards, so the widths are saved from
            // list 1.
            Named<QTableView>(&main, QStringLiteral("超级列表框1"))->setColumnWidth(3, 99);
            // Closing, and leaving the scope that destroys the window, writes the widths before
            // the INI is read below.
            main.close();
        }
        QCOMPARE(ReadIni(ini, QStringLiteral("订单显示"), QStringLiteral("列0")), QStringLiteral("250"));
        QCOMPARE(ReadIni(ini, QStringLiteral("订单显示"), QStringLiteral("列3")), QStringLiteral("99"));
        // One key per column of a 33-column list, 列0 to 列32. The hidden column 11 and column 32
        // are saved as 0, and no 列33 is written.
        QCOMPARE(ReadIni(ini, QStringLiteral("订单显示"), QStringLiteral("列11")), QStringLiteral("0"));
        QCOMPARE(ReadIni(ini, QStringLiteral("订单显示"), QStringLiteral("列32")), QStringLiteral("0"));
        QVERIFY(ReadIni(ini, QStringLiteral("订单显示"), QStringLiteral("列33")).isEmpty());
    }

    // Two pictures, red then blue, each with its own link; the banner shows them in turn and a
    // click opens the link of the one shown.
    void bannerShowsRotatesAndOpensLinks() {
        Fixture f;
        f.session.banner_ads = {
            {f.PictureUrl(QStringLiteral("1.png"), Qt::red), QStringLiteral("http://go/1")},
            {f.PictureUrl(QStringLiteral("2.png"), Qt::blue), QStringLiteral("http://go/2")}};
        MainWindow main(f.session);
        main.show();
        auto* banner = Named<QLabel>(&main, QStringLiteral("图片框1"));
        // The pixel's colour names the picture shown, and an invalid QColor means no picture yet.
        auto shown_color = [banner] {
            return banner->pixmap().isNull() ? QColor() : QColor(banner->pixmap().toImage().pixel(1, 1));
        };
        // QTRY polls because the picture is shown only after the window has been up for a while.
        QTRY_COMPARE(shown_color(), QColor(Qt::red));
        QTest::mouseClick(banner, Qt::LeftButton);
        QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral("http://go/1"))});
        main.RotateBanner();
        QTRY_COMPARE(shown_color(), QColor(Qt::blue));
        // Tags count from 1. A second RotateBanner goes from 2 back to 1, so rotation wraps after
        // the last picture.
        QCOMPARE(main.Banner().Tag(), 2);
        main.RotateBanner();
        QCOMPARE(main.Banner().Tag(), 1);
        QTest::mouseClick(banner, Qt::LeftButton);
        QCOMPARE(f.opened.back(), QUrl(QStringLiteral("http://go/1")));
    }

    // "设置" on a fresh installation, a stored position it does not know, "取消" and "确定".
    void settingsWindow() {
        // A missing settings file, then an unknown stored position, "中"; "取消" writes nothing, and
        // "确定" saves every choice.
        Fixture f;
        // Removed first so the window sees only the one key written next.
        QFile::remove(f.session.run_dir.GlobalSettingsIni());
        QVERIFY(WriteIni(f.session.run_dir.GlobalSettingsIni(), QStringLiteral("自动款号"),
                         QStringLiteral("款号位置"), QStringLiteral("中")));
        {
            SettingsWindow window(f.session, {});
            QCOMPARE(window.windowTitle(), QStringLiteral("设置"));
            QVERIFY(!Named<QCheckBox>(&window, QStringLiteral("自动款号选择框"))->isChecked());
            QCOMPARE(Named<QComboBox>(&window, QStringLiteral("组合框1"))->currentText(), QString());
            // The unknown position "中" is not kept: the box shows "前".
            QCOMPARE(Named<QComboBox>(&window, QStringLiteral("组合框2"))->currentText(),
                     QStringLiteral("前"));
            QVERIFY(Named<QRadioButton>(&window, QStringLiteral("单选框1"))->isChecked());
            QCOMPARE(Named<QLineEdit>(&window, QStringLiteral("编辑框10"))->text(), QStringLiteral("100000"));
            // The automatic download is off until asked for.
            QVERIFY(!Named<QCheckBox>(&window, QStringLiteral("自动下载选择框"))->isChecked());
            // The minutes box stays disabled while the automatic download is off.
            QVERIFY(!Named<QSpinBox>(&window, QStringLiteral("自动下载分钟"))->isEnabled());
            Named<QCheckBox>(&window, QStringLiteral("自动款号选择框"))->setChecked(true);
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("取消按钮")), Qt::LeftButton);
        }
        // Checked then cancelled: the key was never written.
        QCOMPARE(ReadIni(f.session.run_dir.GlobalSettingsIni(), QStringLiteral("自动款号"),
                         QStringLiteral("自动款号")),
                 QString());
        SettingsWindow window(f.session, {});
        Named<QCheckBox>(&window, QStringLiteral("自动款号选择框"))->setChecked(true);
        Named<QComboBox>(&window, QStringLiteral("组合框1"))->setCurrentText(QStringLiteral("4"));
        Named<QComboBox>(&window, QStringLiteral("组合框2"))->setCurrentText(QStringLiteral("后"));
        Named<QRadioButton>(&window, QStringLiteral("单选框2"))->setChecked(true);
        Named<QCheckBox>(&window, QStringLiteral("自动下载选择框"))->setChecked(true);
        auto* minutes = Named<QSpinBox>(&window, QStringLiteral("自动下载分钟"));
        // Ticking automatic download enables the minutes box, which takes 5 to 120.
        QVERIFY(minutes->isEnabled());
        QCOMPARE(minutes->minimum(), 5);
        QCOMPARE(minutes->maximum(), 120);
        minutes->setValue(15);
        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("确定按钮")), Qt::LeftButton);
        QCOMPARE(f.messages.last().text, QStringLiteral("保存成功！"));
        // The minutes are saved in the download settings, apart from the global settings read
        // next.
        QCOMPARE(DownloadSettings::Load(f.session.run_dir).auto_minutes, 15);
        const GlobalSettings saved = GlobalSettings::Load(f.session.run_dir);
        // "单选框2" is saved as goods_line_per_product.
        QVERIFY(saved.auto_style_number && saved.goods_line_per_product && !saved.update_memo);
        // The digits and the position are stored apart; joined they read "4后".
        QCOMPARE(saved.style_bytes + saved.style_position, QStringLiteral("4后"));
    }

    // "订单库设置": a shared database is taken only once it answers; the local file always.
    void storeChoiceWindowChecksBeforeTaking() {
        // Saves a profile "仓库" pointing at loopback port 1, where nothing answers, so checking it
        // fails.
        Fixture f;
        ServerProfile nowhere;
        nowhere.name = QStringLiteral("仓库");
        nowhere.host = QStringLiteral("127.0.0.1");
        nowhere.port = QStringLiteral("1");
        nowhere.user = QStringLiteral("oa_app");
        nowhere.database = QStringLiteral("oa_orders");
        QCOMPARE(ServerProfiles(f.session.run_dir.ServerIni()).Save(&nowhere),
                 ServerProfiles::SaveResult::kSaved);
        {
            StoreChoiceWindow window(f.session);
            QCOMPARE(window.windowTitle(), QStringLiteral("订单库设置"));
            // A fresh user starts on the local file, with the server list disabled until shared is
            // chosen.
            QVERIFY(Named<QRadioButton>(&window, QStringLiteral("本机文件"))->isChecked());
            QVERIFY(!Named<QComboBox>(&window, QStringLiteral("服务器列表"))->isEnabled());
            Named<QRadioButton>(&window, QStringLiteral("共享数据库"))->setChecked(true);
            Named<QComboBox>(&window, QStringLiteral("服务器列表"))->setCurrentText(QStringLiteral("仓库"));
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("确定")), Qt::LeftButton);
            // A dialog not accepted reports Rejected, so this means "确定" left it open after the
            // failed check.
            QCOMPARE(window.result(), int(QDialog::Rejected));
            QVERIFY2(Named<QLabel>(&window, QStringLiteral("检查结果"))
                         ->text()
                         .startsWith(QStringLiteral("连接失败")),
                     qPrintable(Named<QLabel>(&window, QStringLiteral("检查结果"))->text()));
        }
        // The failed check stored nothing: seller's choice is still not shared.
        QVERIFY(!ReadStoreChoice(f.session.run_dir, QStringLiteral("seller")).shared);
        StoreChoiceWindow window(f.session);
        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("确定")), Qt::LeftButton);
        // The local file needs no check: accepted at once, with "SQLite" stored as the order
        // store's kind.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(ReadIni(f.session.run_dir.UserSettingsIni(QStringLiteral("seller")),
                         QStringLiteral("订单库"), QStringLiteral("类型")),
                 QStringLiteral("SQLite"));
    }

    // "宝贝简称管理": the last stored first, one character does not filter and two do, the editor stores on
    // Enter, an emptied editor blanks the cell and the mirror but not the table, the delete question.
    void shortNameWindow() {
        // Lists product names newest first, filters on two or more characters, stores an edit on
        // Enter, lets an emptied editor blank the cell and the mirror while the table keeps its
        // value, and asks before deleting.
        Fixture f;
        QString error;
        // A database of its own in the temporary directory, passed to the window instead of
        // seller's; three rows, each with the short name 'old'.
        auto store = OrderStore::Open(f.dir.filePath(QStringLiteral("Database.db")), &error);
        for (const QString& name :
             {QStringLiteral("韩版毛衣A1203"), QStringLiteral("韩版外套B2204"), QStringLiteral("纯棉T恤")})
            QVERIFY(store->Execute(
                QStringLiteral("INSERT INTO [宝贝档口对应表] (宝贝名称, 宝贝简称) VALUES (?, 'old')"),
                {name}));
        ProductShortNameWindow window(f.session, *store);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* list = Named<QTreeWidget>(&window, QStringLiteral("超级列表框1"));
        // 纯棉T恤 was inserted last and is listed first.
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("纯棉T恤"));
        auto* search = Named<QLineEdit>(&window, QStringLiteral("编辑框_查询"));
        // One character leaves all three rows; two characters filter to the two matches.
        search->setText(QStringLiteral("韩"));
        QCOMPARE(list->topLevelItemCount(), 3);
        search->setText(QStringLiteral("韩版"));
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("韩版毛衣A1203"));

        auto* editor = Named<QLineEdit>(&window, QStringLiteral("编辑框1"));
        // A point below the last row hits no item, so no editor opens.
        QVERIFY(!window.OpenEditor(QPoint(5, list->viewport()->height() - 2)));
        QVERIFY(window.OpenEditor(list->visualItemRect(list->topLevelItem(0)).center()));
        editor->setText(QStringLiteral("A1203"));
        // Enter stores the text and hides the editor.
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        QVERIFY(window.OpenEditor(list->visualItemRect(list->topLevelItem(1)).center()));
        editor->clear();
        list->setFocus();
        // Moving focus away from the emptied editor closes it. The cell and the mirror INI go
        // blank, but rows[1] below still holds 'old' in the table.
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(list->topLevelItem(1)->text(2), QString());
        const QString mirror = f.session.run_dir.ShortNameIni(QStringLiteral("seller"));
        QCOMPARE(ShortNameFile::Load(mirror).ShortName(QStringLiteral("韩版外套B2204")), QString());
        QList<ProductShortName> rows;
        // ListProducts also returns the newest first, so rows[2] is 韩版毛衣A1203 with the A1203
        // stored on Enter.
        QVERIFY(ListProducts(*store, &rows));
        QCOMPARE(rows[1].short_name, QStringLiteral("old"));
        QCOMPARE(rows[2].short_name, QStringLiteral("A1203"));

        list->setCurrentItem(list->topLevelItem(0));
        // Answering 1 declines, so the delete question is asked and nothing is removed.
        f.session.message_boxes.SetAnswerer([&f](const MessageRequest& request) {
            f.messages.append(request);
            return 1;  // No
        });
        window.DeleteSelected();
        QCOMPARE(f.messages.last().text, QStringLiteral("确定要删除这条宝贝？"));
        QCOMPARE(f.messages.last().title, QStringLiteral("删除信息"));
        // Still the two rows the "韩版" search showed.
        QCOMPARE(list->topLevelItemCount(), 2);  // the search hits as they were: nothing went
        window.reject();
        // Read after reject(): the mirror still holds the short name stored on Enter.
        QCOMPARE(ShortNameFile::Load(mirror).ShortName(QStringLiteral("韩版毛衣A1203")),
                 QStringLiteral("A1203"));
    }

    // The vendor commands of the menu: the update check says what it found, the launcher lands on the
    // desktop once, the links open, and the about window shows the version.
    void vendorCommands() {
        // The assistant menu's vendor commands: update check outcomes, the updater launch, the
        // desktop entry, the two links and the about window.
        QString version_text;
        QByteArray offer;
        // Serves the ".sig" path as the signed offer and every other path as the version text.
        // Both are captured by reference, so each case below changes what the folder answers.
        StandIn folder([&version_text, &offer](const QUrl& url, QTcpSocket* socket) {
            if (url.path().endsWith(QStringLiteral(".sig")))
                StandIn::Reply(socket, offer, "application/octet-stream");
            else
                StandIn::Reply(socket, version_text.toUtf8(), "text/plain");
        });
        // The vendor's offer is signed with this installation's key.
        const TestVendorKey vendor;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        Fixture f;
        // The vendor's public key goes into both trees. The check can read it from the program's
        // folder, yet only the tree laid out under versions counts as an installation the updater
        // may replace.
        for (const QString& install :
             {QStringLiteral("not-an-install/current"), QStringLiteral("install/versions/1005")}) {
            QVERIFY(QDir().mkpath(f.dir.filePath(install + QStringLiteral("/share/orderassistant"))));
            QFile key(f.dir.filePath(install + QStringLiteral("/share/orderassistant/update-key.pub")));
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write(vendor.PublicHex().toLatin1());
        }
        f.session.endpoints.update_folder = folder.Base() + QStringLiteral("/update/");
        WriteUpdateInfo(f.session.run_dir.UpdateIni(), f.session.endpoints.update_folder);
        f.session.desktop_folder = f.dir.filePath(QStringLiteral("Desktop"));
        f.session.program_dir = f.dir.filePath(QStringLiteral("not-an-install/current/bin"));
        QStringList started;
        QStringList arguments;
        // Records what would be started instead of starting it, and reports success.
        f.session.start_program = [&started, &arguments](const QString& program, const QStringList& given) {
            started.append(program);
            arguments = given;
            return true;
        };
        MainWindow main(f.session);
        QMenu* menu = main.AssistantMenu();
        auto trigger = [menu](const QString& name) { menu->findChild<QAction*>(name)->trigger(); };
        struct Case {
            QString remote;
            QByteArray offer;
            QString said;
        };
        const QString name = kSoftwareName;
        // Order matters: each accepted offer is remembered, so the case issued at now − 600 is
        // older than ones accepted earlier at now − 60 and now − 50. The version text's trailing
        // CRLF or LF is ignored, a lower remote build counts as up to date, and an offer naming
        // 1007 against text naming 1006 fails like a foreign signature.
        for (const Case& c :
             {Case{QStringLiteral("1.00.00(1005)\r\n"),
                   vendor.Offer(name, QStringLiteral("1005"), now - 60, now + 86400),
                   QStringLiteral("您的软件不需要更新。")},
              Case{QStringLiteral("1.00.00(1004)"),
                   vendor.Offer(name, QStringLiteral("1004"), now - 50, now + 86400),
                   QStringLiteral("您的软件不需要更新。")},
              Case{QString(), {}, QStringLiteral("读取版本号错误，请先检查网络，稍后可在软件中选择更新")},
              // An offer signed by anyone else, or naming another build than the version text.
              Case{QStringLiteral("1.00.00(1006)"),
                   TestVendorKey().Offer(name, QStringLiteral("1006"), now, now + 86400),
                   QStringLiteral("更新信息的签名不对，无法确认是否有新版本")},
              Case{QStringLiteral("1.00.00(1006)"),
                   vendor.Offer(name, QStringLiteral("1007"), now, now + 86400),
                   QStringLiteral("更新信息的签名不对，无法确认是否有新版本")},
              // The folder keeps serving an old offer: past its expiry, or older than one accepted before.
              Case{QStringLiteral("1.00.00(1005)"),
                   vendor.Offer(name, QStringLiteral("1005"), now - 40, now - 1),
                   QStringLiteral("更新信息已过期，无法确认是否有新版本")},
              Case{QStringLiteral("1.00.00(1005)"),
                   vendor.Offer(name, QStringLiteral("1005"), now - 600, now + 86400),
                   QStringLiteral("更新信息比本机上次收到的还旧，无法确认是否有新版本")},
              Case{QStringLiteral("1.00.00(1006)\n"),
                   vendor.Offer(name, QStringLiteral("1006"), now, now + 86400),
                   QStringLiteral("有新版本可以下载")}}) {
            version_text = c.remote;
            offer = c.offer;
            f.messages.clear();
            trigger(QStringLiteral("在线升级"));
            QVERIFY(!f.messages.isEmpty());
            // first() is the check's outcome; later messages can follow, as in the last case.
            QCOMPARE(f.messages.first().text, c.said);
        }
        // Agreed to, but this is no installation that updates in place: said, and nothing started.
        QVERIFY(f.messages.last().text.contains(QStringLiteral("不能在线升级")));
        QVERIFY(started.isEmpty());
        // A distribution package's program checks nothing: the package manager updates it.
        f.session.updated_by_package_manager = true;
        f.messages.clear();
        trigger(QStringLiteral("在线升级"));
        // Exactly one message: with a package manager no check is made at all.
        QCOMPARE(f.messages.size(), qsizetype(1));
        QVERIFY(f.messages.first().text.contains(QStringLiteral("软件包管理器")));
        f.session.updated_by_package_manager = false;
        // An installation laid out for updates, the program started through its `current` link: the
        // updater gets that root, and no key (it trusts only the installation's own).
        const QString root = f.dir.filePath(QStringLiteral("install"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/versions/1005/bin")));
        // A relative link, current → versions/1005, as an installation lays it out.
        QVERIFY(QFile::link(QStringLiteral("versions/1005"), root + QStringLiteral("/current")));
        f.session.program_dir =
            LaunchedProgramFolder(root + QStringLiteral("/current/bin/orderassistant"), QString());
        trigger(QStringLiteral("在线升级"));
        QCOMPARE(started, QStringList{root + QStringLiteral("/current/bin/orderassistant-updater")});
        // The value after "--root" is the installation root, not the versioned folder the link
        // resolves to.
        QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("--root")) + 1), root);
        QVERIFY(!arguments.join(QLatin1Char(' ')).contains(QStringLiteral("key")));

        trigger(QStringLiteral("创建桌面快捷方式"));
        // Run twice, yet one file is left on the desktop.
        trigger(QStringLiteral("创建桌面快捷方式"));
        QCOMPARE(QDir(f.session.desktop_folder).entryList(QDir::Files), QStringList{kDesktopEntryName});
        trigger(QStringLiteral("联系售后旺旺"));
        trigger(QStringLiteral("浏览官方网站"));
        // Two links opened: the first with the "aliim" scheme, the second the session's web site.
        QCOMPARE(f.opened.size(), 2);
        QCOMPARE(f.opened[0].scheme(), QStringLiteral("aliim"));
        QCOMPARE(f.opened[1].toString(), f.session.endpoints.web_site);
        AboutWindow about(f.session);
        QCOMPARE(about.size(), QSize(355, 285));
        QCOMPARE(Named<QLabel>(&about, QStringLiteral("版本标签"))->text(),
                 QStringLiteral("软件版本：  1.00.00(1005)"));
        QVERIFY(!Named<QLabel>(&about, QStringLiteral("图片框1"))->pixmap().isNull());
    }

    // The taskbar and the tray show the program's own icon, and its windows belong to its launcher.
    void windowsCarryTheProgramsIcon() {
        // Sets the program's icon and desktop file name, then checks that window sizes and
        // positions come back on the next open.
        Fixture f;
        SetDesktopIdentity(f.session.run_dir);
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("orderassistant"));
        // Resized, the window opens at that size the next time, on this station.
        {
            MainWindow main(f.session);
            QVERIFY(!main.windowIcon().isNull());
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            main.resize(1200, 900);
            // QTRY because the window system may apply the new size later.
            QTRY_COMPARE(main.size(), QSize(1200, 900));
        }
        // Destroying the first window stored its size, so this one opens at 1200×900.
        MainWindow again(f.session);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.size(), QSize(1200, 900));
        // The program's other windows the same, each under its own name; Qt's message boxes are left alone.
        WindowGeometryKeeper keeper(f.session.run_dir);
        qApp->installEventFilter(&keeper);
        // QVERIFY returns from the test on failure; the guard still removes the filter so later
        // tests are not watched by it.
        const auto remove = qScopeGuard([&keeper] { qApp->removeEventFilter(&keeper); });
        {
            AboutWindow about(f.session);
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            about.move(123, 77);
            QTRY_COMPARE(about.pos(), QPoint(123, 77));
            about.hide();
        }
        AboutWindow reopened(f.session);
        reopened.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reopened));
        QTRY_COMPARE(reopened.pos(), QPoint(123, 77));
        // Geometry is stored under the window's class name, and none under "QMessageBox".
        QVERIFY(!LoadWindowGeometry(f.session.run_dir, QStringLiteral("AboutWindow")).isEmpty());
        QVERIFY(LoadWindowGeometry(f.session.run_dir, QStringLiteral("QMessageBox")).isEmpty());
    }

    // One program per run directory: a second start finds the first, asks it to show itself and ends; once
    // the first has ended, a start is the first again.
    void oneProgramPerRunDirectory() {
        // Held in a unique_ptr so the first instance can be destroyed partway through.
        Fixture f;
        auto first = std::make_unique<SingleInstance>(f.session.run_dir);
        QVERIFY(first->First());
        QSignalSpy asked(first.get(), &SingleInstance::showRequested);
        {
            SingleInstance second(f.session.run_dir);
            QVERIFY(!second.First());
        }
        // The request to show itself arrives through the event loop, hence QTRY, and exactly once.
        QTRY_COMPARE(asked.size(), 1);
        first.reset();
        // Built after the first one is gone, this one finds no running program and counts as
        // first.
        SingleInstance again(f.session.run_dir);
        QVERIFY(again.First());
    }

    // Without a tray the new-order notice goes to the desktop's notification service; clicking it opens
    // the list.
    void noticesWithoutATray() {
        // Starts a private session bus so the test never touches the desktop's own notification
        // service; the first line it prints is its address.
        QProcess daemon;
        daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        QVERIFY(daemon.waitForStarted());
        QTRY_VERIFY(daemon.canReadLine());
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Kills and reaps the daemon on every exit, failed checks included.
        const auto stop = qScopeGuard([&daemon] {
            daemon.kill();
            daemon.waitForFinished();
        });
        {
            // A named connection, so it can be dropped by name below.
            QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("notices-test"));
            QVERIFY(bus.isConnected());
            FakeNotifications service;
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots));
            int opened = 0;
            // The second argument, nullptr, is the tray this test runs without. The first argument
            // counts how often the notice's action opens the list.
            DesktopNotices notices([&opened] { ++opened; }, nullptr, bus);
            QVERIFY(notices.Show(QStringLiteral("订单助理"), QStringLiteral("新订单 2 条")));
            QTRY_COMPARE(service.body, QStringLiteral("新订单 2 条"));
            QVERIFY(service.actions.contains(QStringLiteral("default")));
            QDBusMessage clicked = QDBusMessage::createSignal(
                QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
            // Id 41, as FakeNotifications::Notify returned, with the "default" action the notice
            // offered.
            clicked << uint(41) << QStringLiteral("default");
            // Clicked until the notice's id has come back to the notifier (the answer to Notify), however
            // slow the machine.
            QTRY_VERIFY_WITH_TIMEOUT(bus.send(clicked) && opened > 0, 10000);
        }
        // Done after the scope so the service object and connection handle are gone before the bus
        // is dropped.
        QDBusConnection::disconnectFromBus(QStringLiteral("notices-test"));
    }

    // Both helpers go through the answerer. OwnerMessageBox returns the answer, 0, under the title
    // "友情提醒", and IconMessageBox passes on its default button, 1.
    void messageBoxesAreAnswerable() {
        Fixture f;
        QCOMPARE(f.session.message_boxes.OwnerMessageBox(QStringLiteral("保存失败")), 0);
        f.session.message_boxes.IconMessageBox(QStringLiteral("确定删除？"), QStringLiteral("删除信息"),
                                               MessageButtons::kYesNo, MessageIcon::kQuestion, 1);
        QCOMPARE(f.messages.size(), qsizetype(2));
        QCOMPARE(f.messages[0].title, QStringLiteral("友情提醒"));
        QCOMPARE(f.messages[1].title, QStringLiteral("删除信息"));
        QCOMPARE(f.messages[1].default_button, 1);
    }
};

int main(int argc, char* argv[]) {
    // Must be set before QApplication is built, since the platform plugin is chosen then; with
    // neither variable set, windows are drawn offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AppWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_app_windows.moc"
