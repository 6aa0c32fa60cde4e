// The account service end to end: a real MariaDB account server, the simulated platform and the real
// embedded browser, driven through the windows by their control names.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "account/AccountServer.h"
#include "account/AccountService.h"
#include "account/PasswordHash.h"
#include "common/DateTimeText.h"
#include "config/IniFile.h"
#include "config/ServerProfiles.h"
#include "gui/account/AuthFlowWindow.h"
#include "gui/account/PasswordChangeWindow.h"
#include "gui/app/AppController.h"
#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/shell/AppSession.h"
#include "platform/TokenService.h"
#include "support/AccountServerFixture.h"
#include "support/Controls.h"
#include "support/PlatformSim.h"

using namespace oa;

namespace {

// Grants the authorisation in whatever authorisation browser window comes up, as the given seller.
class BrowserDriver : public QObject {
  public:
    // Each tick scans every top-level widget and acts only on a visible one titled 网络授权 that holds
    // a QWebEngineView named 超文本浏览框1. The script returns early until the page has a loginId field,
    // then sets window.__sent so the form is filled and the grant button clicked once per page,
    // even though the timer keeps firing.
    BrowserDriver(const QString& login, const QString& password) {
        connect(&timer_, &QTimer::timeout, this, [login, password] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* view = widget->findChild<QWebEngineView*>(QStringLiteral("超文本浏览框1"));
                if (!view || !widget->isVisible() || widget->windowTitle() != QStringLiteral("网络授权"))
                    continue;
                view->page()->runJavaScript(
                    QStringLiteral("(function(){var l=document.getElementById('loginId');"
                                   "if(!l||window.__sent)return;window.__sent=1;l.value='%1';"
                                   "document.getElementById('password').value='%2';document.getElementById('"
                                   "grant').click();})()")
                        .arg(login, password));
            }
        });
        // The timer polls every 300 ms from construction until the driver is destroyed, so a
        // driver must be created before the click that opens the authorisation window and kept
        // alive until that click returns.
        timer_.start(300);
    }

  private:
    // Owned by the driver, so the polling stops when the driver goes out of scope.
    QTimer timer_;
};

}  // namespace

class AccountsTest : public QObject {
    Q_OBJECT
  private:
    // Created once in initTestCase and shared by every test, so rows added to the account database
    // by one test remain for the later ones.
    std::unique_ptr<AccountServerFixture> db_;
    // The simulated platform lives for the whole run; each session's endpoints and the app key's
    // URL point at its base address.
    std::unique_ptr<PlatformSim> sim_;
    // Recreated in init for each test, so the run directory and its ini files start fresh every
    // time.
    std::unique_ptr<QTemporaryDir> dir_;
    // Recreated in init for each test; the login state, the server connection and the message
    // answerer belong to one test only.
    std::unique_ptr<AppSession> session_;
    // Every message box request answered during the current test, in the order shown; cleared in
    // init.
    QList<MessageRequest> messages_;

    // Only valid after init has created the session.
    AppSession& Session() { return *session_; }
    // Keeps only the text of each recorded message, so tests can compare the whole sequence with
    // one QCOMPARE.
    QStringList Texts() const {
        QStringList texts;
        for (const MessageRequest& request : messages_) texts.append(request.text);
        return texts;
    }
    // The name's apostrophes are doubled so it stays one SQL literal: o'brien is written as
    // 'o''brien'. The stored password goes in unchanged, as a hash or a legacy cipher text, and
    // every added user gets the same placeholder memberId and refresh token.
    void AddUser(const QString& name, const QString& stored_password) {
        QString quoted = name;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        db_->Sql(QStringLiteral(
                     "INSERT INTO ravizadu_User (username, password, resource_owner, memberId, RefreshToken) "
                     "VALUES ('%1', '%2', '%1', 'b2b-x', 'rt-x')")
                     .arg(quoted, stored_password));
    }
    // Writes the current time, in ChineseDateTimeText form, as the user's Accesstoken时间 entry in
    // the run directory's accounts ini. Each test that logs in through AppController calls it
    // before the login.
    void MarkTokenFresh(const QString& user) {
        WriteIni(Session().run_dir.AccountsIni(), user, QStringLiteral("Accesstoken时间"),
                 ChineseDateTimeText(QDateTime::currentDateTime()));
    }
    // Logs in through a fresh login window; the messages shown on the way are recorded.
    bool LoginAs(const QString& user, const QString& password) {
        LoginWindow login(Session());
        // The spy is connected before the click and read right after it, so acceptance only counts
        // if loginAccepted is emitted during the click itself.
        QSignalSpy accepted(&login, &LoginWindow::loginAccepted);
        Named<QLineEdit>(&login, QStringLiteral("编辑框1"))->setText(user);
        Named<QLineEdit>(&login, QStringLiteral("密码编辑框"))->setText(password);
        QTest::mouseClick(Named<QPushButton>(&login, QStringLiteral("确定按钮")), Qt::LeftButton);
        return accepted.count() == 1;
    }

  private slots:
    // Runs once before all tests: starts the account server and the platform simulator, then
    // points the stored app key URL at the simulator's /oauth path. The redirect URL checked at
    // login is derived from this.
    void initTestCase() {
        db_ = std::make_unique<AccountServerFixture>();
        sim_ = std::make_unique<PlatformSim>();
        db_->Sql(QStringLiteral("UPDATE ravizadu_Appkey SET URL='%1/oauth'").arg(sim_->Base()));
    }

    // Runs before every test and every data row, giving each one its own temporary run directory
    // and a new session.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        session_ = std::make_unique<AppSession>();
        // Fills the temporary directory from the directory named by OA_RUN_DIR before the
        // session's RunDirectory is built on it.
        SeedRunDirectory(dir_->path(), qEnvironmentVariable("OA_RUN_DIR"));
        session_->run_dir = RunDirectory(dir_->path());
        session_->endpoints.gateway = sim_->Base();
        session_->endpoints.trade_web = sim_->Base();
        session_->endpoints.ip_echo = sim_->Base() + QStringLiteral("/ip");
        // Opening URLs does nothing, so no outside browser starts during a test.
        session_->open_url = [](const QUrl&) {};
        messages_.clear();
        // Every message box is answered at once with 0 and recorded, so no test blocks on a modal
        // dialog; the assertions read the recording instead.
        session_->message_boxes.SetAnswerer([this](const MessageRequest& request) {
            messages_.append(request);
            return 0;
        });
        // Writes the fixture's connection profile into this run's server ini;
        // serverDownSaysSoWithoutHanging overwrites it with a closed port.
        db_->WriteProfile(session_->run_dir.ServerIni());
    }

    // Showing the login window already fills the app key, secret, redirect URL and the three
    // banner ads into the session, before any name is typed.
    void loginOpensTheMainWindowAndSwitchesBack() {
        MarkTokenFresh(QStringLiteral("demo_seller"));
        AppController controller(Session());
        controller.ShowLogin();
        QPointer<LoginWindow> login = controller.Login();
        QCOMPARE(Session().user.app_key, QStringLiteral("1000000"));
        QCOMPARE(Session().user.app_secret, QStringLiteral("test123"));
        QCOMPARE(Session().user.redirect_url, sim_->Base() + QStringLiteral("/oauth"));
        QCOMPARE(Session().banner_ads.size(), qsizetype(3));
        Named<QLineEdit>(login, QStringLiteral("编辑框1"))->setText(QStringLiteral("demo_seller"));
        Named<QLineEdit>(login, QStringLiteral("密码编辑框"))->setText(QStringLiteral("demo123"));
        // Pressing Return in the password box submits, just like the confirm button.
        QTest::keyClick(Named<QLineEdit>(login, QStringLiteral("密码编辑框")), Qt::Key_Return);
        QPointer<MainWindow> main = controller.Main();
        QVERIFY(main && main->isVisible());
        // The login window is deleted later rather than at once, so the QPointer is polled until
        // it becomes null.
        QTRY_VERIFY(!login);
        QVERIFY(!Session().account_server);  // the login phase's connection is closed
        QCOMPARE(Session().user.member_id, QStringLiteral("b2b-2201234567"));
        QVERIFY(QFile::exists(Session().run_dir.UserDatabase(QStringLiteral("demo_seller"))));
        QVERIFY(messages_.isEmpty());
        main->findChild<QToolBar*>(QStringLiteral("工具条1"))->actions()[9]->trigger();  // 切换用户
        // Switching users destroys the main window asynchronously; once it is gone the controller
        // must show a login window again.
        QTRY_VERIFY(!main);
        QVERIFY(controller.Login() && controller.Login()->isVisible());
        controller.Login()->close();
    }

    // A blank typed after the name passes the password check; the folder and the token record are the
    // trimmed name's.
    void aTrailingBlankInTheNameIsTrimmed() {
        MarkTokenFresh(QStringLiteral("demo_seller"));
        AppController controller(Session());
        controller.ShowLogin();
        QPointer<LoginWindow> login = controller.Login();
        Named<QLineEdit>(login, QStringLiteral("编辑框1"))->setText(QStringLiteral("demo_seller "));
        Named<QLineEdit>(login, QStringLiteral("密码编辑框"))->setText(QStringLiteral("demo123"));
        QTest::keyClick(Named<QLineEdit>(login, QStringLiteral("密码编辑框")), Qt::Key_Return);
        QPointer<MainWindow> main = controller.Main();
        // If the main window did not open, the failure prints every recorded message joined with
        // '|'.
        QVERIFY2(main, qPrintable(Texts().join(QLatin1Char('|'))));
        QCOMPARE(Session().user.user_name, QStringLiteral("demo_seller"));
        QVERIFY(messages_.isEmpty());
        main->close();
    }

    // Each row gives the typed name and password, whether login must be accepted, and the single
    // message expected, or an empty string for none. The injection row must be looked up as a
    // literal name and reported as unknown, not matched against existing users.
    void loginRefusals_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QStringLiteral("demo_seller") << QStringLiteral("nope") << false
                                        << QStringLiteral("登陆密码错误，请重新输入！");
        QTest::newRow("unknown name") << QStringLiteral("nobody") << QStringLiteral("pw-123456") << false
                                      << QStringLiteral("用户不存在，请注册后使用。");
        QTest::newRow("injection looked up as typed")
            << QStringLiteral("x' OR '1'='1") << QStringLiteral("demo123") << false
            << QStringLiteral("用户不存在，请注册后使用。");
        QTest::newRow("apostrophe in a real name")
            << QStringLiteral("o'brien") << QStringLiteral("brien-pw-1") << true << QString();
        QTest::newRow("weak password warns, then logs in")
            << QStringLiteral("weakling") << QStringLiteral("123456") << true
            << QStringLiteral("密码过于简单，请在我的助理--修改密码中修改！");
        QTest::newRow("empty password does nothing")
            << QStringLiteral("demo_seller") << QString() << false << QString();
    }
    void loginRefusals() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        // The database outlives init, so the two extra users are inserted only on the first row.
        // Later rows see a count of "1" for o'brien and skip the inserts, which would otherwise
        // duplicate the users.
        if (db_->Sql(QStringLiteral("SELECT COUNT(*) FROM ravizadu_User WHERE username='o''brien'")) ==
            QLatin1String("0")) {
            AddUser(QStringLiteral("o'brien"), password_hash::Make(QStringLiteral("brien-pw-1"), 1000));
            AddUser(QStringLiteral("weakling"), password_hash::Make(QStringLiteral("123456"), 1000));
        }
        // Acceptance and the message list are checked independently, so the weak-password row must
        // both warn and log in.
        QCOMPARE(LoginAs(user, password), accepted);
        QCOMPARE(Texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Only the wrong-password row also pins the box's title and its critical icon.
        if (message == QStringLiteral("登陆密码错误，请重新输入！")) {
            QCOMPARE(messages_.front().title, QStringLiteral("密码错误"));
            QCOMPARE(messages_.front().icon, MessageIcon::kCritical);
        }
    }

    // The inner block destroys the first login window before the settings file is inspected.
    void rememberedPasswordFillsTheBox() {
        {
            LoginWindow login(Session());
            Named<QLineEdit>(&login, QStringLiteral("编辑框1"))->setText(QStringLiteral("demo_seller"));
            Named<QLineEdit>(&login, QStringLiteral("密码编辑框"))->setText(QStringLiteral("demo123"));
            QTest::mouseClick(Named<QLabel>(&login, QStringLiteral("透明标签5")),
                              Qt::LeftButton);  // the picture check mark
            QSignalSpy accepted(&login, &LoginWindow::loginAccepted);
            QTest::mouseClick(Named<QPushButton>(&login, QStringLiteral("确定按钮")), Qt::LeftButton);
            QCOMPARE(accepted.count(), 1);
        }
        // The per-user settings file must not be readable by group or others, and must not hold
        // the password as plain text.
        const QString settings = Session().run_dir.UserSettingsIni(QStringLiteral("demo_seller"));
        QVERIFY(!(QFile::permissions(settings) & (QFile::ReadOther | QFile::ReadGroup)));
        QVERIFY(ReadIni(settings, QStringLiteral("demo_seller"), QStringLiteral("密码")) !=
                QLatin1String("demo123"));
        // Typing a known name into a new login window is enough to fill the remembered password
        // and tick 选择框1.
        LoginWindow again(Session());
        Named<QLineEdit>(&again, QStringLiteral("编辑框1"))->setText(QStringLiteral("demo_seller"));
        QCOMPARE(Named<QLineEdit>(&again, QStringLiteral("密码编辑框"))->text(), QStringLiteral("demo123"));
        auto* remember = Named<QCheckBox>(&again, QStringLiteral("选择框1"));
        QVERIFY(remember->isChecked());
        // Unchecking the real box forgets the password at once.
        QTest::mouseClick(remember, Qt::LeftButton);
        // Unchecking takes effect on the click itself: the 记录密码 flag becomes "0" and the stored
        // password is emptied, with no login needed.
        QCOMPARE(ReadIni(settings, QStringLiteral("记录密码"), QStringLiteral("记录密码")),
                 QStringLiteral("0"));
        QCOMPARE(ReadIni(settings, QStringLiteral("demo_seller"), QStringLiteral("密码")), QString());
    }

    // The old format is built with the session's cipher and the default AccountSettings key
    // phrase. Logging in with it must replace the stored value with a hash that verifies the same
    // password. The second login proves the hash is accepted, and the last login proves a
    // different password still fails.
    void legacyCipherPasswordIsUpgradedAtLogin() {
        const QString legacy =
            Session().Accounts().Cipher().Encipher(QStringLiteral("legacy-pw"), AccountSettings().key_phrase);
        AddUser(QStringLiteral("legacy_user"), legacy);
        QVERIFY(LoginAs(QStringLiteral("legacy_user"), QStringLiteral("legacy-pw")));
        const QString stored =
            db_->Sql(QStringLiteral("SELECT password FROM ravizadu_User WHERE username='legacy_user'"));
        QVERIFY(password_hash::IsHash(stored));
        QVERIFY(password_hash::Verify(stored, QStringLiteral("legacy-pw")));
        QVERIFY(LoginAs(QStringLiteral("legacy_user"), QStringLiteral("legacy-pw")));
        QVERIFY(!LoginAs(QStringLiteral("legacy_user"), QStringLiteral("legacy-px")));
    }

    void serverDownSaysSoWithoutHanging() {
        // Listening on port 0 takes a free port from the system; closing the listener leaves a
        // port that nobody accepts on, so the connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int closed_port = probe.serverPort();
        probe.close();
        db_->WriteProfile(Session().run_dir.ServerIni(), closed_port);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!LoginAs(QStringLiteral("demo_seller"), QStringLiteral("demo123")));
        // The refused connection must be reported within 10 seconds, with the connection-failure
        // message as the only one shown.
        QVERIFY(timer.elapsed() < 10000);
        QCOMPARE(Texts(), QStringList{QStringLiteral("连接失败，请检查网络或者与服务器供应商联系。")});
        QCOMPARE(messages_.front().title, QStringLiteral("提示"));
    }

    // With TLS the server must prove itself: a certificate from another CA is refused before anything is
    // read, and the right one connects.
    void tlsVerifiesTheServer() {
        // value() requires the server ini to yield a startup profile; the profile written in init
        // provides it.
        ServerProfile profile = ServerProfiles(Session().run_dir.ServerIni()).StartupProfile().value();
        QVERIFY(!profile.tls);  // loopback: plain unless asked
        profile.tls = true;
        profile.ca_file = db_->OtherCaFile();
        QString error;
        // Connect returns no server on failure and explains why in error, which must mention the
        // certificate.
        QVERIFY(!AccountServer::Connect(profile, &error));
        QVERIFY2(error.contains(QLatin1String("certificate"), Qt::CaseInsensitive), qPrintable(error));
        profile.ca_file = db_->CaFile();
        // With the fixture's own CA the same profile connects, and a real lookup proves the
        // connection can read.
        std::unique_ptr<AccountServer> server = AccountServer::Connect(profile, &error);
        QVERIFY2(server, qPrintable(error));
        QVERIFY(server->FindUser(QStringLiteral("demo_seller")).has_value());
    }

    void registrationThroughTheRealAuthorisation() {
        LoginWindow login(Session());  // connects and reads the app credentials
        AuthFlowWindow window(Session(), AuthFlowWindow::Kind::kRegistration, QString());
        window.show();
        auto* name = Named<QLineEdit>(&window, QStringLiteral("编辑框用户名"));
        auto* status = Named<QLabel>(&window, QStringLiteral("透明标签1"));
        auto* authorise = Named<QPushButton>(&window, QStringLiteral("授权按钮"));
        name->setText(QStringLiteral("demo_seller"));
        // setText does not emit editingFinished, so each name check is triggered by emitting it by
        // hand.
        emit name->editingFinished();
        QCOMPARE(status->text(), QStringLiteral("用户名已存在"));
        QVERIFY(!authorise->isEnabled());
        // The local files know users without regard to case, and cannot hold every character.
        for (const QString& taken : {QStringLiteral("Demo_Seller"), QStringLiteral("shop]x"),
                                     QStringLiteral(";shop"), QStringLiteral("a=b")}) {
            name->setText(taken);
            emit name->editingFinished();
            QVERIFY2(!authorise->isEnabled(), qPrintable(taken));
            QVERIFY(status->text() != QStringLiteral("用户名可以使用"));
        }
        // Registering directly, with only the case changed, must also be refused, and the database
        // must still hold exactly one row whose lowercase name is demo_seller.
        QVERIFY(!Session().Accounts().Register(Session().account_server.get(), QStringLiteral("DEMO_SELLER"),
                                               QStringLiteral("good-pass-1"), TokenGrant{}));
        QCOMPARE(db_->Sql(QStringLiteral(
                     "SELECT COUNT(*) FROM ravizadu_User WHERE LOWER(username)='demo_seller'")),
                 QStringLiteral("1"));
        name->setText(QStringLiteral("seller1"));
        emit name->editingFinished();
        QCOMPARE(status->text(), QStringLiteral("用户名可以使用"));
        QVERIFY(authorise->isEnabled());
        auto* password = Named<QLineEdit>(&window, QStringLiteral("编辑框密码"));
        // A five-character password is rejected with the length message before any browser window
        // opens.
        password->setText(QStringLiteral("12345"));
        QTest::mouseClick(authorise, Qt::LeftButton);
        QCOMPARE(Texts(), QStringList{QStringLiteral("密码长度至少六位，请不要使用过于简单的密码！")});

        password->setText(QStringLiteral("good-pass-1"));
        BrowserDriver driver(QStringLiteral("seller1"), QStringLiteral("pw1"));
        // The granted account's memberId, b2b-111, shows up in the form, and only then is saving
        // enabled.
        QTest::mouseClick(authorise, Qt::LeftButton);  // returns once the browser window took the code
        QCOMPARE(Named<QLineEdit>(&window, QStringLiteral("编辑框memberId"))->text(),
                 QStringLiteral("b2b-111"));
        auto* save = Named<QPushButton>(&window, QStringLiteral("保存授权按钮"));
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        // Saving must accept the dialog and store a verifiable hash, a refresh token starting with
        // rt-, an accounts ini section and a user database for seller1. Logging in with the chosen
        // password must then work.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(password_hash::Verify(
            db_->Sql(QStringLiteral("SELECT password FROM ravizadu_User WHERE username='seller1'")),
            QStringLiteral("good-pass-1")));
        QVERIFY(db_->Sql(QStringLiteral("SELECT RefreshToken FROM ravizadu_User WHERE username='seller1'"))
                    .startsWith(QStringLiteral("rt-")));
        QVERIFY(IniSectionNames(Session().run_dir.AccountsIni()).contains(QStringLiteral("seller1")));
        QVERIFY(QFile::exists(Session().run_dir.UserDatabase(QStringLiteral("seller1"))));
        QVERIFY(LoginAs(QStringLiteral("seller1"), QStringLiteral("good-pass-1")));
    }

    void recoveryNeedsTheRightPlatformAccount() {
        AddUser(QStringLiteral("seller2"), password_hash::Make(QStringLiteral("forgotten"), 1000));
        LoginWindow login(Session());
        // Each call builds a new recovery window for seller2, fills matching new passwords and
        // verifies through the browser as the given platform account. The driver is destroyed when
        // the lambda returns, after the click has finished.
        auto recover_as = [this](const QString& platform_login, const QString& platform_password) {
            auto window =
                std::make_unique<AuthFlowWindow>(Session(), AuthFlowWindow::Kind::kRecovery, QString());
            window->show();
            auto* name = Named<QLineEdit>(window.get(), QStringLiteral("编辑框用户名"));
            name->setText(QStringLiteral("seller2"));
            emit name->editingFinished();
            Named<QLineEdit>(window.get(), QStringLiteral("编辑框密码1"))
                ->setText(QStringLiteral("new-pass-2"));
            Named<QLineEdit>(window.get(), QStringLiteral("编辑框密码2"))
                ->setText(QStringLiteral("new-pass-2"));
            BrowserDriver driver(platform_login, platform_password);
            QTest::mouseClick(Named<QPushButton>(window.get(), QStringLiteral("验证账户按钮")),
                              Qt::LeftButton);
            return window;
        };
        {
            // Verifying as a different platform account gives the mismatch message and leaves both
            // the change button and the name box disabled.
            auto window = recover_as(QStringLiteral("seller1"), QStringLiteral("pw1"));
            QCOMPARE(Texts(), QStringList{QStringLiteral("账户信息与诚信通会员不一致！")});
            QVERIFY(!Named<QPushButton>(window.get(), QStringLiteral("修改密码按钮"))->isEnabled());
            QVERIFY(!Named<QLineEdit>(window.get(), QStringLiteral("编辑框用户名"))->isEnabled());
        }
        // Cleared so the second attempt's messages are checked on their own.
        messages_.clear();
        auto window = recover_as(QStringLiteral("seller2"), QStringLiteral("pw2"));
        auto* change = Named<QPushButton>(window.get(), QStringLiteral("修改密码按钮"));
        QVERIFY(change->isEnabled());
        QTest::mouseClick(change, Qt::LeftButton);
        QCOMPARE(Texts(), QStringList{QStringLiteral("密码修改成功，下次请输入新的密码登录软件。")});
        // After the change only the new password logs in; the forgotten one is refused.
        QVERIFY(LoginAs(QStringLiteral("seller2"), QStringLiteral("new-pass-2")));
        QVERIFY(!LoginAs(QStringLiteral("seller2"), QStringLiteral("forgotten")));
    }

    void passwordChangeChecksTheOldPassword() {
        AddUser(QStringLiteral("changer"), password_hash::Make(QStringLiteral("old-pass-1"), 1000));
        QVERIFY(LoginAs(QStringLiteral("changer"), QStringLiteral("old-pass-1")));
        // Set before the window is built, so the change applies to changer.
        Session().user.user_name = QStringLiteral("changer");
        PasswordChangeWindow window(Session());
        // Fills the old password and both new ones, then clicks 修改; each failing attempt leaves
        // the window open for the next one.
        auto fill = [&window](const QString& old_password, const QString& first, const QString& second) {
            Named<QLineEdit>(&window, QStringLiteral("编辑框1"))->setText(old_password);
            Named<QLineEdit>(&window, QStringLiteral("编辑框2"))->setText(first);
            Named<QLineEdit>(&window, QStringLiteral("编辑框3"))->setText(second);
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("修改")), Qt::LeftButton);
        };
        fill(QStringLiteral("wrong-old"), QStringLiteral("new-pass-3"), QStringLiteral("new-pass-3"));
        fill(QStringLiteral("old-pass-1"), QStringLiteral("new-pass-3"), QStringLiteral("new-pass-4"));
        fill(QStringLiteral("old-pass-1"), QStringLiteral("short"), QStringLiteral("short"));
        // The three failures are checked in order: wrong old password, mismatched new passwords,
        // then a too-short new password. Each gives exactly one message.
        QCOMPARE(Texts(), (QStringList{QStringLiteral("原密码错误，请重新输入！"),
                                       QStringLiteral("两次输入的新密码不一致，请重新输入！"),
                                       QStringLiteral("密码长度过短，请输入六位以上密码。")}));
        // Only a correct old password with two matching, long enough new ones succeeds and accepts
        // the dialog.
        fill(QStringLiteral("old-pass-1"), QStringLiteral("new-pass-3"), QStringLiteral("new-pass-3"));
        QCOMPARE(Texts().last(), QStringLiteral("密码修改成功，下次请输入新的密码登录软件。"));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(LoginAs(QStringLiteral("changer"), QStringLiteral("new-pass-3")));
    }
};

int main(int argc, char* argv[]) {
    // A QApplication must exist before any widget or web view is created; the test object is then
    // run with the command-line arguments.
    QApplication application(argc, argv);
    AccountsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_accounts.moc"
