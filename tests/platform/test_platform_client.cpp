#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/Notifier.h"
#include "config/Endpoints.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "platform/HttpClient.h"
#include "platform/OpenApi.h"
#include "platform/PublicIp.h"
#include "platform/SharedCookieJar.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"
#include "printing/SellerMemo.h"
#include "support/PlatformClient.h"
#include "support/PlatformSim.h"
#include "support/StandIn.h"

using namespace oa;

namespace {

QJsonObject WaitingOrder(qint64 id, int minutes_ago) {
    QJsonObject line{{QStringLiteral("id"), id + 500000},
                     {QStringLiteral("entryStatus"), QStringLiteral("waitsellersend")},
                     {QStringLiteral("price"), 1250},
                     {QStringLiteral("quantity"), 2},
                     {QStringLiteral("productName"), QStringLiteral("A1203 毛衣")}};
    return {{QStringLiteral("id"), id},
            {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-111")},
            {QStringLiteral("status"), QStringLiteral("waitsellersend")},
            {QStringLiteral("buyerMemberId"), QStringLiteral("buyer%1").arg(id)},
            {QStringLiteral("paidMinutesAgo"), minutes_ago},
            {QStringLiteral("sumPayment"), 2500},
            {QStringLiteral("orderEntries"), QJsonArray{line}},
            {QStringLiteral("buyerFeedback"), QStringLiteral("请\r\n快点")},
            {QStringLiteral("refundStatus"), id % 2 ? QStringLiteral("waitselleragree") : QString()},
            {QStringLiteral("remarks"),
             QJsonArray{QJsonObject{{QStringLiteral("remark"), QStringLiteral("老客户")},
                                    {QStringLiteral("memberId"), QStringLiteral("b2b-111")}}}}};
}

QJsonArray Orders(int count) {
    QJsonArray orders;
    for (int i = 1; i <= count; ++i) orders.append(WaitingOrder(2301000000000000000 + i, 600 - i));
    return orders;
}

}  // namespace

class PlatformClientTest : public QObject {
    Q_OBJECT
  private slots:
    // An answer that drips one byte at a time, and one that never ends: each call stops at its limit, soon,
    // and says why.
    void everyCallEnds() {
        StandIn server([](const QUrl& target, QTcpSocket* socket) {
            const bool drip = target.path() == QLatin1String("/drip");
            socket->write(drip ? "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"
                               : "HTTP/1.1 200 OK\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, drip] {
                if (socket->bytesToWrite() < 1024 * 1024)
                    socket->write(drip ? QByteArray("x") : QByteArray(65536, 'x'));
            });
            timer->start(drip ? 50 : 1);
        });
        QNetworkAccessManager network;
        RecordingNotifier notifier;
        QElapsedTimer clock;
        HttpClient impatient(network, notifier, HttpLimits{2000, 700, 64 * 1024 * 1024});
        clock.start();
        QVERIFY(impatient.SimpleDownload(server.Base() + QStringLiteral("/drip")).isEmpty());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(impatient.LastFailure().contains(QStringLiteral("秒")), qPrintable(impatient.LastFailure()));
        HttpClient frugal(network, notifier, HttpLimits{2000, 30000, 1024 * 1024});
        clock.restart();
        QVERIFY(frugal.XmlHttpPost(server.Base() + QStringLiteral("/endless")).isEmpty());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(frugal.LastFailure().contains(QStringLiteral("字节")), qPrintable(frugal.LastFailure()));
        // Both limits hold for calls made together too.
        const QList<QByteArray> bodies = impatient.SimpleDownloadAll(
            {server.Base() + QStringLiteral("/drip"), server.Base() + QStringLiteral("/drip")}, 2);
        QCOMPARE(bodies, (QList<QByteArray>{QByteArray(), QByteArray()}));
    }

    void signedOrderListPagesThroughFortyOneOrders() {
        PlatformSim sim(PlatformSim::Seed(Orders(41)));
        Client client(sim);
        QList<qsizetype> sizes;
        QStringList ids;
        for (int page = 1; page <= 3; ++page) {
            const QString answer = client.OrderPage(page);
            QVERIFY2(AnswerSucceeded(answer), qPrintable(answer));
            const ListPage list = ReadListPage(answer);
            QCOMPARE(list.total, qint64(41));
            sizes.append(list.records.Size());
            for (qsizetype i = 0; i < list.records.Size(); ++i)
                ids.append(list.records.At(i).Member("id").Int64Text());
        }
        QCOMPARE(sizes, (QList<qsizetype>{20, 20, 1}));
        QCOMPARE(ids.first(), QStringLiteral("2301000000000000001"));
        QCOMPARE(ids.last(), QStringLiteral("2301000000000000041"));
        // The time stamp with its blank travels encoded; the simulator verified the signature over the raw
        // value.
        const QJsonArray calls =
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.order.orderList.get"));
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[0][QStringLiteral("params")][QStringLiteral("payStartTime")].toString(),
                 QStringLiteral("2000-01-01 00:00:00"));
        QCOMPARE(calls[0][QStringLiteral("userAgent")].toString(),
                 QString::fromLatin1(HttpClient::kUserAgent));
    }

    void wrongSecretFails() {
        PlatformSim sim(PlatformSim::Seed(Orders(1)));
        Client client(sim);
        client.user.app_secret = QStringLiteral("wrong");
        const QString answer = client.OrderPage(1);
        QVERIFY(!AnswerSucceeded(answer));
        QVERIFY(answer.contains(QLatin1String("gw.SignatureInvalid")));
        QCOMPARE(ReadListPage(answer).total, qint64(0));
    }

    void tokenAgeDecidesTheRefresh_data() {
        QTest::addColumn<qint64>("age_seconds");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("9h59m") << qint64(9 * 3600 + 59 * 60) << false;
        QTest::newRow("10h01m") << qint64(10 * 3600 + 60) << true;
        QTest::newRow("never stored") << qint64(-1) << true;
    }
    void tokenAgeDecidesTheRefresh() {
        QFETCH(qint64, age_seconds);
        QFETCH(bool, refreshed);
        PlatformSim sim(PlatformSim::Seed(Orders(3)));
        Client client(sim);
        if (age_seconds < 0) {
            DeleteIniSection(client.run_dir.AccountsIni(), client.user.user_name);
        } else {
            client.SetTokenAge(age_seconds);
        }
        QVERIFY(AnswerSucceeded(client.OrderPage(1)));
        QCOMPARE(sim.RequestsTo(QStringLiteral("/openapi/param2/1/system.oauth2/refreshToken/")).size(),
                 refreshed ? 1 : 0);
        if (refreshed) {
            QVERIFY(client.user.access_token != QLatin1String("at-seller1"));
            const IniDocument accounts = IniDocument::Load(client.run_dir.AccountsIni());
            QCOMPARE(accounts.Value(QStringLiteral("seller1"), QStringLiteral("accesstoken")),
                     client.user.access_token);
            QCOMPARE(accounts.Value(QStringLiteral("seller1"), QStringLiteral("memberid")),
                     QStringLiteral("b2b-111"));
            QCOMPARE(ReadChineseDateTimeText(
                         accounts.Value(QStringLiteral("seller1"), QStringLiteral("Accesstoken时间"))),
                     client.clock.Now().addMSecs(-client.clock.Now().time().msec()));
        }
        QVERIFY(client.notifier.messages.isEmpty());
    }

    void expiredTokenCallFailsAndRevokedRefreshSaysSo() {
        PlatformSim sim(PlatformSim::Seed(Orders(3)));
        Client client(sim);
        sim.Fault(QStringLiteral("expire-tokens"));
        QVERIFY(!AnswerSucceeded(client.OrderPage(1)));  // young by its stored time, dead on the platform
        QVERIFY(client.tokens.RefreshAccessToken(client.user));
        QVERIFY(AnswerSucceeded(client.OrderPage(1)));
        sim.Fault(QStringLiteral("revoke-tokens"));
        const QString held = client.user.access_token;
        QVERIFY(!client.tokens.RefreshAccessToken(client.user));
        QCOMPARE(client.notifier.messages, QStringList{QStringLiteral("失败:获取授权失败")});
        // The token held before stays: later calls still carry it, and the platform decides.
        QCOMPARE(client.user.access_token, held);
        QVERIFY(!held.isEmpty());
        client.SetTokenAge(11 * 3600);
        QCOMPARE(client.tokens.EnsureFreshToken(client.user, 10), held);
    }

    void exchangeCodeChecksTheAccount() {
        PlatformSim sim;
        Client client(sim);
        // A grant by another seller is refused for this user.
        ExchangeResult other =
            client.tokens.ExchangeCode(client.user, QStringLiteral("seller1"),
                                       client.GrantCode(QStringLiteral("seller2"), QStringLiteral("pw2")));
        QCOMPARE(other.outcome, ExchangeResult::Outcome::kOwnerMismatch);
        QVERIFY(other.grant.access_token.isEmpty());
        const QString code = client.GrantCode(QStringLiteral("seller1"), QStringLiteral("pw1"));
        QVERIFY(!code.isEmpty());
        const ExchangeResult own = client.tokens.ExchangeCode(client.user, QStringLiteral("seller1"), code);
        QCOMPARE(own.outcome, ExchangeResult::Outcome::kOk);
        QCOMPARE(own.grant.member_id, QStringLiteral("b2b-111"));
        QCOMPARE(own.grant.uid, QStringLiteral("111"));
        QCOMPARE(own.grant.ali_id, QStringLiteral("911"));
        QVERIFY(!own.grant.refresh_token.isEmpty());
        // A code is good once; a wrong password yields no code at all.
        QCOMPARE(client.tokens.ExchangeCode(client.user, QStringLiteral("seller1"), code).outcome,
                 ExchangeResult::Outcome::kFailed);
        QVERIFY(client.GrantCode(QStringLiteral("seller1"), QStringLiteral("nope")).isEmpty());
        // The new tokens work, and the record is written as the authorisation windows save it.
        QVERIFY(client.tokens.SaveAuthorisationRecord(QStringLiteral("seller1"), own.grant));
        client.user.access_token = own.grant.access_token;
        QVERIFY(AnswerSucceeded(client.OrderPage(1)));
        QCOMPARE(ReadIni(client.run_dir.AccountsIni(), QStringLiteral("seller1"), QStringLiteral("uid")),
                 QStringLiteral("111"));
        // The token calls carry the secret as a query value, encoded.
        const QJsonArray exchanges =
            sim.RequestsTo(QStringLiteral("/openapi/http/1/system.oauth2/getToken/1000000"));
        QCOMPARE(exchanges[0][QStringLiteral("method")].toString(), QStringLiteral("POST"));
    }

    void faultsGiveFailuresNotHangs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("ms");
        QTest::newRow("error answer") << QStringLiteral("error") << 0;
        QTest::newRow("malformed json") << QStringLiteral("malformed") << 0;
        QTest::newRow("dropped connection") << QStringLiteral("drop") << 0;
        QTest::newRow("slower than the timeout") << QStringLiteral("latency") << 2500;
    }
    void faultsGiveFailuresNotHangs() {
        QFETCH(QString, kind);
        QFETCH(int, ms);
        PlatformSim sim(PlatformSim::Seed(Orders(2)));
        Client client(sim);
        HttpClient impatient(client.network, client.notifier, 1000);
        OpenApiClient api(impatient, client.endpoints);
        sim.Fault(kind, 1, ms);
        const ParamList params = {{QStringLiteral("sellerMemberId"), QStringLiteral("b2b-111")},
                                  {QStringLiteral("orderStatus"), QStringLiteral("waitsellersend")},
                                  {QStringLiteral("access_token"), QStringLiteral("at-seller1")},
                                  {QStringLiteral("pageNO"), QStringLiteral("1")}};
        const QString answer = api.CallOpenApi(QStringLiteral("trade.order.orderList.get"),
                                               QStringLiteral("1000000"), QStringLiteral("test123"), params);
        // A cut-off answer may still read "success" as text; it holds no records either way.
        if (kind != QLatin1String("malformed")) QVERIFY(!AnswerSucceeded(answer));
        QCOMPARE(ReadListPage(answer).total, qint64(0));
        QCOMPARE(ReadListPage(answer).records.Size(), qsizetype(0));
        // The next call goes through.
        QVERIFY(
            AnswerSucceeded(api.CallOpenApi(QStringLiteral("trade.order.orderList.get"),
                                            QStringLiteral("1000000"), QStringLiteral("test123"), params)));
    }

    // The stand-in serves the pictures the platform would: banner ads and product pictures.
    void picturesAreServed() {
        PlatformSim sim;
        Client client(sim);
        const QImage banner =
            QImage::fromData(client.http.SimpleDownload(sim.Base() + QStringLiteral("/ads/1.png")));
        QCOMPARE(banner.size(), QSize(200, 36));
        const QImage product =
            QImage::fromData(client.http.SimpleDownload(sim.Base() + QStringLiteral("/pictures/a1.jpg")));
        QCOMPARE(product.size(), QSize(120, 120));
    }

    void orderDetailFromTheGateway() {
        PlatformSim sim(PlatformSim::Seed(Orders(2)));
        Client client(sim);
        const OrderDetail refund = client.market.Details({QStringLiteral("2301000000000000001")}, 1).value(0);
        QCOMPARE(refund.status, QStringLiteral("waitselleragree"));
        QCOMPARE(refund.message, QStringLiteral("请 快点"));
        QCOMPARE(refund.memo, QStringLiteral("老客户"));
        QCOMPARE(client.market.Details({QStringLiteral("2301000000000000002")}, 1).value(0).status,
                 QStringLiteral("waitsellersend"));
        QVERIFY(!client.market.Details({QStringLiteral("404")}, 1).value(0).Fetched());
    }

    void memoNeedsTheWebLogin() {
        PlatformSim sim(PlatformSim::Seed(Orders(1)));
        Client client(sim);
        int asked = 0;
        const MemoAnswer first = UpdateMemoAfterPrint(client.market, QStringLiteral("2301000000000000001"),
                                                      QStringLiteral("老客户"), QStringLiteral("圆通速递"),
                                                      QStringLiteral("YT88"), [&asked] { ++asked; });
        QCOMPARE(first, MemoAnswer::kNotLoggedIn);
        QCOMPARE(asked, 1);
        const QJsonArray posts = sim.RequestsTo(QStringLiteral("/order/ajax_order_memo.do"));
        QCOMPARE(posts.size(), 2);  // the request and its one retry
        QCOMPARE(posts[0][QStringLiteral("params")][QStringLiteral("remark")].toString(),
                 QStringLiteral("老客户     已打印：圆通速递 YT88"));

        // A web login through the same cookie jar makes the memo go through.
        const WebPageResult login =
            client.http.WebPageAccess(sim.Base() + QStringLiteral("/login"), 1, QString(),
                                      QStringLiteral("loginId=seller1&password=pw1"), QString(), 1);
        QVERIFY(login.headers.contains(QStringLiteral("Set-Cookie")) || !login.text.isEmpty());
        QCOMPARE(
            UpdateMemoAfterPrint(client.market, QStringLiteral("2301000000000000001"), QString(),
                                 QStringLiteral("圆通速递"), QStringLiteral("YT89"), [&asked] { ++asked; }),
            MemoAnswer::kDone);
        QCOMPARE(asked, 1);
        QCOMPARE(client.market.Details({QStringLiteral("2301000000000000001")}, 1).value(0).memo,
                 QStringLiteral("     已打印：圆通速递 YT89"));
    }

    void webPageAccessRejectsAnUnknownMethod() {
        PlatformSim sim;
        Client client(sim);
        QVERIFY(client.http.WebPageAccess(sim.Base(), 2, QString(), QString(), QString(), 1).body.isEmpty());
        QCOMPARE(client.notifier.messages.size(), qsizetype(1));
        QVERIFY(sim.Requests().isEmpty());
    }

    void publicIpFromTheEchoPage() {
        PlatformSim sim;
        Client client(sim);
        QCOMPARE(FetchPublicIp(client.http, client.endpoints), QStringLiteral("127.0.0.1"));
        client.endpoints.ip_echo = QStringLiteral("http://127.0.0.1:1/nothing");
        client.endpoints.fallback_ip = QStringLiteral("10.9.8.7");
        QCOMPARE(FetchPublicIp(client.http, client.endpoints), QStringLiteral("10.9.8.7"));
    }
};

QTEST_GUILESS_MAIN(PlatformClientTest)
#include "test_platform_client.moc"
