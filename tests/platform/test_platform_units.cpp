#include <QTest>

#include "market/alibaba/AlibabaMarketplace.h"
#include "market/alibaba/AlibabaOrders.h"
#include "platform/ApiSignature.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/OpenApi.h"
#include "platform/PublicIp.h"
#include "platform/TokenService.h"
#include "printing/SellerMemo.h"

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

    void successIsReadFromTheParsedAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("compact") << QStringLiteral(R"({"result":{"success":true}})") << true;
        QTest::newRow("blanks") << QStringLiteral("{ \"result\" : {\n \"success\" : true } }") << true;
        QTest::newRow("top level") << QStringLiteral(R"({"success": true})") << true;
        QTest::newRow("false") << QStringLiteral(R"({"result":{"success":false}})") << false;
        QTest::newRow("as text") << QStringLiteral(R"({"result":{"success":"true"}})") << false;
        QTest::newRow("in a message")
            << QStringLiteral("{\"error_message\":\"\\\"success\\\":true\"}") << false;
        QTest::newRow("cut off") << QStringLiteral(R"({"result":{"success":true,"total":)") << false;
    }
    void successIsReadFromTheParsedAnswer() {
        QFETCH(QString, answer);
        QFETCH(bool, succeeded);
        QCOMPARE(AnswerSucceeded(answer), succeeded);
        // A shipment's answer is read by the same rule.
        QCOMPARE(ReadShipmentAnswer(answer).accepted, succeeded);
    }

    void idsStayTextAndMustBeWholePositiveNumbers_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("id");
        QTest::newRow("number") << QStringLiteral("2301000000000000001")
                                << QStringLiteral("2301000000000000001");
        QTest::newRow("text") << QStringLiteral("\" 7002 \"") << QStringLiteral("7002");
        QTest::newRow("beyond 63 bits")
            << QStringLiteral("18446744073709551614") << QStringLiteral("18446744073709551614");
        QTest::newRow("long text") << QStringLiteral("\"123456789012345678901234567890\"")
                                   << QStringLiteral("123456789012345678901234567890");
        // json-c holds a larger number at 2^64 - 1, so that value may stand for any id.
        QTest::newRow("beyond 64 bits") << QStringLiteral("123456789012345678901234567890") << QString();
        QTest::newRow("zero") << QStringLiteral("0") << QString();
        QTest::newRow("negative") << QStringLiteral("-5") << QString();
        QTest::newRow("fraction") << QStringLiteral("1.5") << QString();
        QTest::newRow("exponent") << QStringLiteral("1e5") << QString();
        QTest::newRow("word") << QStringLiteral("\"abc\"") << QString();
        QTest::newRow("leading zero") << QStringLiteral("\"0123\"") << QString();
        QTest::newRow("null") << QStringLiteral("null") << QString();
        QTest::newRow("object") << QStringLiteral("{}") << QString();
    }
    void idsStayTextAndMustBeWholePositiveNumbers() {
        QFETCH(QString, value);
        QFETCH(QString, id);
        QCOMPARE(JsonNode::Parse(QStringLiteral("{\"id\":") + value + QLatin1Char('}')).Member("id").IdText(),
                 id);
        QCOMPARE(JsonNode::Parse(QStringLiteral("{}")).Member("id").IdText(), QString());
    }

    void textsKeepWhatFollowsANul() {
        const JsonNode text = JsonNode::Parse(QStringLiteral(R"({"m":"a\u0000b"})")).Member("m");
        QCOMPARE(text.Text(), QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    }

    // The seller's memo wherever the answer puts it; the order waits while any of its lines waits.
    void detailShapes_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("memo_known");
        QTest::addColumn<QString>("status");
        const QString waiting = QStringLiteral(R"("orderEntries":[{"entryStatus":"waitsellersend"}])");
        QTest::newRow("member id first")
            << QStringLiteral(R"({%1,"remarks":[{"memberId":"s1","remark":"mine"}]})").arg(waiting)
            << QStringLiteral("mine") << true << QStringLiteral("waitsellersend");
        QTest::newRow("another list name, buyer last")
            << QStringLiteral(
                   R"({%1,"sellerRemarkList":[{"remark":"mine","memberId":"s1"},{"remark":"theirs","memberId":"b1"}]})")
                   .arg(waiting)
            << QStringLiteral("mine") << true << QStringLiteral("waitsellersend");
        QTest::newRow("nested deeper")
            << QStringLiteral(R"({%1,"extra":{"memo":{"items":[{"remark":"deep","memberId":"s1"}]}}})")
                   .arg(waiting)
            << QStringLiteral("deep") << true << QStringLiteral("waitsellersend");
        QTest::newRow("only the buyer's")
            << QStringLiteral(R"({%1,"remarks":[{"remark":"theirs","memberId":"b1"}]})").arg(waiting)
            << QString() << true << QStringLiteral("waitsellersend");
        QTest::newRow("no remarks at all") << QStringLiteral(R"({%1})").arg(waiting) << QString() << false
                                           << QStringLiteral("waitsellersend");
        QTest::newRow("first line cancelled")
            << QStringLiteral(
                   R"({"orderEntries":[{"entryStatus":"cancel"},{"entryStatus":"waitsellersend"}],"remarks":[]})")
            << QString() << false << QStringLiteral("waitsellersend");
        QTest::newRow("every line done")
            << QStringLiteral(R"({"orderEntries":[{"entryStatus":"cancel"},{"entryStatus":"success"}]})")
            << QString() << false << QStringLiteral("cancel");
    }
    void detailShapes() {
        QFETCH(QString, order);
        QFETCH(QString, memo);
        QFETCH(bool, memo_known);
        QFETCH(QString, status);
        const OrderDetail detail =
            ParseOrderDetail(QStringLiteral(R"({"result":{"success":true,"toReturn":[%1]}})").arg(order),
                             QStringLiteral("s1"));
        QCOMPARE(detail.memo, memo);
        QCOMPARE(detail.memo_known, memo_known);
        QCOMPARE(detail.status, status);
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
        QCOMPARE(ClassifyMemoAnswer(QString()), MemoAnswer::kNoAnswer);
        QCOMPARE(ClassifyMemoAnswer(QStringLiteral("<html>502</html>")), MemoAnswer::kNoAnswer);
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
