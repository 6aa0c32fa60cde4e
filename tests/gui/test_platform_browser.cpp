// The embedded browser against the simulated platform: a web login whose cookie authenticates later HTTP
// requests, and the authorisation page whose redirect hands over the code.
#include <QApplication>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "gui/platform/AuthorizationBrowserWindow.h"
#include "gui/platform/PlatformLoginWindow.h"
#include "gui/shell/AppSession.h"
#include "platform/HttpClient.h"
#include "platform/SharedCookieJar.h"
#include "platform/TokenService.h"
#include "printing/SellerMemo.h"
#include "support/PlatformSim.h"

using namespace oa;

namespace {

QJsonObject OneOrder() {
    return {{QStringLiteral("id"), 77001},
            {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-111")},
            {QStringLiteral("status"), QStringLiteral("waitsellersend")},
            {QStringLiteral("paidMinutesAgo"), 30}};
}

// Fills a login form of the simulator in the page and submits it.
void SubmitLogin(QWebEnginePage* page, const QString& button) {
    page->runJavaScript(QStringLiteral("document.getElementById('loginId').value='seller1';"
                                       "document.getElementById('password').value='pw1';"
                                       "document.getElementById('%1').click();")
                            .arg(button));
}

bool WaitForLoad(QWebEngineView* view) {
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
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
        session.endpoints.work_bench = sim.Base() + QStringLiteral("/#app=salemanagement&menu=&channel=");
        session.message_boxes.SetAnswerer([](const MessageRequest&) { return 0; });
        SellerMemoClient memo(session.Http(), session.endpoints);

        QCOMPARE(ClassifyMemoAnswer(memo.PlatformMemoUpdate(QStringLiteral("77001"), QStringLiteral("1"),
                                                            QStringLiteral("先发"))),
                 MemoAnswer::kNotLoggedIn);

        PlatformLoginWindow* window = session.ShowPlatformLogin();
        QCOMPARE(window->size(), QSize(1010, 600));
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("登陆成功后请关闭此窗口！如果两次提示修改失败，登陆后请将窗口最小化。"));
        QVERIFY(WaitForLoad(window->Browser()));
        SubmitLogin(window->Browser()->page(), QStringLiteral("login"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->Browser()->page()->title().isEmpty() &&
                                     window->Browser()->page()->title() == QStringLiteral("工作台"),
                                 20000);
        // The browser's session cookie crossed into the transports' jar.
        auto has_session_cookie = [&session] {
            const QList<QNetworkCookie> cookies = session.CookieJar().AllCookies();
            return std::any_of(cookies.cbegin(), cookies.cend(),
                               [](const QNetworkCookie& cookie) { return cookie.name() == "sim_session"; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(has_session_cookie(), 10000);
        QCOMPARE(ClassifyMemoAnswer(memo.PlatformMemoUpdate(QStringLiteral("77001"), QStringLiteral("1"),
                                                            QStringLiteral("先发"))),
                 MemoAnswer::kDone);
        const QJsonArray posts = sim.RequestsTo(QStringLiteral("/order/ajax_order_memo.do"));
        QCOMPARE(posts.size(), 2);
        QVERIFY(posts[1][QStringLiteral("cookie")].toString().contains(QStringLiteral("sim_session=")));

        // Asking again brings the same window to the front rather than opening a second one.
        QCOMPARE(session.ShowPlatformLogin(), window);
    }

    void authorisationWindowCapturesTheCode() {
        PlatformSim sim;
        AppSession session;
        session.endpoints.gateway = sim.Base();
        session.user.user_name = QStringLiteral("seller1");
        session.user.app_key = QStringLiteral("1000000");
        session.user.app_secret = QStringLiteral("test123");
        session.user.redirect_url = sim.Base() + QStringLiteral("/oauth");
        TokenService tokens(session.Http(), session.endpoints, session.run_dir, *session.clock,
                            session.message_boxes);

        AuthorizationBrowserWindow window(session.WebProfile(), tokens.AuthorizationUrl(session.user),
                                          session.user.redirect_url);
        QCOMPARE(window.windowTitle(), QStringLiteral("网络授权"));
        window.show();
        QVERIFY(WaitForLoad(window.Browser()));
        QSignalSpy accepted(&window, &QDialog::accepted);
        SubmitLogin(window.Browser()->page(), QStringLiteral("grant"));
        QVERIFY(accepted.wait(20000));
        QVERIFY(window.Code().startsWith(QStringLiteral("code-")));

        const ExchangeResult result =
            tokens.ExchangeCode(session.user, QStringLiteral("seller1"), window.Code());
        QCOMPARE(result.outcome, ExchangeResult::Outcome::kOk);
        QCOMPARE(result.grant.member_id, QStringLiteral("b2b-111"));
    }
};

int main(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    PlatformBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_platform_browser.moc"
