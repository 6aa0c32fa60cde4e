#include <QAbstractItemModelTester>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "common/TextCodec.h"
#include "config/ShortNameFile.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderEdits.h"
#include "orders/OrderLists.h"
#include "orders/PrintStates.h"
#include "orders/ReceiverInfo.h"
#include "orders/StationClaims.h"
#include "printing/PrintRun.h"
#include "store/OrderStore.h"
#include "store/Schema.h"
#include "support/OrderFixtures.h"
#include "support/TestStores.h"
#include "sync/OrderDetail.h"

using namespace oa;

namespace {

const QDateTime kNow(QDate(2013, 12, 12), QTime(15, 0));

QStringList Column(const OrderListModel& list, OrderColumn column) {
    QStringList texts;
    for (int row = 0; row < list.rowCount(); ++row) texts.append(list.Cell(row, static_cast<int>(column)));
    return texts;
}

}  // namespace

class OrderViewsTest : public QObject {
    Q_OBJECT
  public:
    explicit OrderViewsTest(TestStores& stores) : stores_(stores) {}

  private:
    TestStores& stores_;
    QTemporaryDir dir_;
    std::unique_ptr<OrderStore> Store(const QString& name) { return stores_.Open(name); }

  private slots:
    // Each list column is described once, in any order; what it shows is a column of the order table.
    void everyListColumnIsDescribedOnceOverAStoredField() {
        const TableDefinition* orders = FindTable(QStringLiteral("订单详表"));
        QVERIFY(orders);
        QSet<QString> headers;
        for (int c = 0; c < kShippedListColumnCount; ++c) {
            const OrderColumnInfo& info = OrderColumnAt(c);
            QCOMPARE(Col(info.column), c);
            QVERIFY2(info.field.isEmpty() || orders->HasColumn(info.field), qPrintable(info.field));
            headers.insert(info.header);
        }
        QCOMPARE(headers.size(), kShippedListColumnCount);
    }

    void routingAndCaptions() {
        auto store = Store(QStringLiteral("routing.db"));
        const QStringList statuses = {QStringLiteral("waitsellersend"),   QStringLiteral("alreadysend"),
                                      QStringLiteral("waitbuyerreceive"), QStringLiteral("refundsuccess"),
                                      QStringLiteral("部分已发货"),       QString()};
        for (int i = 0; i < statuses.size(); ++i)
            QVERIFY(AddOrder(*store, QString::number(100 + i), statuses[i], kNow.addSecs(-i * 60)));
        OrderLists lists;
        QCOMPARE(lists.Caption(OrderListId::kWaiting), QStringLiteral("等待发货"));
        QVERIFY(lists.Fill(*store, PaidSinceSql(), PaidSinceValues(kNow, 3)));
        QStringList captions;
        for (int i = 0; i < kOrderListCount; ++i) captions.append(lists.Caption(static_cast<OrderListId>(i)));
        QCOMPARE(captions, (QStringList{QStringLiteral("待发货(1)"), QStringLiteral("退款中(0)"),
                                        QStringLiteral("已发货(2)"), QStringLiteral("暂时不发货(0)"),
                                        QStringLiteral("交易成功(0)"), QStringLiteral("交易关闭(2)"),
                                        QStringLiteral("部分发货(1)")}));
        // Inserted at the top: the oldest order stands first.
        QCOMPARE(Column(lists.List(OrderListId::kShipped), OrderColumn::kOrderNumber),
                 (QStringList{QStringLiteral("102"), QStringLiteral("101")}));
        QCOMPARE(lists.List(OrderListId::kShipped).columnCount(), 35);
        // The model keeps Qt's model rules through a refill, check changes, edits and removals.
        OrderListModel& shipped = lists.List(OrderListId::kShipped);
        QAbstractItemModelTester tester(&shipped, QAbstractItemModelTester::FailureReportingMode::QtTest);
        shipped.SetChecked(0, true);
        shipped.SetCell(1, 16, QStringLiteral("memo"));
        shipped.SortByColumn(17, 1);
        shipped.RemoveRowAt(0);
        QVERIFY(lists.Fill(*store, PaidSinceSql(), PaidSinceValues(kNow, 3)));
        QCOMPARE(lists.List(OrderListId::kWaiting).columnCount(), 33);
    }

    void timeWindowAndOrder() {
        auto store = Store(QStringLiteral("window.db"));
        // LoadPaidSince(1) on 12 December selects orders paid after 2013-12-11 00:00:00.
        QVERIFY(AddOrder(*store, QStringLiteral("old"), QStringLiteral("waitsellersend"),
                         QDateTime(QDate(2013, 12, 10), QTime(23, 59, 59))));
        QVERIFY(AddOrder(*store, QStringLiteral("11"), QStringLiteral("waitsellersend"),
                         QDateTime(QDate(2013, 12, 12), QTime(11, 0))));
        QVERIFY(AddOrder(*store, QStringLiteral("09"), QStringLiteral("waitsellersend"),
                         QDateTime(QDate(2013, 12, 12), QTime(9, 0))));
        QVERIFY(AddOrder(*store, QStringLiteral("10"), QStringLiteral("waitsellersend"),
                         QDateTime(QDate(2013, 12, 12), QTime(10, 0))));
        QVERIFY(AddOrder(*store, QStringLiteral("edge"), QStringLiteral("waitsellersend"),
                         QDateTime(QDate(2013, 12, 11), QTime(0, 0, 1))));
        OrderLists lists;
        lists.Fill(*store, PaidSinceSql(), PaidSinceValues(kNow, 1));
        QCOMPARE(Column(lists.List(OrderListId::kWaiting), OrderColumn::kOrderNumber),
                 (QStringList{QStringLiteral("edge"), QStringLiteral("09"), QStringLiteral("10"),
                              QStringLiteral("11")}));
        QCOMPARE(TimeFilterDays(5), 60);
        QCOMPARE(TimeFilterDays(-1), 0);
    }

    // Rows are packed into shared blocks that a refill writes over: across refills that grow and shrink the
    // lists, a row longer than a block, edits, checks, sorts and removals, every cell reads back as stored.
    void rowsReadBackExactlyAcrossRefills() {
        auto store = Store(QStringLiteral("blocks.db"));
        const auto message = [](int i) {
            return i == 7 ? QString(70000, QChar(u'长')) : QStringLiteral("留言%1 ").arg(i).repeated(i % 40);
        };
        {
            OrderStore::Transaction transaction(*store);
            for (int i = 0; i < 900; ++i)
                QVERIFY(AddOrder(*store, QString::number(10000 + i),
                                 i % 3 ? QStringLiteral("waitsellersend") : QStringLiteral("success"),
                                 kNow.addSecs(-i * 300), {{QStringLiteral("买家留言"), message(i)}}));
            QVERIFY(transaction.Commit());
        }
        // Orders paid since the start of the day 1, 3 and again 1 day back: 900 fit in 3 days, fewer in 1.
        OrderLists lists;
        for (const int days : {1, 3, 1, 3}) {
            QVERIFY(lists.Fill(*store, PaidSinceSql(), PaidSinceValues(kNow, days)));
            for (const OrderListId id : {OrderListId::kWaiting, OrderListId::kSucceeded}) {
                const OrderListModel& list = lists.List(id);
                QVERIFY(list.rowCount() > 0);
                for (int row = 0; row < list.rowCount(); ++row) {
                    const int i = list.Cell(row, OrderColumn::kOrderNumber).toInt() - 10000;
                    QCOMPARE(list.Cell(row, OrderColumn::kBuyerMessage), message(i));
                    QCOMPARE(list.Cell(row, OrderColumn::kBuyer), QStringLiteral("buyer%1").arg(10000 + i));
                    if (row > 0) QVERIFY(list.Cell(row - 1, OrderColumn::kOrderNumber).toInt() > 10000 + i);
                }
            }
        }
        QCOMPARE(lists.List(OrderListId::kWaiting).rowCount(), 600);
        // An edit and a check follow their order through a sort and a removal.
        OrderListModel& waiting = lists.List(OrderListId::kWaiting);
        const QString edited = waiting.Cell(5, OrderColumn::kOrderNumber);
        waiting.SetCell(5, Col(OrderColumn::kSellerMemo), QStringLiteral("改过的备注"));
        waiting.SetChecked(5, true);
        waiting.SortByColumn(Col(OrderColumn::kOrderNumber), 3);
        waiting.RemoveRowAt(0);
        int found = -1;
        for (int row = 0; row < waiting.rowCount(); ++row) {
            const bool is_edited = waiting.Cell(row, OrderColumn::kOrderNumber) == edited;
            if (is_edited) found = row;
            QCOMPARE(waiting.IsChecked(row), is_edited);
            QCOMPARE(waiting.Cell(row, OrderColumn::kSellerMemo),
                     is_edited ? QStringLiteral("改过的备注") : QString());
        }
        QVERIFY(found >= 0);
        QCOMPARE(waiting.rowCount(), 599);
    }

    void cellFormats() {
        auto store = Store(QStringLiteral("formats.db"));
        QVERIFY(AddOrder(*store, QStringLiteral("f1"), QStringLiteral("waitsellersend"),
                         QDateTime(QDate(2013, 12, 12), QTime(7, 8, 9)),
                         {{QStringLiteral("商品总价"), 12.50},
                          {QStringLiteral("邮费"), 10.0},
                          {QStringLiteral("数量"), 3},
                          {QStringLiteral("卖家发货时间"), QStringLiteral("2000-01-01 00:00:00")}}));
        QVERIFY(AddOrder(*store, QStringLiteral("f2"), QStringLiteral("waitsellersend"),
                         QDateTime(QDate(2013, 12, 12), QTime(8, 0)),
                         {{QStringLiteral("卖家发货时间"), QDateTime(QDate(2013, 12, 12), QTime(0, 0))}}));
        OrderLists lists;
        lists.Fill(*store, PaidSinceSql(), PaidSinceValues(kNow, 3));
        const OrderListModel& list = lists.List(OrderListId::kWaiting);
        QCOMPARE(list.Cell(0, 5), QStringLiteral("2013-12-12 07:08:09"));
        QCOMPARE(list.Cell(0, 6), QString());
        QCOMPARE(list.Cell(1, 6), QStringLiteral("2013-12-12 00:00:00"));
        QCOMPARE(list.Cell(0, 7), QStringLiteral("3"));
        QCOMPARE(list.Cell(0, 9), QStringLiteral("12.5"));
        QCOMPARE(list.Cell(0, 10), QStringLiteral("10"));
        QCOMPARE(list.Cell(0, 11), QString());
        QVERIFY(list.Cell(0, 32).toLongLong() > 0);
    }

    void sortAlternatesAcrossListsAndColumns() {
        auto store = Store(QStringLiteral("sort.db"));
        const QList<int> quantities = {2, 10, 9};
        const QList<double> totals = {12.75, 100, 12.5};
        for (int i = 0; i < 3; ++i)
            QVERIFY(AddOrder(
                *store, QString::number(i), QStringLiteral("waitsellersend"), kNow.addSecs(-3600 * (3 - i)),
                {{QStringLiteral("数量"), quantities[i]}, {QStringLiteral("商品总价"), totals[i]}}));
        QVERIFY(AddOrder(*store, QStringLiteral("s"), QStringLiteral("success"), kNow));
        OrderLists lists;
        lists.Fill(*store, PaidSinceSql(), PaidSinceValues(kNow, 3));
        OrderListModel& list = lists.List(OrderListId::kWaiting);
        list.SortByColumn(7, 3);
        QCOMPARE(Column(list, OrderColumn::kQuantity),
                 (QStringList{QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10")}));
        list.SortByColumn(7, 3);
        QCOMPARE(Column(list, OrderColumn::kQuantity),
                 (QStringList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("2")}));
        lists.List(OrderListId::kSucceeded).SortByColumn(0, 1);  // the third sort, on another list, ascends
        list.SortByColumn(9, 4);                                 // the fourth descends
        QCOMPARE(Column(list, OrderColumn::kTotal),
                 (QStringList{QStringLiteral("100"), QStringLiteral("12.75"), QStringLiteral("12.5")}));
        list.SortByColumn(9, 4);
        QCOMPARE(Column(list, OrderColumn::kTotal),
                 (QStringList{QStringLiteral("12.5"), QStringLiteral("12.75"), QStringLiteral("100")}));
    }

    void receiverParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>(
            "parts");  // name, phone, mobile, province, city, district, street, postcode
        QTest::newRow("stored form")
            << QStringLiteral("张三, 13800000000, 0571-1234, 浙江省 杭州市 西湖区 文三路1号(310012)")
            << QStringList{QStringLiteral("张三"),        QStringLiteral("0571-1234"),
                           QStringLiteral("13800000000"), QStringLiteral("浙江省"),
                           QStringLiteral("杭州市"),      QStringLiteral("西湖区"),
                           QStringLiteral("文三路1号"),   QStringLiteral("310012")};
        QTest::newRow("mobile missing")
            << QStringLiteral("李四, , 0571-1234, 浙江省 杭州市 西湖区 文三路2号(310012)")
            << QStringList{QStringLiteral("李四"),      QStringLiteral("0571-1234"), QString(),
                           QStringLiteral("浙江省"),    QStringLiteral("杭州市"),    QStringLiteral("西湖区"),
                           QStringLiteral("文三路2号"), QStringLiteral("310012")};
        QTest::newRow("no phone") << QStringLiteral(
                                         "王五, 13900000000,  , 上海 上海市 浦东新区 世纪大道 88号(200120)")
                                  << QStringList{QStringLiteral("王五"),         QString(),
                                                 QStringLiteral("13900000000"),  QStringLiteral("上海"),
                                                 QStringLiteral("上海市"),       QStringLiteral("浦东新区"),
                                                 QStringLiteral("世纪大道88号"), QStringLiteral("200120")};
        QTest::newRow("two parts") << QStringLiteral("赵六, 13700000000(000000)")
                                   << QStringList{QString(), QString(), QString(), QString(),
                                                  QString(), QString(), QString(), QStringLiteral("000000")};
        QTest::newRow("three parts, three pieces")
            << QStringLiteral("钱七,13600000000,北京 北京市 建国路(100022)")
            << QStringList{QStringLiteral("钱七"),        QString(),
                           QStringLiteral("13600000000"), QStringLiteral("北京"),
                           QStringLiteral("北京市"),      QString(),
                           QStringLiteral("建国路"),      QStringLiteral("100022")};
        QTest::newRow("address third")
            << QStringLiteral("孙八, 13500000000, 广东省 广州市 天河区 体育西路, 5号(510620)")
            << QStringList{QStringLiteral("孙八"),        QString(),
                           QStringLiteral("13500000000"), QStringLiteral("广东省"),
                           QStringLiteral("广州市"),      QStringLiteral("天河区"),
                           QStringLiteral("体育西路5号"), QStringLiteral("510620")};
        QTest::newRow("empty") << QString() << QStringList{QString(), QString(), QString(), QString(),
                                                           QString(), QString(), QString(), QString()};
        QTest::newRow("one piece of area") << QStringLiteral("周九, 1, 2, 远方(123456)")
                                           << QStringList{QStringLiteral("周九"),
                                                          QStringLiteral("2"),
                                                          QStringLiteral("1"),
                                                          QStringLiteral("远方"),
                                                          QString(),
                                                          QString(),
                                                          QString(),
                                                          QStringLiteral("123456")};
        QTest::newRow("joined street makes the post code again")
            << QStringLiteral("甲, 1, 2, 省 市 区 路(3100 12)号(310012)")
            << QStringList{QStringLiteral("甲"),   QStringLiteral("2"),     QStringLiteral("1"),
                           QStringLiteral("省"),   QStringLiteral("市"),    QStringLiteral("区"),
                           QStringLiteral("路号"), QStringLiteral("310012")};
    }
    void receiverParse() {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        const ReceiverInfo info = ReceiverInfoParse(text);
        QCOMPARE((QStringList{info.name, info.phone, info.mobile, info.province, info.city, info.district,
                              info.street, info.postcode}),
                 parts);
        // A bulk job's parser keeps its room from text to text: nothing of the row before may show.
        static ReceiverParser shared;
        const ReceiverParser::Parts& views = shared.Parse(text);
        QCOMPARE((QStringList{views.name.toString(), views.phone.toString(), views.mobile.toString(),
                              views.province.toString(), views.city.toString(), views.district.toString(),
                              views.street.toString(), views.postcode.toString()}),
                 parts);
    }

    void reprintRule_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QList<int>>("collected");
        QTest::addColumn<int>("questions");
        QTest::newRow("no skips the printed") << QList<int>{1} << QList<int>{0} << 1;
        QTest::newRow("yes takes all") << QList<int>{0} << QList<int>{0, 1, 2} << 1;
        QTest::newRow("cancel asks again") << QList<int>{2, 2} << QList<int>{0, 1, 2} << 2;
    }
    void reprintRule() {
        QFETCH(QList<int>, answers);
        QFETCH(QList<int>, collected);
        QFETCH(int, questions);
        auto store = Store(QStringLiteral("reprint.db"));
        store->Execute(QStringLiteral("DELETE FROM 订单详表"));
        const QStringList flags = {QStringLiteral("未打印"), QStringLiteral("已打印 2013-12-01 10:00:00"),
                                   QStringLiteral("已打印 2013-12-02 10:00:00")};
        for (int i = 0; i < 3; ++i)
            QVERIFY(AddOrder(*store, QString::number(i), QStringLiteral("waitsellersend"),
                             kNow.addSecs(-3600 * (3 - i)), {{QStringLiteral("快递单打印状态"), flags[i]}}));
        OrderLists lists;
        lists.Fill(*store, PaidSinceSql(), PaidSinceValues(kNow, 3));
        OrderListModel& list = lists.List(OrderListId::kWaiting);
        for (int row = 0; row < 3; ++row) list.SetChecked(row, true);
        QStringList asked;
        const SelectedOrders selected =
            CollectOrders(selection::PrintWaybills(), list, [&](const QString& text) {
                asked.append(text);
                return answers.value(asked.size() - 1, 2);
            });
        QCOMPARE(selected.rows, collected);
        QCOMPARE(asked.size(), qsizetype(questions));
        QVERIFY(asked.front().startsWith(QStringLiteral("订单号：1已经打印过快递单")));
        for (int row = 0; row < 3; ++row) QCOMPARE(list.IsChecked(row), collected.contains(row));
        QCOMPARE(selected.merge_keys.front(), QStringLiteral("buyer0☆  |@+@| ") + list.Cell(0, 4));
    }

    // Two stations on one store print overlapping selections: an order another station holds is left out
    // and the holder named; an order printed since the reprint check is asked about; a run that ends without
    // its job taken leaves its orders as they were. A claim whose station is gone lapses with its lease, or
    // at once when that station starts again.
    void stationsClaimAnOrderOnce() {
        auto first = Store(QStringLiteral("stations.db"));
        auto second = Store(QStringLiteral("stations.db"));
        first->Execute(QStringLiteral("DELETE FROM 订单详表"));
        for (const QString& number : {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")})
            QVERIFY(AddOrder(*first, number, QStringLiteral("waitsellersend"), kNow.addSecs(-60)));
        OrderLists lists;
        lists.Fill(*first, PaidSinceSql(), PaidSinceValues(kNow, 3));
        OrderListModel& list = lists.List(OrderListId::kWaiting);
        QCOMPARE(list.rowCount(), 3);
        QList<qint64> ids;
        QStringList numbers, seen;
        for (int row = 0; row < 3; ++row) {
            ids.append(list.RowId(row));
            numbers.append(list.Cell(row, Col(OrderColumn::kOrderNumber)));
            seen.append(list.Cell(row, Col(OrderColumn::kWaybillPrintState)));
        }
        const Station a{QStringLiteral("站点A"), QStringLiteral("packer1"), 120, StoreWait{0}, {}};
        const Station b{QStringLiteral("站点B"), QStringLiteral("packer2"), 120, StoreWait{0}, {}};
        QList<int> positions, left_out;
        QString error;
        {
            PrintRunClaim claim_a(*first, a, true, QStringLiteral("已打印 A"));
            QVERIFY(claim_a.Begin(QStringLiteral("OA-PDF"), ids.mid(0, 2), numbers.mid(0, 2), seen.mid(0, 2),
                                  {}, &positions, &left_out, &error));
            QCOMPARE(positions, (QList<int>{0, 1}));
            {
                // B asks for rows 1 and 2 while A holds 1: it prints 2 and names A for 1.
                PrintRunClaim claim_b(*second, b, true, QStringLiteral("已打印 B"));
                QVERIFY(claim_b.Begin(QStringLiteral("OA-PDF"), ids.mid(1, 2), numbers.mid(1, 2),
                                      seen.mid(1, 2), {}, &positions, &left_out, &error));
                QCOMPARE(positions, QList<int>{1});
                QCOMPARE(left_out, QList<int>{0});
                QVERIFY(claim_b.HeldElsewhere().contains(QStringLiteral("站点A（packer1）")));
                QVERIFY(claim_b.HeldElsewhere().contains(numbers[1]));
                // B's job does not go out: nothing of row 2 changes, its claim is given back.
            }
            QList<qint64> lost;
            QVERIFY(claim_a.Prepare({{ids[0], {}, {}}, {ids[1], {}, {}}}, &lost, &error));
            QVERIFY(lost.isEmpty());
            QVERIFY(claim_a.WriteBack(&error));
        }
        RecordCursor claims = first->Query(QStringLiteral("SELECT COUNT(*) FROM 订单认领"));
        QVERIFY(claims.Next());
        QCOMPARE(claims.ValueAt(0).toInt(), 0);
        claims.Close();
        // B still has the states it read: row 1 was printed since, which it is asked about.
        QStringList asked;
        PrintRunHooks hooks;
        hooks.print_again = [&asked](const QStringList& printed) {
            asked = printed;
            return false;
        };
        {
            PrintRunClaim claim_b(*second, b, true, QStringLiteral("已打印 B"));
            QVERIFY(claim_b.Begin(QStringLiteral("OA-PDF"), ids.mid(1, 2), numbers.mid(1, 2), seen.mid(1, 2),
                                  hooks, &positions, &left_out, &error));
            QCOMPARE(asked, QStringList{numbers[1]});
            QCOMPARE(positions, QList<int>{1});
            QCOMPARE(left_out, QList<int>{0});
        }
        QMap<QString, QString> states;
        RecordCursor rows = first->Query(QStringLiteral("SELECT 订单号, 快递单打印状态 FROM 订单详表"));
        while (rows.Next())
            states.insert(rows.Text(QStringLiteral("订单号")), rows.Text(QStringLiteral("快递单打印状态")));
        rows.Close();
        QCOMPARE(states.value(numbers[0]), QStringLiteral("已打印 A"));
        QCOMPARE(states.value(numbers[2]), QStringLiteral("未打印"));

        // A station gone: one claim lapsed, one live from a process that no longer runs.
        const qint64 now = first->ServerSeconds();
        for (const auto& [id, until] : {std::pair{ids[0], now - 1}, std::pair{ids[1], now + 600}})
            QVERIFY(
                first->Execute(QStringLiteral("INSERT INTO 订单认领 (订单ID, 用途, 站点, 用户, 进程, 到期, "
                                              "发送中) VALUES (?, 1, '站点C', 'x', 999999999, ?, 0)"),
                               {id, until}));
        StationClaims claims_b(*second, b, ClaimPurpose::kWaybill);
        ClaimOutcome outcome;
        QVERIFY(claims_b.Take(ids.mid(0, 2), false, &outcome, &error));
        QCOMPARE(outcome.taken, QList<int>{0});
        QCOMPARE(outcome.elsewhere.size(), 1);
        QCOMPARE(outcome.elsewhere[0].station, QStringLiteral("站点C"));
        // 站点C starts again: its claims from the dead process are freed at once.
        QVERIFY(StationClaims::ReleaseStale(*first, QStringLiteral("站点C")));
        QVERIFY(claims_b.Take(ids.mid(1, 1), false, &outcome, &error));
        QCOMPARE(outcome.taken, QList<int>{0});
        QVERIFY(claims_b.Release());
    }

    // A run frozen past its lease (stopped, asleep) finds its orders taken over when it wakes: it records
    // nothing for them, sends no call for them and names the station that has them. A job that went out
    // but could not be written down is finished by the next run or station start, mark and number together.
    void aRunWokenPastItsLeaseChangesNothing() {
        auto first = Store(QStringLiteral("woken.db"));
        auto second = Store(QStringLiteral("woken.db"));
        first->Execute(QStringLiteral("DELETE FROM 订单详表"));
        QList<qint64> ids;
        for (const QString& number : {QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w3")}) {
            QVERIFY(AddOrder(*first, number, QStringLiteral("waitsellersend"), kNow.addSecs(-60)));
            ids.append(first->LastInsertId());
        }
        const QStringList numbers = {QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w3")};
        const QStringList seen(3, QStringLiteral("未打印"));
        const Station a{QStringLiteral("站点1"), QStringLiteral("packer1"), 60, StoreWait{0}, {}};
        const Station b{QStringLiteral("站点2"), QStringLiteral("packer2"), 60, StoreWait{0}, {}};
        const auto lapse = [&first] {
            QVERIFY(
                first->Execute(QStringLiteral("UPDATE 订单认领 SET 到期=?"), {first->ServerSeconds() - 1}));
        };
        const auto state = [&first](qint64 id) {
            RecordCursor row = first->Query(
                QStringLiteral("SELECT 快递单打印状态, 运单号, 物流公司 FROM 订单详表 WHERE ID=?"), {id});
            return row.Next() ? QStringList{row.ValueAt(0).toString(), row.ValueAt(1).toString(),
                                            row.ValueAt(2).toString()}
                                    .join(QLatin1Char('|'))
                              : QString();
        };
        QList<int> positions, left_out;
        QList<qint64> lost;
        QString error;
        {
            PrintRunClaim claim_a(*first, a, true, QStringLiteral("已打印 A"));
            QVERIFY(claim_a.Begin(QStringLiteral("OA-PDF"), ids.mid(0, 2), numbers.mid(0, 2), seen.mid(0, 2),
                                  {}, &positions, &left_out, &error));
            lapse();  // 站点1 stopped past its lease; 站点2 takes w1 over and prints it
            PrintRunClaim claim_b(*second, b, true, QStringLiteral("已打印 B"));
            QVERIFY(claim_b.Begin(QStringLiteral("OA-PDF"), ids.mid(0, 1), numbers.mid(0, 1), seen.mid(0, 1),
                                  {}, &positions, &left_out, &error));
            QCOMPARE(positions, QList<int>{0});
            QVERIFY(claim_b.Prepare({{ids[0], QStringLiteral("圆通速递"), QStringLiteral("YT1")}}, &lost,
                                    &error));
            QVERIFY(lost.isEmpty());
            QVERIFY(claim_b.WriteBack(&error));
            // 站点1 wakes: w1 is not its any more, w2 still is and is recorded; the write-back is then cut
            // short (the database gone): nothing of w2 is marked yet.
            QVERIFY(claim_a.Prepare({{ids[0], QStringLiteral("圆通速递"), QStringLiteral("YT9")},
                                     {ids[1], QStringLiteral("圆通速递"), QStringLiteral("YT2")}},
                                    &lost, &error));
            QCOMPARE(lost, QList<qint64>{ids[0]});
            QCOMPARE(claim_a.LostText({{ids[0], numbers[0]}}), QStringLiteral("订单 w1 已由 站点2 接手"));
            QCOMPARE(state(ids[0]), QStringLiteral("已打印 B|YT1|圆通速递"));
            QCOMPARE(state(ids[1]), QStringLiteral("未打印||"));
        }
        // Its station starts again: w2 is marked printed with its number in one step.
        QVERIFY(SettleStationStart(*second, a, &error));
        QCOMPARE(state(ids[1]), QStringLiteral("已打印 A|YT2|圆通速递"));

        // A job that never went out and whose record could not be dropped (the table out of reach) is noted
        // by its computer, which drops the record at its next start, before the lapsed claims would mark w3.
        Station noting = a;
        noting.unsent_prints = dir_.filePath(QStringLiteral("unsent.txt"));
        {
            PrintRunClaim claim(*first, noting, true, QStringLiteral("已打印 A"));
            QVERIFY(claim.Begin(QStringLiteral("OA-PDF"), ids.mid(2, 1), numbers.mid(2, 1), seen.mid(2, 1),
                                {}, &positions, &left_out, &error));
            QVERIFY(
                claim.Prepare({{ids[2], QStringLiteral("圆通速递"), QStringLiteral("YT3")}}, &lost, &error));
            QVERIFY(stores_.AsAdmin(QStringLiteral("woken.db"), *first,
                                    QStringLiteral("ALTER TABLE 打印写回 RENAME TO 打印写回_")));
            claim.Withdraw();
            QVERIFY(stores_.AsAdmin(QStringLiteral("woken.db"), *first,
                                    QStringLiteral("ALTER TABLE 打印写回_ RENAME TO 打印写回")));
            QVERIFY(QFileInfo::exists(noting.unsent_prints));
        }
        lapse();
        QVERIFY(SettleStationStart(*second, noting, &error));
        QCOMPARE(state(ids[2]), QStringLiteral("未打印||"));
        QVERIFY(!QFileInfo::exists(noting.unsent_prints));

        // Shipment: the journal entry before the call proves the claim.
        StationClaims ship_a(*first, a, ClaimPurpose::kShipment);
        ClaimOutcome outcome;
        QVERIFY(ship_a.Take(ids.mid(2, 1), false, &outcome, &error));
        QVERIFY(ship_a.MarkSending(ids[2]));
        QVERIFY(ship_a.Finish(ids[2]));
        QVERIFY(ship_a.Take(ids.mid(2, 1), false, &outcome, &error));
        lapse();
        StationClaims ship_b(*second, b, ClaimPurpose::kShipment);
        QVERIFY(ship_b.Take(ids.mid(2, 1), false, &outcome, &error));
        QCOMPARE(outcome.taken, QList<int>{0});
        QVERIFY(!ship_a.MarkSending(ids[2]));
        QVERIFY(ship_a.Lost().contains(ids[2]));
        QCOMPARE(ship_a.Lost().value(ids[2]), QStringLiteral("站点2"));
        // Its renewal and its end leave 站点2's claim standing.
        QVERIFY(ship_a.Renew(true));
        QVERIFY(ship_a.Release());
        QVERIFY(ship_b.MarkSending(ids[2]));
        QVERIFY(ship_b.Finish(ids[2]));
    }

    void shippingNeedsACarrier() {
        auto store = Store(QStringLiteral("ship.db"));
        const QStringList carriers = {QStringLiteral("圆通速递"), QString(), QStringLiteral("中通快递")};
        for (int i = 0; i < 3; ++i)
            QVERIFY(AddOrder(*store, QString::number(i), QStringLiteral("waitsellersend"),
                             kNow.addSecs(-3600 * (3 - i)), {{QStringLiteral("物流公司"), carriers[i]}}));
        OrderLists lists;
        lists.Fill(*store, PaidSinceSql(), PaidSinceValues(kNow, 3));
        OrderListModel& list = lists.List(OrderListId::kWaiting);
        for (int row = 0; row < 3; ++row) list.SetChecked(row, true);
        const SelectedOrders selected = CollectOrders(selection::Ship(), list, {});
        QCOMPARE(selected.rows, (QList<int>{0, 2}));
        QCOMPARE(selected.buyers, (QStringList{QStringLiteral("buyer0"), QStringLiteral("buyer2")}));
        QVERIFY(!list.IsChecked(1));
        for (int row = 0; row < 3; ++row) list.SetChecked(row, row == 1);
        QVERIFY(CollectOrders(selection::Ship(), list, {}).IsEmpty());
        QCOMPARE(selection::Ship().nothing_selected,
                 QStringLiteral("未选择要发货的订单，或者所选订单没有填写快递单号码。"));
    }

    void keywordSearch_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("memo, within a month")
            << QStringLiteral("special") << 30 << QStringList{QStringLiteral("memo20")};
        QTest::newRow("memo, not within a week") << QStringLiteral("special") << 7 << QStringList();
        QTest::newRow("inside a waybill number")
            << QStringLiteral("8866") << 7 << QStringList{QStringLiteral("w1")};
        QTest::newRow("two chinese characters")
            << QStringLiteral("张三") << 3 << QStringList{QStringLiteral("w1")};
        QTest::newRow("case does not matter")
            << QStringLiteral("SPECIAL") << 30 << QStringList{QStringLiteral("memo20")};
        QTest::newRow("wildcards are literal")
            << QStringLiteral("100%") << 30 << QStringList{QStringLiteral("pct")};
        QTest::newRow("quotes are literal")
            << QStringLiteral("it's \"x\"") << 30 << QStringList{QStringLiteral("quote")};
        QTest::newRow("nothing") << QStringLiteral("nowhere") << 60 << QStringList();
        // Two characters, one of them outside the BMP: counted as two characters, found through the index.
        // A NUL inside a buyer's text: the text after it is found, and so is a keyword holding the NUL.
        QTest::newRow("after a NUL") << QStringLiteral("后文字") << 30 << QStringList{QStringLiteral("nul")};
        QTest::newRow("holding a NUL") << QString(QStringLiteral("前") + QChar(0) + QStringLiteral("后"))
                                       << 30 << QStringList{QStringLiteral("nul")};
        QTest::newRow("beyond the BMP") << (QString::fromUcs4(U"\U00020000") + QStringLiteral("好")) << 30
                                        << QStringList{QStringLiteral("quote")};
    }
    void keywordSearch() {
        QFETCH(QString, keyword);
        QFETCH(int, days);
        QFETCH(QStringList, found);
        auto store = Store(QStringLiteral("search.db"));
        QVERIFY2(store->Execute(QStringLiteral("DELETE FROM 订单详表")), qPrintable(store->LastError()));
        QVERIFY2(AddOrder(*store, QStringLiteral("memo20"), QStringLiteral("waitsellersend"),
                          kNow.addDays(-20), {{QStringLiteral("卖家备注"), QStringLiteral("a Special one")}}),
                 qPrintable(store->LastError()));
        QVERIFY(AddOrder(*store, QStringLiteral("w1"), QStringLiteral("waitsellersend"), kNow.addSecs(-60),
                         {{QStringLiteral("运单号"), QStringLiteral("YT1288661")}}));
        QVERIFY(AddOrder(*store, QStringLiteral("pct"), QStringLiteral("waitsellersend"), kNow.addDays(-2),
                         {{QStringLiteral("买家留言"), QStringLiteral("100% cotton")},
                          {QStringLiteral("收货人信息"), QStringLiteral("李四, 1, 2, 广东(1)")}}));
        QVERIFY(AddOrder(*store, QStringLiteral("pcx"), QStringLiteral("waitsellersend"), kNow.addDays(-2),
                         {{QStringLiteral("买家留言"), QStringLiteral("1000 cotton")},
                          {QStringLiteral("收货人信息"), QStringLiteral("李四, 1, 2, 广东(1)")}}));
        QVERIFY(AddOrder(
            *store, QStringLiteral("quote"), QStringLiteral("waitsellersend"), kNow.addDays(-2),
            {{QStringLiteral("卖家自定义3"), QStringLiteral("it's \"x\" ok")},
             {QStringLiteral("卖家备注"), QString(QString::fromUcs4(U"\U00020000") + QStringLiteral("好货"))},
             {QStringLiteral("收货人信息"), QStringLiteral("李四, 1, 2, 广东(1)")}}));
        QVERIFY(AddOrder(*store, QStringLiteral("nul"), QStringLiteral("waitsellersend"), kNow.addDays(-2),
                         {{QStringLiteral("买家留言"),
                           QString(QStringLiteral("前") + QChar(0) + QStringLiteral("后文字"))},
                          {QStringLiteral("收货人信息"), QStringLiteral("王五, 1, 2, 广东(1)")}}));
        // An edit after storing is found too: the index follows the table.
        QVERIFY(store->Execute(QStringLiteral("UPDATE 订单详表 SET 卖家备注=? WHERE 订单号='w1'"),
                               {QStringLiteral("x")}));
        QVERIFY(KeywordSearchAllowed(keyword));
        QString sql;
        QVariantList values;
        KeywordQuery(*store, keyword, kNow, days, &sql, &values);
        // Two characters or more go through the keyword index.
        QVERIFY(sql.contains(QLatin1String("MATCH")));
        OrderLists lists;
        QVERIFY(lists.Fill(*store, sql, values));
        QCOMPARE(Column(lists.List(OrderListId::kWaiting), OrderColumn::kOrderNumber), found);
    }

    void shortKeywordsNeverQuery() {
        QVERIFY(!KeywordSearchAllowed(QStringLiteral("abc")));
        QVERIFY(!KeywordSearchAllowed(QStringLiteral("张")));
        QVERIFY(!KeywordSearchAllowed(QStringLiteral("张a")));
        QVERIFY(KeywordSearchAllowed(QStringLiteral("abcd")));
        QVERIFY(KeywordSearchAllowed(QStringLiteral("张三")));
    }

    void orderLinesAndQuantities() {
        const QList<OrderLine> lines =
            SplitOrderLines(QStringLiteral("B外套 + A毛衣"), QStringLiteral("12.5 + 10"),
                            QStringLiteral("2 + 1"), QStringLiteral("0"), QStringLiteral("红 XL|"),
                            QStringLiteral("22;11"), [](const QString& name) { return name.left(1); });
        QCOMPARE(lines.size(), qsizetype(2));
        QCOMPARE(lines[0].short_name, QStringLiteral("B"));
        QCOMPARE(lines[1].price, QStringLiteral("10"));
        QCOMPARE(lines[1].discount, QString());   // fewer entries than names: empty, not a failure
        QCOMPARE(lines[0].attribute, QString());  // attributes for only one line: empty on both
        QCOMPARE(lines[1].line_id, QStringLiteral("11"));
        qint64 total = 0;
        QCOMPARE(JoinQuantities({QStringLiteral("2"), QStringLiteral("3")}, &total), QStringLiteral("2 + 3"));
        QCOMPARE(total, qint64(5));
        QCOMPARE(PrintedWaybillText(QDateTime(QDate(2013, 3, 5), QTime(9, 5, 0))),
                 QStringLiteral("已打印 2013-03-05 09:05:00"));
        QCOMPARE(PrintedDeliveryNoteText(QDateTime(QDate(2013, 3, 5), QTime(9, 5, 0))),
                 QStringLiteral("已打印2013年3月5日"));
    }

    void reloadedRemarks() {
        auto store = Store(QStringLiteral("reload.db"));
        QVERIFY(AddOrder(*store, QStringLiteral("r1"), QStringLiteral("waitsellersend"), kNow,
                         {{QStringLiteral("买家留言"), QStringLiteral("old message")},
                          {QStringLiteral("卖家备注"), QStringLiteral("old memo")}}));
        auto id_of = [&store] {
            RecordCursor cursor = store->Query(QStringLiteral("SELECT ID FROM 订单详表 WHERE 订单号='r1'"));
            return cursor.Next() ? cursor.Integer(QStringLiteral("ID")) : qint64(-1);
        };
        auto stored = [&store](const QString& column) {
            RecordCursor cursor = store->Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 订单号='r1'"));
            return cursor.Next() ? cursor.Text(column) : QString();
        };
        const qint64 id = id_of();
        // A detail that could not be fetched changes nothing.
        QCOMPARE(ApplyReloadedRemarks(*store, id, OrderDetail{}), ReloadOutcome::kNotFetched);
        QCOMPARE(stored(QStringLiteral("买家留言")), QStringLiteral("old message"));
        QCOMPARE(stored(QStringLiteral("订单状态")), QStringLiteral("waitsellersend"));
        const OrderDetail refund{QStringLiteral("it's new"), QStringLiteral("新备注"), QString(), QString(),
                                 QStringLiteral("waitselleragree")};
        QCOMPARE(ApplyReloadedRemarks(*store, id, refund), ReloadOutcome::kUpdated);
        QCOMPARE(stored(QStringLiteral("买家留言")), QStringLiteral("it's new"));
        QCOMPARE(stored(QStringLiteral("卖家备注")), QStringLiteral("新备注"));
        QCOMPARE(stored(QStringLiteral("订单状态")), QStringLiteral("waitselleragree"));
        QString title;
        QCOMPARE(ReloadOutcomeMessage(ReloadOutcome::kUpdated, &title),
                 QStringLiteral("重新下载订单备注--成功"));
        QCOMPARE(title, QStringLiteral("成功"));
        // A finished order leaves the store.
        const OrderDetail done{QString(), QString(), QString(), QString(), QStringLiteral("success")};
        QCOMPARE(ApplyReloadedRemarks(*store, id, done), ReloadOutcome::kDeleted);
        QCOMPARE(id_of(), qint64(-1));
    }

    // Product titles from the platform as keys of the short-name file: plain ones byte for byte, the rest
    // stored so that they read back as themselves.
    void shortNameKeysReadBackAsWritten() {
        const QString path = dir_.filePath(QStringLiteral("简称.ini"));
        const QStringList titles = {QStringLiteral("A1003 韩版毛衣"), QStringLiteral("[顺丰包邮] 外套"),
                                    QStringLiteral("韵达=特快 裙"),   QStringLiteral(";开头的标题"),
                                    QStringLiteral("%20 百分号"),     QStringLiteral(" 前后空格 ")};
        ShortNameFile file = ShortNameFile::Load(path);
        for (int i = 0; i < titles.size(); ++i) file.Set(titles[i], QStringLiteral("S%1").arg(i));
        QVERIFY(file.Save());
        const ShortNameFile read = ShortNameFile::Load(path);
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(read.ShortName(titles[i]), QStringLiteral("S%1").arg(i));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(DecodeGb18030(written.readAll()).contains(QStringLiteral("\r\nA1003 韩版毛衣=S0\r\n")));
        for (const QString& key : IniDocument::Load(path).Keys(ShortNameFile::kSection))
            QVERIFY(titles.contains(ShortNameFile::ProductOf(key)));
    }

    void hostileTextsAreSavedExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << QStringLiteral("it's late");
        QTest::newRow("injection") << QStringLiteral("'; drop table 订单详表; --");
        QTest::newRow("emoji") << QStringLiteral("😀 快");
        QTest::newRow("long") << QString(10000, QLatin1Char('x'));
    }
    void hostileTextsAreSavedExactly() {
        QFETCH(QString, text);
        auto store = Store(QStringLiteral("hostile.db"));
        store->Execute(QStringLiteral("DELETE FROM 订单详表"));
        QVERIFY(AddOrder(*store, QStringLiteral("h1"), QStringLiteral("waitsellersend"), kNow));
        RecordCursor id = store->Query(QStringLiteral("SELECT ID FROM 订单详表"));
        QVERIFY(id.Next());
        const qint64 row_id = id.Integer(QStringLiteral("ID"));
        id.Close();
        QVERIFY(SaveOrderEdit(*store, row_id, {text, text, text, text, text, text, text, text}));
        QVERIFY(SaveShortName(*store, dir_.filePath(QStringLiteral("宝贝简称.ini")), text, text));
        OrderLists lists;
        lists.Fill(*store, PaidSinceSql(), PaidSinceValues(kNow, 3));
        const OrderListModel& list = lists.List(OrderListId::kWaiting);
        for (int column : {4, 13, 14, 15, 16, 22, 23, 24}) QCOMPARE(list.Cell(0, column), text);
        RecordCursor product =
            store->Query(QStringLiteral("SELECT 宝贝简称 FROM 宝贝档口对应表 WHERE 宝贝名称=?"), {text});
        QVERIFY(product.Next());
        QCOMPARE(product.Text(QStringLiteral("宝贝简称")), text);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return RunOnBothStores<OrderViewsTest>(argc, argv);
}
#include "test_order_views.moc"
