#include <QTest>

#include "platform/ApiSignature.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/OpenApi.h"
#include "platform/PublicIp.h"
#include "platform/TokenService.h"
#include "printing/SellerMemo.h"
#include "sync/OrderDetail.h"

using namespace oa;

class PlatformUnitsTest : public QObject {
    Q_OBJECT
  private slots:
    void signature_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<ParamList>("params");
        QTest::addColumn<QString>("expected");
        // The platform's own published example.
        QTest::newRow("published example")
            << QStringLiteral("param2/1/system/currentTime/1000000") << QStringLiteral("test123")
            << ParamList{{QStringLiteral("b"), QStringLiteral("2")},
                         {QStringLiteral("a"), QStringLiteral("1")}}
            << QStringLiteral("33E54F4F7B989E3E0E912D3FBD2F1A03CA7CCE88");
        QTest::newRow("same pairs, other order")
            << QStringLiteral("/param2/1/system/currentTime/1000000") << QStringLiteral("test123")
            << ParamList{{QStringLiteral("a"), QStringLiteral("1")},
                         {QStringLiteral("b"), QStringLiteral("2")}}
            << QStringLiteral("33E54F4F7B989E3E0E912D3FBD2F1A03CA7CCE88");
        QTest::newRow("empty pairs neither signed")
            << QStringLiteral("param2/1/system/currentTime/1000000") << QStringLiteral("test123")
            << ParamList{{QStringLiteral("b"), QStringLiteral("2")},
                         {QStringLiteral("payStartTime"), QString()},
                         {QString(), QStringLiteral("x")},
                         {QStringLiteral("a"), QStringLiteral("1")}}
            << QStringLiteral("33E54F4F7B989E3E0E912D3FBD2F1A03CA7CCE88");
    }
    void signature() {
        QFETCH(QString, path);
        QFETCH(QString, secret);
        QFETCH(ParamList, params);
        QFETCH(QString, expected);
        QCOMPARE(SignatureOf(path, secret, params), expected);
        ParamList list = params;
        QCOMPARE(SignRequest(path, secret, &list), QStringLiteral("_aop_signature=") + expected);
        for (const auto& [name, value] : list) QVERIFY(!name.isEmpty() && !value.isEmpty());
    }

    void signatureSortsInLowerCase() {
        // orderStatuswaitsellersend < pageNO1 < pageSize20, and RemarksX after orderEntryIds1 (r > o in lower
        // case).
        const QString secret = QStringLiteral("s");
        const ParamList params = {{QStringLiteral("pageSize"), QStringLiteral("20")},
                                  {QStringLiteral("RemarksX"), QString()},
                                  {QStringLiteral("Remarks"), QStringLiteral("X")},
                                  {QStringLiteral("pageNO"), QStringLiteral("1")},
                                  {QStringLiteral("orderEntryIds"), QStringLiteral("1")},
                                  {QStringLiteral("orderStatus"), QStringLiteral("waitsellersend")}};
        const ParamList sorted = {{QStringLiteral("orderEntryIds"), QStringLiteral("1")},
                                  {QStringLiteral("orderStatus"), QStringLiteral("waitsellersend")},
                                  {QStringLiteral("pageNO"), QStringLiteral("1")},
                                  {QStringLiteral("pageSize"), QStringLiteral("20")},
                                  {QStringLiteral("Remarks"), QStringLiteral("X")}};
        QCOMPARE(SignatureOf(QStringLiteral("p"), secret, params),
                 SignatureOf(QStringLiteral("p"), secret, sorted));
        // A path-only message: the pairs concatenated in that order after the path.
        QCOMPARE(
            SignatureOf(QStringLiteral("p"), secret, sorted),
            SignatureOf(QStringLiteral("porderEntryIds1orderStatuswaitsellersendpageNO1pageSize20RemarksX"),
                        secret, {}));
    }

    void answerReader() {
        const QString answer = QStringLiteral(
            R"({"result":{"success":true,"total":41,"toReturn":[{"id":2301000000000000001,"sumPayment":1250,"carriage":1000,)"
            R"("discount":null,"gmtPayment":"20130501100000000+0800","gmtCreate":"2013-05-01 09:59:58","buyerMemberId":"b1"}]}})");
        QVERIFY(AnswerSucceeded(answer));
        const ListPage page = ReadListPage(answer);
        QCOMPARE(page.total, qint64(41));
        QCOMPARE(page.records.Size(), qsizetype(1));
        const JsonNode order = page.records.At(0);
        QCOMPARE(order.Member("id").Int64Text(), QStringLiteral("2301000000000000001"));
        QCOMPARE(order.Member("sumPayment").YuanText(), QStringLiteral("12.5"));
        QCOMPARE(order.Member("carriage").YuanText(), QStringLiteral("10"));
        QCOMPARE(order.Member("discount").Text(), QStringLiteral("0"));
        QCOMPARE(order.Member("absent").Text(), QStringLiteral("0"));
        QCOMPARE(order.Member("absent").Int64(), qint64(0));
        QCOMPARE(order.Member("gmtPayment").Time(), QDateTime(QDate(2013, 5, 1), QTime(10, 0)));
        QCOMPARE(order.Member("gmtCreate").Time(), QDateTime(QDate(2013, 5, 1), QTime(9, 59, 58)));
        QCOMPARE(order.Member("buyerMemberId").Text(), QStringLiteral("b1"));
    }

    void answersWithoutRecords_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("empty object") << QStringLiteral("{}");
        QTest::newRow("html") << QStringLiteral("<html><body>502 Bad Gateway</body></html>");
        QTest::newRow("empty") << QString();
        QTest::newRow("error") << QStringLiteral(
            R"({"error_code":"401","error_message":"Request need user authorized"})");
        QTest::newRow("cut off") << QStringLiteral(R"({"result":{"success":true,"total":)");
    }
    void answersWithoutRecords() {
        QFETCH(QString, answer);
        const ListPage page = ReadListPage(answer);
        QCOMPARE(page.total, qint64(0));
        QCOMPARE(page.records.Size(), qsizetype(0));
        if (!answer.contains(QLatin1String("\"success\":true"))) QVERIFY(!AnswerSucceeded(answer));
    }

    void webAddress_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("port");
        QTest::newRow("no scheme, blanks") << QStringLiteral(" Example.COM/path ")
                                           << QStringLiteral("example.com") << QStringLiteral("/path") << 80;
        QTest::newRow("port") << QStringLiteral("http://host:8080/a") << QStringLiteral("host")
                              << QStringLiteral("/a") << 8080;
        QTest::newRow("no path") << QStringLiteral("http://host") << QStringLiteral("host")
                                 << QStringLiteral("/") << 80;
        QTest::newRow("query kept") << QStringLiteral("trade.x.com/order/a.do?_input_charset=UTF-8")
                                    << QStringLiteral("trade.x.com")
                                    << QStringLiteral("/order/a.do?_input_charset=UTF-8") << 80;
    }
    void webAddress() {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(QString, path);
        QFETCH(int, port);
        const WebAddress address = HttpClient::ParseWebAddress(url);
        QCOMPARE(address.host, host);
        QCOMPARE(address.path, path);
        QCOMPARE(address.port, port);
        QVERIFY(address.url.startsWith(QLatin1String("http")));
    }

    void webHeaders() {
        const QString url = QStringLiteral("http://h/a");
        const QString given = HttpClient::CompleteHeaders(QStringLiteral("accept: text/plain\r\n"), url, true,
                                                          QByteArray("a=1"));
        QCOMPARE(given.count(QStringLiteral("ccept:"), Qt::CaseInsensitive), 1);
        QVERIFY(given.contains(QStringLiteral("Referer: http://h/a\r\n")));
        QVERIFY(given.contains(QStringLiteral("Accept-Language: zh-cn\r\n")));
        QVERIFY(given.contains(QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n")));
        QVERIFY(given.contains(QStringLiteral("Content-Length: 3\r\n")));
        const QString empty_post = HttpClient::CompleteHeaders(QString(), url, true, QByteArray());
        QVERIFY(!empty_post.contains(QStringLiteral("Content-Type")));
        QVERIFY(!empty_post.contains(QStringLiteral("Content-Length")));
        QVERIFY(empty_post.startsWith(QStringLiteral("Accept: image/gif")));
    }

    void orderDetail() {
        // A buyer's remark and then the seller's, a message with real and escaped line breaks and a "|".
        const QString answer = QStringLiteral(
            R"({"result":{"success":true,"toReturn":[{"buyerFeedback":"快点\r\n发货|谢谢\\n","buyerMobile":"13800000000",)"
            R"("buyerPhone":"0571-1","refundStatus":"waitselleragree","orderEntries":[{"entryStatus":"waitsellersend"}],)"
            R"("remarks":[{"remark":"买家备注","memberId":"b1"},{"remark":"送赠品","memberId":"s1"}]}]}})");
        const OrderDetail detail = ParseOrderDetail(answer, QStringLiteral("s1"));
        QCOMPARE(detail.message, QStringLiteral("快点 发货|谢谢 "));
        QCOMPARE(detail.memo, QStringLiteral("送赠品"));
        QCOMPARE(detail.buyer_mobile, QStringLiteral("13800000000"));
        QCOMPARE(detail.buyer_phone, QStringLiteral("0571-1"));
        QCOMPARE(detail.status, QStringLiteral("waitselleragree"));
        QVERIFY(detail.ToText().endsWith(QStringLiteral("|waitselleragree|")));
        // Without a refund, the first line's status; without the seller's remark, no memo.
        const OrderDetail plain = ParseOrderDetail(
            QStringLiteral(
                R"({"result":{"toReturn":[{"orderEntries":[{"entryStatus":"success"},{"entryStatus":"x"}],"remarks":[{"remark":"r","memberId":"b1"}]}]}})"),
            QStringLiteral("s1"));
        QCOMPARE(plain.status, QStringLiteral("success"));
        QVERIFY(plain.memo.isEmpty());
        QVERIFY(!ParseOrderDetail(QString(), QStringLiteral("s1")).Fetched());
        QVERIFY(!ParseOrderDetail(QStringLiteral("<html>"), QStringLiteral("s1")).Fetched());
    }

    void memoTexts() {
        QCOMPARE(PrintedMemoText(QString(), QStringLiteral("圆通"), QStringLiteral("88")),
                 QStringLiteral("     已打印：圆通 88"));
        QCOMPARE(MemoRequestBody(QStringLiteral("123"), QStringLiteral("3"), QStringLiteral("a\r\n中")),
                 QStringLiteral("tradeId=123&remarkIcon=3&remark=%61%0D%0A%E4%B8%AD"));
        QCOMPARE(ClassifyMemoAnswer(QStringLiteral("{\"success\":false}")), MemoAnswer::kNotLoggedIn);
        QCOMPARE(ClassifyMemoAnswer(QStringLiteral("{\"success\":true}")), MemoAnswer::kDone);
        QCOMPARE(ClassifyMemoAnswer(QString()), MemoAnswer::kDone);
    }

    void publicIpAndCodes() {
        QCOMPARE(ReadPublicIp(QStringLiteral("<p>您的IP地址是：[1.2.3.4] 来自：杭州</p>"),
                              QStringLiteral("0.0.0.0")),
                 QStringLiteral("1.2.3.4"));
        QCOMPARE(ReadPublicIp(QStringLiteral("changed page"), QStringLiteral("0.0.0.0")),
                 QStringLiteral("0.0.0.0"));
        const QString redirect = QStringLiteral("http://127.0.0.1:1/oauth");
        QCOMPARE(TokenService::CodeFromAddress(QStringLiteral("http://127.0.0.1:1/oauth/?code=abc&state=1"),
                                               redirect)
                     .value(),
                 QStringLiteral("abc&state=1"));
        QVERIFY(!TokenService::CodeFromAddress(QStringLiteral("http://127.0.0.1:1/auth/authorize.htm"),
                                               redirect));
    }
};

QTEST_APPLESS_MAIN(PlatformUnitsTest)
#include "test_platform_units.moc"
