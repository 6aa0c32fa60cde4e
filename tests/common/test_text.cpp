/*
 * Checks the text helpers against fixed examples and against Qt's own behaviour: GB18030 and Big5
 * conversion, byte-counted GBK lengths and cuts, searching and replacing, percent-encoding,
 * trimming, date and number formatting, and the quick search, remove and split forms. Many checks
 * are data-driven. A _data slot adds named rows, and the slot of the same name fetches each row's
 * columns with QFETCH, so every row runs the same assertions. The slots share no state.
 */
#include <QTest>

#include "common/DateTimeText.h"
#include "common/NumberText.h"
#include "common/TextCodec.h"
#include "common/TextUtil.h"

using namespace oa;

// Each private slot is one test case run by QTest, and the ones ending in _data only supply rows
// for their partner slot.
class TextTest : public QObject {
    Q_OBJECT
  private slots:
    // The rows cover plain ASCII, characters inside GBK, characters outside the Basic Multilingual
    // Plane that GBK cannot hold, and a null string, which must come back equal.
    void codecsRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("abc 123");
        QTest::newRow("gbk") << QStringLiteral("浙江省 杭州市");
        QTest::newRow("beyond gbk") << QStringLiteral("𠀀 and 😀");
        QTest::newRow("empty") << QString();
    }
    void codecsRoundTrip() {
        QFETCH(QString, text);
        // Encoding and then decoding must give the text back unchanged, so characters GBK lacks
        // must survive rather than be replaced.
        QCOMPARE(DecodeGb18030(EncodeGb18030(text)), text);
    }

    void gbkBytesReadUnchanged() {
        // "中文" in GBK (code page 936) is D6 D0 CE C4; GB18030 reads and writes the same bytes.
        const QByteArray gbk = QByteArray::fromHex("d6d0cec4");
        QCOMPARE(DecodeGb18030(gbk), QStringLiteral("中文"));
        QCOMPARE(EncodeGb18030(QStringLiteral("中文")), gbk);
    }

    // The Big5 bytes come from EncodeBig5 itself, so this checks that the Big5 pair round-trips
    // and that the conversion maps the traditional forms to their simplified ones.
    void big5ToSimplified() {
        // "臺灣資料" in Big5.
        const QByteArray big5 = EncodeBig5(QStringLiteral("臺灣資料"));
        QCOMPARE(DecodeBig5(big5), QStringLiteral("臺灣資料"));
        QCOMPARE(Big5ToGbkSimplified(big5), QStringLiteral("台湾资料"));
        // Every character here takes two bytes in both encodings, so the simplified text's GBK
        // length equals the Big5 byte count: four characters, eight bytes.
        QCOMPARE(GbkByteLength(Big5ToGbkSimplified(big5)), qsizetype(big5.size()));
    }

    // Each row gives the GBK byte length and the text kept by cutting that many bytes from the
    // front and from the back. A cut keeps only whole characters that fit. For "a韩国" (1+2+2 = 5
    // bytes), a cut of 2 from the front ends inside 韩 and keeps "a", while 2 from the back is
    // exactly "国".
    void byteLengthAndCuts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("front");
        QTest::addColumn<QString>("back");
        QTest::newRow("ascii") << QStringLiteral("abcdef") << 6 << 4 << QStringLiteral("abcd")
                               << QStringLiteral("cdef");
        QTest::newRow("chinese even")
            << QStringLiteral("韩国服装") << 8 << 4 << QStringLiteral("韩国") << QStringLiteral("服装");
        QTest::newRow("cut inside a character")
            << QStringLiteral("a韩国") << 5 << 2 << QStringLiteral("a") << QStringLiteral("国");
        QTest::newRow("cut of 3 before chinese")
            << QStringLiteral("韩国") << 4 << 3 << QStringLiteral("韩") << QStringLiteral("国");
        // The emoji counts as four bytes, so the length is 1+4+1 = 6, and three bytes from either
        // end reach into the emoji and keep only the single letter.
        QTest::newRow("four-byte character")
            << QStringLiteral("a😀b") << 6 << 3 << QStringLiteral("a") << QStringLiteral("b");
        // A cut larger than the text returns the whole text from both ends.
        QTest::newRow("longer than text")
            << QStringLiteral("3270") << 4 << 10 << QStringLiteral("3270") << QStringLiteral("3270");
        // Zero and negative cuts both give an empty result.
        QTest::newRow("zero") << QStringLiteral("abc") << 3 << 0 << QString() << QString();
        QTest::newRow("negative") << QStringLiteral("abc") << 3 << -1 << QString() << QString();
    }
    void byteLengthAndCuts() {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(int, cut);
        QFETCH(QString, front);
        QFETCH(QString, back);
        QCOMPARE(GbkByteLength(text), qsizetype(bytes));
        // Both cuts return string views, converted here so that QStrings are compared.
        QCOMPARE(GbkByteFront(text, cut).toString(), front);
        QCOMPARE(GbkByteBack(text, cut).toString(), back);
    }

    // TextBetween returns what lies between the first left and the first right after it. A right
    // that only appears before left is ignored. A missing left, a missing right or nothing in
    // between all give an empty string.
    void textBetween_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ip page") << QStringLiteral("您的IP地址是：[1.2.3.4] 来自")
                                 << QStringLiteral("您的IP地址是：[") << QStringLiteral("]")
                                 << QStringLiteral("1.2.3.4");
        QTest::newRow("right before left is skipped")
            << QStringLiteral("]x[ab]") << QStringLiteral("[") << QStringLiteral("]") << QStringLiteral("ab");
        QTest::newRow("first left wins") << QStringLiteral("<a>1</a><a>2</a>") << QStringLiteral("<a>")
                                         << QStringLiteral("</a>") << QStringLiteral("1");
        QTest::newRow("no left") << QStringLiteral("abc") << QStringLiteral("[") << QStringLiteral("]")
                                 << QString();
        QTest::newRow("no right") << QStringLiteral("[abc") << QStringLiteral("[") << QStringLiteral("]")
                                  << QString();
        QTest::newRow("empty between")
            << QStringLiteral("[]") << QStringLiteral("[") << QStringLiteral("]") << QString();
    }
    void textBetween() {
        QFETCH(QString, source);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, expected);
        QCOMPARE(TextBetween(source, left, right), expected);
    }

    // The second case's source holds literal backslashes, not control characters. "\r\n" turns
    // A\r\nb\nC into "A b\nC", and the empty pair is skipped. "\N" then matches "\n" regardless of
    // case, giving "A b C", and "c" matches "C", giving "A b d".
    void replaceEach() {
        const QString url = QStringLiteral("client_id=YOUR_APPKEY&redirect_uri=YOUR_REDIRECT_URI&code=CODE");
        // Case-sensitive: the placeholder CODE leaves the parameter name code alone.
        QCOMPARE(ReplaceEach(url,
                             {{QStringLiteral("YOUR_APPKEY"), QStringLiteral("123")},
                              {QStringLiteral("YOUR_REDIRECT_URI"), QStringLiteral("http://x")},
                              {QStringLiteral("CODE"), QStringLiteral("c0de")}},
                             Qt::CaseSensitive),
                 QStringLiteral("client_id=123&redirect_uri=http://x&code=c0de"));
        // Case-insensitive, applied in turn to the result of the previous pair; an empty "from" does nothing.
        QCOMPARE(ReplaceEach(QStringLiteral("A\\r\\nb\\nC"),
                             {{QStringLiteral("\\r\\n"), QStringLiteral(" ")},
                              {QString(), QStringLiteral("x")},
                              {QStringLiteral("\\N"), QStringLiteral(" ")},
                              {QStringLiteral("c"), QStringLiteral("d")}},
                             Qt::CaseInsensitive),
                 QStringLiteral("A b d"));
    }

    // Every UTF-8 byte is written as % and two upper-case hex digits, even letters, digits and
    // -._~, so "中" becomes three escapes.
    void percentEncode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("every byte") << QStringLiteral("a 中") << QStringLiteral("%61%20%E4%B8%AD");
        QTest::newRow("line feed") << QStringLiteral("\n") << QStringLiteral("%0A");
        QTest::newRow("unreserved too") << QStringLiteral("Z9-._~") << QStringLiteral("%5A%39%2D%2E%5F%7E");
        QTest::newRow("empty") << QString() << QString();
    }
    void percentEncode() {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(PercentEncode(text), encoded);
    }

    // ASCII blanks, tabs and the ideographic space U+3000 are stripped from both ends, but a
    // U+3000 between other characters is kept.
    void trimBlanks() {
        QCOMPARE(TrimBlanks(QStringLiteral("\u3000 韩国 \u3000\t")), QStringLiteral("韩国"));
        QCOMPARE(TrimBlanks(QStringLiteral("a\u3000b")), QStringLiteral("a\u3000b"));
    }

    // Dates and times are written with zero-padded fields, and the date-time form reads back to
    // the same value. An empty string reads as an invalid QDateTime.
    void dateTexts() {
        QCOMPARE(DateText(QDate(2013, 3, 5)), QStringLiteral("2013-03-05"));
        QCOMPARE(DateTimeText(QDateTime(QDate(2013, 3, 5), QTime(7, 8, 9))),
                 QStringLiteral("2013-03-05 07:08:09"));
        QCOMPARE(ReadDateTimeText(QStringLiteral("2013-03-05 07:08:09")),
                 QDateTime(QDate(2013, 3, 5), QTime(7, 8, 9)));
        QVERIFY(!ReadDateTimeText(QString()).isValid());
    }

    // Trailing zero units are left off. Zero seconds drop 秒, zero minutes and seconds drop 分 as
    // well, and midnight drops the hour too, leaving only the date. A zero is written only when a
    // later unit is non-zero, as in 9时0分30秒, and no field is zero-padded.
    void chineseDateTimeText_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("full") << QDateTime(QDate(2013, 5, 1), QTime(9, 5, 30))
                              << QStringLiteral("2013年5月1日9时5分30秒");
        QTest::newRow("zero seconds")
            << QDateTime(QDate(2013, 5, 1), QTime(9, 5, 0)) << QStringLiteral("2013年5月1日9时5分");
        QTest::newRow("whole hour") << QDateTime(QDate(2013, 12, 11), QTime(9, 0, 0))
                                    << QStringLiteral("2013年12月11日9时");
        QTest::newRow("zero minutes only")
            << QDateTime(QDate(2013, 5, 1), QTime(9, 0, 30)) << QStringLiteral("2013年5月1日9时0分30秒");
        QTest::newRow("midnight") << QDateTime(QDate(2013, 5, 1), QTime(0, 0, 0))
                                  << QStringLiteral("2013年5月1日");
        QTest::newRow("after midnight")
            << QDateTime(QDate(2013, 5, 1), QTime(0, 0, 1)) << QStringLiteral("2013年5月1日0时0分1秒");
    }
    void chineseDateTimeText() {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(ChineseDateTimeText(time), text);
        // The text must read back to the same QDateTime, so units left off must be taken as zero.
        QCOMPARE(ReadChineseDateTimeText(text), time);
    }

    // Empty text, a word instead of a date, a day February lacks and an hour past 23 must all fail
    // to read.
    void unreadableChineseTimeIsLongPast_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("garbage") << QStringLiteral("昨天");
        QTest::newRow("impossible date") << QStringLiteral("2013年2月30日");
        QTest::newRow("impossible hour") << QStringLiteral("2013年2月3日25时");
    }
    void unreadableChineseTimeIsLongPast() {
        QFETCH(QString, text);
        const QDateTime time = ReadChineseDateTimeText(text);
        QCOMPARE(time, LongPast());
        // A failed read gives LongPast(), which must lie more than eight hours (8 × 3600 seconds)
        // before midnight on 1 January 2000.
        QVERIFY(time.secsTo(QDateTime(QDate(2000, 1, 1), QTime(0, 0))) > 8 * 3600);
    }

    // Trailing zeros and a bare decimal point are removed, and negative zero prints without a
    // sign. The sum 0.1 + 0.2, slightly above 0.3 in binary, prints as 0.3, and the long value is
    // rounded to 1234567.891235, thirteen significant digits.
    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing zero") << 12.50 << QStringLiteral("12.5");
        QTest::newRow("whole") << 10.00 << QStringLiteral("10");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("binary noise") << 0.1 + 0.2 << QStringLiteral("0.3");
        QTest::newRow("thirteen digits") << 1234567.891234567 << QStringLiteral("1234567.891235");
        QTest::newRow("fen to yuan") << 1250 / 100.0 << QStringLiteral("12.5");
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberText(value), text);
    }

    // The quick forms must read exactly as Qt's own: toLongLong, remove and split.
    void wholeNumberReadsAsToLongLong() {
        // Signs, leading zeros, trailing letters, a value beyond the 64-bit range, full-width
        // digits and a leading ideographic space must each give exactly what
        // trimmed().toLongLong() gives, which is 0 whenever Qt cannot read the text.
        for (const QString& text :
             {QStringLiteral("3"), QStringLiteral(" 12 "), QString(), QStringLiteral("abc"),
              QStringLiteral("-5"), QStringLiteral("+7"), QStringLiteral("007"), QStringLiteral("12a"),
              QStringLiteral("999999999999999999"), QStringLiteral("9999999999999999999"),
              QStringLiteral("１２"), QStringLiteral("\u30003")})
            QCOMPARE(WholeNumber(text), text.trimmed().toLongLong());
    }
    // The rows probe the edges of substring search. They include overlapping matches in "aaaaa",
    // matches at both ends, a needle longer than what remains, and a partial match that must
    // restart at the separator's first character. Separators at the very ends make split produce
    // empty parts.
    void shortSearchesMatchQt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::newRow("three blanks") << QStringLiteral("a   b  c") << QStringLiteral("  ");
        QTest::newRow("overlapping") << QStringLiteral("aaaaa") << QStringLiteral("aa");
        QTest::newRow("at both ends") << QStringLiteral("(1)x(1)") << QStringLiteral("(1)");
        QTest::newRow("cut short at the end") << QStringLiteral("x(31") << QStringLiteral("(310)");
        QTest::newRow("none") << QStringLiteral("浙江省 杭州市") << QStringLiteral("颜色：");
        QTest::newRow("every character") << QStringLiteral("☆☆") << QStringLiteral("☆");
        QTest::newRow("empty text") << QString() << QStringLiteral(" + ");
        QTest::newRow("separators at the ends") << QStringLiteral(" + a + + b + ") << QStringLiteral(" + ");
        QTest::newRow("a separator's start") << QStringLiteral("a | b| + c|") << QStringLiteral("| + ");
    }
    void shortSearchesMatchQt() {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QCOMPARE(IndexOfShort(text, needle), text.indexOf(needle));
        // Searching from index 2 checks that the start offset is honoured; in "aaaaa", "aa" is
        // then found at 2 rather than 0.
        QCOMPARE(IndexOfShort(text, needle, 2), text.indexOf(needle, 2));
        QString removed = text;
        RemoveAll(removed, needle);
        // RemoveAll changes its argument in place, and QString::remove on a copy gives the
        // expected text, so "aaaaa" without "aa" must leave "a".
        QCOMPARE(removed, QString(text).remove(needle));
        // SplitParts yields views, which are turned into a QStringList so the result compares with
        // QString::split, empty parts included.
        const auto as_list = [](const TextParts& parts) {
            QStringList list;
            for (QStringView part : parts) list.append(part.toString());
            return list;
        };
        QCOMPARE(as_list(SplitParts(text, needle)), text.split(needle));
        // The single-character overload is checked with the needle's first character.
        QCOMPARE(as_list(SplitParts(text, needle.front())), text.split(needle.front()));
    }
};

// Generates main, which runs every private slot without creating an application object.
QTEST_APPLESS_MAIN(TextTest)
#include "test_text.moc"
