// The embedded browser against the simulated platform: a web login whose cookie authenticates later HTTP
// requests, and the authorisation page whose redirect hands over the code.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "common/PrivateLibrary.h"
#include "config/AccountsFile.h"
#include "gui/platform/BrowserWindows.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/BrowserLoader.h"
#include "platform/HttpClient.h"
#include "platform/SharedCookieJar.h"
#include "platform/TokenService.h"
#include "printing/SellerMemo.h"
#include "session/ShopSession.h"
#include "support/PlatformSim.h"

using namespace oa;

namespace {

// One order for the seller member id used across these tests, paid 30 minutes ago on the
// simulator.
QJsonObject OneOrder() {
    return {{QStringLiteral("id"), 77001},
            {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-111")},
            {QStringLiteral("status"), QStringLiteral("waitsellersend")},
            {QStringLiteral("paidMinutesAgo"), 30}};
}

// Fills a login form of the simulator in the page and submits it.
void SubmitLogin(QWebEnginePage* page, const QString& button,
                 const QString& login = QStringLiteral("seller1"),
                 const QString& password = QStringLiteral("pw1")) {
    // With several arguments, QString::arg fills the lowest marker first: %1 gets the button id,
    // %2 the login and %3 the password. runJavaScript returns before the script has run, so
    // callers wait on the page title instead.
    page->runJavaScript(QStringLiteral("document.getElementById('loginId').value='%2';"
                                       "document.getElementById('password').value='%3';"
                                       "document.getElementById('%1').click();")
                            .arg(button, login, password));
}

// Matches a cookie named sim_session for any domain or path in the jar.
bool HasSessionCookie(const SharedCookieJar& jar) {
    const QList<QNetworkCookie> cookies = jar.AllCookies();
    return std::any_of(cookies.cbegin(), cookies.cend(),
                       [](const QNetworkCookie& cookie) { return cookie.name() == "sim_session"; });
}

bool WaitForLoad(QWebEngineView* view) {
    // The spy records loadFinished; its first argument is the page's success flag.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    // False on a 20 s timeout or on a load that reports failure.
    return loaded.wait(20000) && loaded.front().front().toBool();
}

}  // namespace

class PlatformBrowserTest : public QObject {
    Q_OBJECT
  private slots:
    void memoWorksAfterTheBrowserLogin() {
        PlatformSim sim(PlatformSim::Seed({OneOrder()}));
        AppSession session;
        session.endpoints.trade_web = sim.Base();
        // The work bench address is the simulator's root with a fragment, so the login redirect
        // stays on the simulator.
        session.endpoints.work_bench = sim.Base() + QStringLiteral("/#app=salemanagement&menu=&channel=");
        // Every message box is answered at once with 0, so nothing waits on a seller.
        session.message_boxes.SetAnswerer([](const MessageRequest&) { return 0; });
        Marketplace& market = session.Shop().Market();

        // Before any login the memo is refused. This attempt still reaches the simulator, which is
        // why two memo posts are counted below.
        QCOMPARE(market.SetSellerMemo(QStringLiteral("77001"), QStringLiteral("1"), QStringLiteral("先发")),
                 MemoAnswer::kNotLoggedIn);

        QWidget* window = session.ShowPlatformLogin();
        QVERIFY(window);
        // The login window opens at a fixed 1010 x 600.
        QCOMPARE(window->size(), QSize(1010, 600));
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("登陆成功后请关闭此窗口！如果两次提示修改失败，登陆后请将窗口最小化。"));
        auto* view = window->findChild<QWebEngineView*>(QStringLiteral("超文本浏览框1"));
        QVERIFY(view);
        QVERIFY(WaitForLoad(view));
        SubmitLogin(view->page(), QStringLiteral("login"));
        // The page title changes to the work bench once the simulator accepts the login and
        // redirects.
        QTRY_COMPARE_WITH_TIMEOUT(view->page()->title(), QStringLiteral("工作台"), 20000);
        // The browser's session cookie crossed into the transports' jar.
        QTRY_VERIFY_WITH_TIMEOUT(HasSessionCookie(session.CookieJar()), 10000);
        QCOMPARE(market.SetSellerMemo(QStringLiteral("77001"), QStringLiteral("1"), QStringLiteral("先发")),
                 MemoAnswer::kDone);
        const QJsonArray posts = sim.RequestsTo(QStringLiteral("/order/ajax_order_memo.do"));
        // The request refused before login and the one after it.
        QCOMPARE(posts.size(), 2);
        // posts[1] is the request made after login, and the cookie header the simulator recorded
        // for it carries the session.
        QVERIFY(posts[1][QStringLiteral("cookie")].toString().contains(QStringLiteral("sim_session=")));

        // Asking again brings the same window to the front rather than opening a second one.
        QCOMPARE(session.ShowPlatformLogin(), window);
    }

    // An added shop's seller pages log in on a profile of their own: its memo is written under its own
    // login, and the own shop's login stays in place beside it.
    void aShopsLoginKeepsToItsOwnProfile() {
        // The second order belongs to b2b-222, the member id stored in the shop grant below, so
        // only that shop's login may write its memo.
        QJsonObject of_shop = OneOrder();
        of_shop.insert(QStringLiteral("id"), 77002);
        of_shop.insert(QStringLiteral("sellerMemberId"), QStringLiteral("b2b-222"));
        PlatformSim sim(PlatformSim::Seed({OneOrder(), of_shop}));
        QTemporaryDir root;
        AppSession session;
        // Shop grants are read from files under the run directory, so the session needs one.
        session.run_dir = RunDirectory(root.path());
        session.endpoints.trade_web = sim.Base();
        session.endpoints.work_bench = sim.Base() + QStringLiteral("/#app=salemanagement&menu=&channel=");
        session.user.user_name = QStringLiteral("seller1");
        session.message_boxes.SetAnswerer([](const MessageRequest&) { return 0; });
        const QString shop = QStringLiteral("seller2");
        ShopSession& shops = session.Shop();
        QString why;
        // Before a grant exists for the shop there is no cookie jar, and why names the shop.
        QVERIFY(!shops.WebCookiesOf(shop, &why));  // not authorised here: said, and no window
        QVERIFY(why.contains(shop));
        // Without a grant, no login window opens for the shop.
        QVERIFY(!session.ShowPlatformLogin(shop));
        const QString grants = session.run_dir.ShopTokenIni(session.user.user_name);
        QVERIFY(QDir().mkpath(QFileInfo(grants).path()));
        // The grant is written straight to the file: access token, refresh token, member id and
        // the time of the grant.
        QVERIFY(accounts_file::SaveShopGrant(grants, shop,
                                             {QStringLiteral("at-2"), QStringLiteral("rt-2"),
                                              QStringLiteral("b2b-222"), QDateTime::currentDateTime()}));
        // The shop's marketplace is built from the grant just saved.
        Marketplace* market = shops.MarketOf(QStringLiteral("1688"), shop, &why);
        QVERIFY2(market, qPrintable(why));
        QCOMPARE(market->SetSellerMemo(QStringLiteral("77002"), QStringLiteral("1"), QStringLiteral("B")),
                 MemoAnswer::kNotLoggedIn);
        // The not-logged-in text names the shop, so a seller knows which login is missing.
        QVERIFY(market->MemoLoginText().contains(shop));

        // The own shop logs in first, then the shop in its own window.
        for (const auto& [key, login, password] :
             {std::tuple{QString(), QStringLiteral("seller1"), QStringLiteral("pw1")},
              std::tuple{shop, QStringLiteral("seller2"), QStringLiteral("pw2")}}) {
            // An empty key opens the own shop's login; the shop's key opens its own window, whose
            // title names the shop.
            QWidget* window = session.ShowPlatformLogin(key);
            QVERIFY(window);
            QCOMPARE(window->windowTitle().contains(shop), !key.isEmpty());
            auto* view = window->findChild<QWebEngineView*>(QStringLiteral("超文本浏览框1"));
            QVERIFY(view);
            QVERIFY(WaitForLoad(view));
            SubmitLogin(view->page(), QStringLiteral("login"), login, password);
            QTRY_COMPARE_WITH_TIMEOUT(view->page()->title(), QStringLiteral("工作台"), 20000);
        }
        // The session cookie appears in the shop's own jar, separate from the session's jar.
        QTRY_VERIFY_WITH_TIMEOUT(HasSessionCookie(*shops.WebCookiesOf(shop, &why)), 10000);
        QCOMPARE(market->SetSellerMemo(QStringLiteral("77002"), QStringLiteral("1"), QStringLiteral("B")),
                 MemoAnswer::kDone);
        // The own shop's memo still succeeds, so the shop's login did not replace it.
        QCOMPARE(
            shops.Market().SetSellerMemo(QStringLiteral("77001"), QStringLiteral("1"), QStringLiteral("A")),
            MemoAnswer::kDone);
        QVERIFY(session.ShowPlatformLogin(shop) != session.ShowPlatformLogin());
    }

    void authorisationWindowCapturesTheCode() {
        // A simulator without seeded orders is enough for authorisation.
        PlatformSim sim;
        AppSession session;
        session.endpoints.gateway = sim.Base();
        session.user.user_name = QStringLiteral("seller1");
        session.user.app_key = QStringLiteral("1000000");
        session.user.app_secret = QStringLiteral("test123");
        // The redirect points at the simulator, so the address that carries the code is one it
        // serves.
        session.user.redirect_url = sim.Base() + QStringLiteral("/oauth");
        TokenService tokens(session.Http(), session.endpoints, session.run_dir, *session.clock,
                            session.message_boxes);

        // The seller grants on the page; the window ends itself at the redirect that carries the code.
        QString title;
        QTimer driver;
        // RunAuthorization blocks in its own loop. The timer fires inside that loop, finds the
        // visible browser window and fills in the grant form. window.__sent limits this to one
        // submission per page.
        connect(&driver, &QTimer::timeout, [&title] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* view = widget->findChild<QWebEngineView*>(QStringLiteral("超文本浏览框1"));
                if (!view || !widget->isVisible()) continue;
                title = widget->windowTitle();
                view->page()->runJavaScript(
                    QStringLiteral("(function(){var l=document.getElementById('loginId');"
                                   "if(!l||window.__sent)return;window.__sent=1;l.value='seller1';"
                                   "document.getElementById('password').value='pw1';"
                                   "document.getElementById('grant').click();})()"));
            }
        });
        driver.start(300);
        // After 30 s any visible dialog is rejected, so RunAuthorization returns even if the
        // redirect never comes.
        QTimer::singleShot(30000, [] {  // a page that never redirects must not hold the suite
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                    dialog->reject();
        });
        BrowserWindows* browser = session.Browser();
        QVERIFY(browser);
        const QString redirect_url = session.user.redirect_url;
        const QString code = browser->RunAuthorization(
            tokens.AuthorizationUrl(session.user),
            [&redirect_url](const QUrl& address) {
                // Each address the page visits is handed to CodeFromAddress along with the
                // configured redirect URL.
                return TokenService::CodeFromAddress(address.toString(), redirect_url);
            },
            nullptr);
        QCOMPARE(title, QStringLiteral("网络授权"));
        // The simulator's authorisation codes start with "code-".
        QVERIFY(code.startsWith(QStringLiteral("code-")));

        // Exchanging the code at the simulator yields a grant for the seeded member id.
        const ExchangeResult result = tokens.ExchangeCode(session.user, QStringLiteral("seller1"), code);
        QCOMPARE(result.outcome, ExchangeResult::Outcome::kOk);
        QCOMPARE(result.grant.member_id, QStringLiteral("b2b-111"));
    }

    void missingBrowserLibraryIsSaid() {
        QString why;
        // A library path that does not exist makes loading fail with a reason filled in.
        QVERIFY(!LoadBrowserWindows(QStringLiteral("/nonexistent/liboa-browser.so"), QByteArray(), {}, &why));
        QVERIFY(!why.isEmpty());
        // The program finds its own beside its bin/, as installed and in the build tree alike.
        QVERIFY(QFileInfo::exists(
            PrivateLibraryPath(QCoreApplication::applicationDirPath(), QStringLiteral("browser"))));
    }
};

int main(int argc, char* argv[]) {
    // The QApplication is built before the test object, since widgets and web views need it to
    // exist.
    QApplication application(argc, argv);
    PlatformBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_platform_browser.moc"
