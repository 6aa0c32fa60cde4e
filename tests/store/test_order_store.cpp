/*
 * Checks the order store on both of its back ends, an SQLite file and a shared database server.
 * RunOnBothStores runs every slot once per back end, and a slot that belongs to one back end skips
 * on the other. Each slot opens stores through the TestStores fixture by name, writes through
 * Append, Execute or the bulk calls, and reads back through RecordCursor. A failure therefore
 * points at one store behaviour: schema, text round trips, uniqueness, transactions, reconnection,
 * access limits, file upgrade, memory settings or the rewriting of statements for MariaDB.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "config/GlobalSettings.h"
#include "config/RunDirectory.h"
#include "orders/OrderListModel.h"
#include "orders/OrderLists.h"
#include "orders/OrderStatus.h"
#include "store/OrderStore.h"
#include "store/Schema.h"
#include "store/SharedStoreSetup.h"
#include "store/SqlDialect.h"
#include "store/SqlText.h"
#include "store/StoreChoice.h"
#include "support/TestStores.h"

using namespace oa;

namespace {

// One waiting order with a fixed count, total, payment time and print status. The order of the
// pairs matters, because dateTimesCompareInTime replaces the payment time as the sixth pair, index
// 5.
ColumnValues Order(const QString& number, const QString& message = {}) {
    return {{QStringLiteral("订单号"), number},
            {QStringLiteral("订单状态"), QStringLiteral("waitsellersend")},
            {QStringLiteral("买家留言"), message},
            {QStringLiteral("数量"), 2},
            {QStringLiteral("商品总价"), 12.5},
            {QStringLiteral("付款时间"), QDateTime(QDate(2013, 5, 1), QTime(9, 5, 0))},
            {QStringLiteral("快递单打印状态"), QStringLiteral("未打印")}};
}

}  // namespace

class OrderStoreTest : public QObject {
    Q_OBJECT
  public:
    explicit OrderStoreTest(TestStores& stores) : stores_(stores) {}

  private:
    TestStores& stores_;
    QString Path(const QString& name) const { return name; }
    std::unique_ptr<OrderStore> OpenStore(const QString& name) { return stores_.Open(name); }

  private slots:
    void createsEveryTableAndColumn() {
        auto store = OpenStore(Path(QStringLiteral("schema.db")));
        QVERIFY(store);
        QCOMPARE(store->Version(), kSchemaVersion);
        // Selecting each defined column by its quoted name fails if any table or column is missing
        // from the schema as created.
        for (const TableDefinition& table : StoreTables()) {
            QStringList names;
            for (const ColumnDefinition& column : table.columns) names.append(QuoteIdentifier(column.name));
            RecordCursor cursor = store->Query(QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) +
                                               QStringLiteral(" FROM [") + table.name + QLatin1Char(']'));
            QVERIFY2(cursor.Ok(), qPrintable(table.name + QLatin1Char(' ') + cursor.Error()));
        }
        // The order table's definition has 41 columns, among them 核单人 and 平台.
        QCOMPARE(FindTable(QStringLiteral("订单详表"))->columns.size(), qsizetype(41));
        QVERIFY(FindTable(QStringLiteral("订单详表"))->HasColumn(QStringLiteral("核单人")));
        QVERIFY(FindTable(QStringLiteral("订单详表"))->HasColumn(QStringLiteral("平台")));
        // The view 拿货单查询 answers the same ordered select that pickingListViewGroupsAndSums runs.
        QVERIFY(store->Query(QStringLiteral("select * from [拿货单查询] order by 供货商,宝贝简称,销售属性"))
                    .Ok());
    }

    // Texts that would break a statement if pasted between quotes, characters outside the basic
    // plane, a 10000-character text and LIKE wildcards; each is expected back unchanged.
    void textsRoundTripExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << QStringLiteral("it's late");
        QTest::newRow("injection") << QStringLiteral("'; drop table 订单详表; --");
        QTest::newRow("gbk trail byte before quote") << QStringLiteral("縗' or 1=1 --");
        QTest::newRow("latin trail before quote") << QStringLiteral("\u00BF' or '1'='1");
        QTest::newRow("emoji") << QStringLiteral("快点发货😀👍");
        QTest::newRow("long") << QString(10000, QChar(0x4E2D));
        QTest::newRow("brackets and percent") << QStringLiteral("[订单详表] 100% _x_");
    }
    void textsRoundTripExactly() {
        QFETCH(QString, text);
        auto store = OpenStore(Path(QStringLiteral("texts.db")));
        QVERIFY(store);
        // The order number is the text's hash, so each data row writes its own order.
        const QString number = QString::number(qHash(text));
        QVERIFY2(store->Append(QStringLiteral("订单详表"), Order(number, text)),
                 qPrintable(store->LastError()));
        // The same text goes in again as a bound value on update and serves as the bound key of
        // the select. A text that comes back found and equal has therefore survived both write
        // paths and a comparison.
        QVERIFY(store->Execute(QStringLiteral("UPDATE [订单详表] SET 卖家备注=? WHERE 订单号=?"),
                               {text, number}));
        RecordCursor cursor =
            store->Query(QStringLiteral("SELECT * FROM [订单详表] WHERE 买家留言=?"), {text});
        QVERIFY(cursor.Next());
        QCOMPARE(cursor.Text(QStringLiteral("买家留言")), text);
        QCOMPARE(cursor.Text(QStringLiteral("卖家备注")), text);
        QCOMPARE(cursor.Integer(QStringLiteral("数量")), qint64(2));
        QCOMPARE(cursor.Double(QStringLiteral("商品总价")), 12.5);
        QCOMPARE(cursor.DateTime(QStringLiteral("付款时间")), QDateTime(QDate(2013, 5, 1), QTime(9, 5, 0)));
        // A column never written reads as a null QString.
        QCOMPARE(cursor.Text(QStringLiteral("卖家发货时间")), QString());
        QVERIFY(!cursor.Next());
        // The order table still answers after the texts that read like statements.
        QVERIFY(store->Query(QStringLiteral("SELECT count(*) FROM [订单详表]")).Ok());
    }

    // A bulk text write asks for every row in turn and writes it as made, a NUL as the store keeps it; a
    // failing row stops it, the rows before it written.
    void bulkTextsWrittenInTurn_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("duplicate");  // the row that repeats the first order number, -1 for none
        QTest::newRow("none") << 0 << -1;
        QTest::newRow("a few") << 5 << -1;
        // The counts sit at 64 and one past it, and over several multiples of it; the last data
        // row fails at row 70.
        QTest::newRow("one batch") << 64 << -1;
        QTest::newRow("one past a batch") << 65 << -1;
        QTest::newRow("many batches") << 300 << -1;
        QTest::newRow("failing early in many") << 300 << 70;
    }
    void bulkTextsWrittenInTurn() {
        QFETCH(int, rows);
        QFETCH(int, duplicate);
        auto store = OpenStore(Path(QStringLiteral("bulk.db")));
        QVERIFY(store);
        QVERIFY(store->Execute(QStringLiteral("DELETE FROM 订单详表")));
        // Row 150 carries an embedded NUL, and is expected back in whatever form StoredValue gives
        // it.
        const auto message = [](qsizetype row) {
            return row == 150 ? QString(QStringLiteral("前") + QChar(0) + QStringLiteral("后"))
                              : QStringLiteral("留言%1").arg(row);
        };
        // The callback hands back QStringView items, so the strings they view live outside it and
        // stay valid after each call returns.
        QString number_room, message_room;
        qsizetype last_row = -1;
        bool in_turn = true;
        const bool written =
            store->ExecuteEachText(QStringLiteral("INSERT INTO 订单详表 (订单号, 买家留言) VALUES (?, ?)"),
                                   rows, [&](qsizetype row, QList<QStringView>& texts) {
                                       // Rows must be asked for as 0, 1, 2 and on, none skipped or
                                       // repeated.
                                       in_turn = in_turn && row == last_row + 1;
                                       last_row = row;
                                       // The duplicate row reuses row 0's number, which the unique
                                       // order number refuses, and that ends the write.
                                       number_room = QString::number(row == duplicate ? 0 : row);
                                       message_room = message(row);
                                       texts = {number_room, message_room};
                                   });
        // The write reports success only when no row failed.
        QCOMPARE(written, duplicate < 0);
        QVERIFY(in_turn);
        // Casting the number sorts 10 after 9, in the order the rows were numbered.
        RecordCursor cursor = store->Query(
            QStringLiteral("SELECT 订单号, 买家留言 FROM 订单详表 ORDER BY CAST(订单号 AS INTEGER)"));
        // A failed write keeps what came before the failing row in a file (a statement per row), and none
        // of its rows on the shared store (one statement for the whole array).
        const int expected = duplicate < 0 ? rows : (store->Shared() ? 0 : duplicate);
        // With 300 rows failing at row 70, a file keeps rows 0 to 69 and the shared store keeps
        // none.
        for (int row = 0; row < expected; ++row) {
            QVERIFY(cursor.Next());
            QCOMPARE(cursor.Text(QStringLiteral("订单号")), QString::number(row));
            QCOMPARE(cursor.Text(QStringLiteral("买家留言")), StoredValue(message(row)).toString());
        }
        QVERIFY(!cursor.Next());
    }

    void orderNumberIsUnique() {
        auto store = OpenStore(Path(QStringLiteral("unique.db")));
        // A second row with the same order number is refused.
        QVERIFY(store->Append(QStringLiteral("订单详表"),
                              Order(QStringLiteral("1001"), QStringLiteral("first"))));
        QVERIFY(!store->Append(QStringLiteral("订单详表"),
                               Order(QStringLiteral("1001"), QStringLiteral("second"))));
        // Met again, an order updates its row and keeps the columns the user set locally.
        QVERIFY(store->Execute(QStringLiteral(
            "UPDATE 订单详表 SET 快递单打印状态='已打印 2013-05-01 09:05:00' WHERE 订单号='1001'")));
        QVERIFY(store->Execute(
            QStringLiteral("INSERT INTO 订单详表 (订单号, 买家留言) VALUES (?, ?) "
                           "ON CONFLICT(平台, 店铺, 订单号) DO UPDATE SET 买家留言=excluded.买家留言"),
            {QStringLiteral("1001"), QStringLiteral("second")}));
        // The same number on another marketplace, or in another shop, is another order.
        QVERIFY(
            store->Append(QStringLiteral("订单详表"), {{QStringLiteral("订单号"), QStringLiteral("1001")},
                                                       {QStringLiteral("平台"), QStringLiteral("taobao")}}));
        // Here only 店铺 differs from the first row, as only 平台 did just above.
        QVERIFY(store->Append(QStringLiteral("订单详表"), {{QStringLiteral("订单号"), QStringLiteral("1001")},
                                                           {QStringLiteral("店铺"), QStringLiteral("B")}}));
        RecordCursor cursor = store->Query(QStringLiteral("SELECT * FROM 订单详表 ORDER BY ID"));
        QVERIFY(cursor.Next());
        QCOMPARE(cursor.Text(QStringLiteral("买家留言")), QStringLiteral("second"));
        QCOMPARE(cursor.Text(QStringLiteral("快递单打印状态")), QStringLiteral("已打印 2013-05-01 09:05:00"));
        // Rows appended without 平台 or 店铺 take kFirstMarketplace and kOwnShop.
        QCOMPARE(cursor.Text(QStringLiteral("平台")), kFirstMarketplace);
        QCOMPARE(cursor.Text(QStringLiteral("店铺")), kOwnShop);
        // Exactly three rows: the upsert updated the first row instead of adding one.
        QVERIFY(cursor.Next());
        QVERIFY(cursor.Next());
        QVERIFY(!cursor.Next());
    }

    void appendTakesOnlyTheStoresOwnNames() {
        auto store = OpenStore(Path(QStringLiteral("names.db")));
        // Append takes table and column names only from the schema's definitions, so an unknown
        // column name, or a table outside those definitions, is refused.
        QVERIFY(
            !store->Append(QStringLiteral("订单详表"), {{QStringLiteral("订单号\") VALUES ('x'); --"), 1}}));
        QVERIFY(!store->Append(QStringLiteral("sqlite_master"), {}));
        QVERIFY(store->Append(QStringLiteral("供货商明细"),
                              {{QStringLiteral("供货商"), QStringLiteral("一号档口")}}));
        // A row added to a defined table gives a positive row ID.
        QVERIFY(store->LastInsertId() > 0);
    }

    void dateTimesCompareInTime() {
        auto store = OpenStore(Path(QStringLiteral("dates.db")));
        const QDateTime base(QDate(2013, 12, 11), QTime(0, 0));
        // Payment times at base −1 h, +9 h, +10 h and +34 h, the last being 10:00 on the next day.
        for (int hours : {-1, 9, 10, 34}) {
            ColumnValues order = Order(QStringLiteral("t%1").arg(hours));
            order[5].second = base.addSecs(hours * 3600);
            QVERIFY(store->Append(QStringLiteral("订单详表"), order));
        }
        RecordCursor cursor = store->Query(
            QStringLiteral("SELECT 订单号 FROM [订单详表] WHERE 付款时间 > ? ORDER BY 付款时间 DESC"),
            {base});
        QStringList numbers;
        while (cursor.Next()) numbers.append(cursor.Text(QStringLiteral("订单号")));
        // Only times later than base, newest first; t-1 is earlier and drops out.
        QCOMPARE(numbers, (QStringList{QStringLiteral("t34"), QStringLiteral("t10"), QStringLiteral("t9")}));
    }

    void transactionRollsBackUnlessCommitted() {
        auto store = OpenStore(Path(QStringLiteral("tx.db")));
        {
            // Left without Commit, the end of the transaction rolls back the append of lost.
            OrderStore::Transaction transaction(*store);
            QVERIFY(transaction.Active());
            QVERIFY(store->Append(QStringLiteral("订单详表"), Order(QStringLiteral("lost"))));
        }
        {
            OrderStore::Transaction transaction(*store);
            QVERIFY(store->Append(QStringLiteral("订单详表"), Order(QStringLiteral("kept"))));
            QVERIFY(transaction.Commit());
        }
        // Only kept survives.
        RecordCursor cursor = store->Query(QStringLiteral("SELECT 订单号 FROM 订单详表"));
        QVERIFY(cursor.Next());
        QCOMPARE(cursor.Text(QStringLiteral("订单号")), QStringLiteral("kept"));
        QVERIFY(!cursor.Next());
    }

    void twoConnectionsSeeEachOther() {
        const QString path = Path(QStringLiteral("shared.db"));
        auto main_window = OpenStore(path);
        auto download_window = OpenStore(path);
        QVERIFY(main_window && download_window);
        // A row written through one store is counted through the other at once.
        QVERIFY(download_window->Append(QStringLiteral("订单详表"), Order(QStringLiteral("2001"))));
        RecordCursor seen = main_window->Query(QStringLiteral("SELECT count(*) AS n FROM 订单详表"));
        QVERIFY(seen.Next());
        QCOMPARE(seen.Integer(QStringLiteral("n")), qint64(1));
        QVERIFY(!seen.Next());
        // The download window stores a page in a transaction while the main window keeps reading.
        OrderStore::Transaction page(*download_window);
        QVERIFY(download_window->Append(QStringLiteral("订单详表"), Order(QStringLiteral("2002"))));
        // The uncommitted row is not seen from the other connection, so the count is still 1.
        RecordCursor during = main_window->Query(QStringLiteral("SELECT count(*) AS n FROM 订单详表"));
        QVERIFY(during.Next());
        QCOMPARE(during.Integer(QStringLiteral("n")), qint64(1));
        during.Close();
        QVERIFY(page.Commit());
        // After the commit, a write from the main window shows through the download window.
        QVERIFY(main_window->Execute(QStringLiteral("UPDATE 订单详表 SET 卖家备注=? WHERE 订单号=?"),
                                     {QStringLiteral("m"), QStringLiteral("2001")}));
        RecordCursor after =
            download_window->Query(QStringLiteral("SELECT 卖家备注 FROM 订单详表 WHERE 订单号='2001'"));
        QVERIFY(after.Next());
        QCOMPARE(after.Text(QStringLiteral("卖家备注")), QStringLiteral("m"));
    }

    // A server restart or a network drop between transactions goes unnoticed; inside one, the transaction
    // fails whole and the next one runs on a new connection.
    void aLostConnectionIsMadeAgain() {
        if (!stores_.Shared()) QSKIP("a connection to a server");
        auto store = OpenStore(QStringLiteral("lost"));
        QVERIFY(store);
        // Looks up this connection's id on the server and has the server kill it, as a restart or
        // a drop would.
        const auto kill = [&store, this] {
            RecordCursor id = store->Query(QStringLiteral("SELECT CONNECTION_ID() AS id"));
            QVERIFY(id.Next());
            stores_.Server()->Sql(QStringLiteral("KILL CONNECTION %1").arg(id.Integer(QStringLiteral("id"))));
        };
        // -1 marks a failed read, so a lost connection shows as a mismatch in the count.
        const auto count = [&store] {
            RecordCursor n = store->Query(QStringLiteral("SELECT COUNT(*) AS n FROM 订单详表"));
            return n.Next() ? n.Integer(QStringLiteral("n")) : -1;
        };
        QVERIFY(store->Append(QStringLiteral("订单详表"), Order(QStringLiteral("a"))));
        kill();
        // Between transactions the kill goes unnoticed: the next read runs on a new connection and
        // sees a.
        QCOMPARE(count(), qint64(1));
        // The station's own print list is there again on the new connection.
        QVERIFY2(store->Append(QStringLiteral("打印列表"), {{QStringLiteral("订单号"), QStringLiteral("a")}}),
                 qPrintable(store->LastError()));
        {
            OrderStore::Transaction page(*store);
            QVERIFY(store->Append(QStringLiteral("订单详表"), Order(QStringLiteral("b"))));
            kill();
            // Once the connection is lost inside the transaction, later writes and the commit all
            // fail.
            QVERIFY(!store->Append(QStringLiteral("订单详表"), Order(QStringLiteral("c"))));
            QVERIFY(!store->Append(QStringLiteral("订单详表"), Order(QStringLiteral("d"))));
            QVERIFY(!page.Commit());
        }
        // b was lost with its transaction, so only a remains.
        QCOMPARE(count(), qint64(1));
        QVERIFY(store->Append(QStringLiteral("订单详表"), Order(QStringLiteral("e"))));
        // The first write after the failed transaction runs again, and e is stored.
        QCOMPARE(count(), qint64(2));
    }

    // A shop's user keeps its rows and nothing more: the schema is the administrator's step (it upgrades an
    // older database), and neither the station nor a template on its connection reads the account server's
    // tables or another shop's database, or drops anything.
    // A refused login and a server that is not there are said in Chinese, the server's words kept after.
    void sharedStoreFailuresAreSaidInChinese() {
        if (!stores_.Shared()) QSKIP("the shared store's failures");
        ServerProfile profile =
            stores_.Server()->OrderStoreProfile(stores_.Database(QStringLiteral("failures")));
        // A wrong password gets the refusal message first, with the server's text after it in
        // full-width parentheses.
        profile.password += QStringLiteral("-wrong");
        QString error;
        QVERIFY(!OrderStore::OpenShared(profile, &error));
        QVERIFY2(error.startsWith(QStringLiteral("数据库拒绝了这个用户名或密码（")), qPrintable(error));
        // Port 1 on the local host has no server, so the open fails with the unreachable message.
        profile.host = QStringLiteral("127.0.0.1");
        profile.port = QStringLiteral("1");
        QVERIFY(!OrderStore::OpenShared(profile, &error));
        QVERIFY2(error.contains(QStringLiteral("连不上数据库服务器（")), qPrintable(error));
    }

    void sharedStoresKeepToTheirOwnShop() {
        if (!stores_.Shared()) QSKIP("the SQLite file's upgrade is the next test");
        const QString older = stores_.Database(QStringLiteral("older"));
        {
            auto store = OpenStore(QStringLiteral("older"));
            QVERIFY(store);
            QVERIFY(store->Append(QStringLiteral("订单详表"), Order(QStringLiteral("kept"))));
            // The shop's user may not change the schema.
            QVERIFY(!store->Execute(QStringLiteral("ALTER TABLE 订单详表 DROP COLUMN 核单人")));
        }
        // As administrator, the test drops 核单人 and sets the stored version back to 3, which makes
        // an older database.
        stores_.Server()->Sql(
            QStringLiteral("ALTER TABLE %1.订单详表 DROP COLUMN 核单人; UPDATE %1.数据库版本 SET "
                           "版本=3")
                .arg(older));
        QString error;
        // An older schema stops the shop user's open, and the error names the initialisation step.
        QVERIFY(!OrderStore::OpenShared(stores_.Server()->OrderStoreProfile(older), &error));
        QVERIFY2(error.contains(QStringLiteral("store init")), qPrintable(error));
        // The administrator's setup upgrades the database; the row kept before stays, with the
        // restored column empty.
        QVERIFY(stores_.Server()->SetUpStore(older));
        auto store = OpenStore(QStringLiteral("older"));
        QVERIFY(store);
        QCOMPARE(store->Version(), kSchemaVersion);
        RecordCursor cursor = store->Query(QStringLiteral("SELECT 订单号, 核单人 FROM 订单详表"));
        QVERIFY2(cursor.Next(), qPrintable(cursor.Error()));
        QCOMPARE(cursor.Text(QStringLiteral("订单号")), QStringLiteral("kept"));
        QCOMPARE(cursor.Text(QStringLiteral("核单人")), QString());
        cursor.Close();

        const QString other = stores_.Database(QStringLiteral("another shop"));
        QStringList columns;
        QList<QVariantList> rows;
        // Neither the account server's tables nor another shop's orders can be read, whether
        // through ReadOnlyQuery or through Query.
        for (const QString& sql : {QStringLiteral("SELECT * FROM qrx4418265_db.ravizadu_User"),
                                   QStringLiteral("SELECT * FROM qrx4418265_db.ravizadu_Appkey"),
                                   QStringLiteral("SELECT * FROM %1.订单详表").arg(other)}) {
            QVERIFY2(!store->ReadOnlyQuery(sql, 5000, 100, &columns, &rows, &error), qPrintable(sql));
            QVERIFY2(!store->Query(sql).Ok(), qPrintable(sql));
        }
        // Dropping a database, dropping a table and creating a table are all refused.
        for (const QString& sql :
             {QStringLiteral("DROP DATABASE %1").arg(other), QStringLiteral("DROP TABLE 订单详表"),
              QStringLiteral("CREATE TABLE 外来 (x INT)")})
            QVERIFY2(!store->Execute(sql), qPrintable(sql));
        // The shop's own table reads, and holds the one kept order.
        QVERIFY(store->ReadOnlyQuery(QStringLiteral("SELECT 订单号 FROM 订单详表"), 5000, 100, &columns,
                                     &rows, &error));
        QCOMPARE(rows.size(), 1);

        // Two shops whose names differ only where '_' stands: each user reaches its own database alone.
        const AccountServerFixture& server = *stores_.Server();
        // The first shop's user can neither delete from nor read the second shop's tables.
        QVERIFY(server.SetUpStore(QStringLiteral("oa_store_01")) &&
                server.SetUpStore(QStringLiteral("oa_store101")));
        auto first = OrderStore::OpenShared(server.OrderStoreProfile(QStringLiteral("oa_store_01")), &error);
        QVERIFY2(first, qPrintable(error));
        QVERIFY(!first->Execute(QStringLiteral("DELETE FROM oa_store101.订单详表")));
        QVERIFY(!first->Query(QStringLiteral("SELECT COUNT(*) FROM oa_store101.发货队列")).Ok());
        // Never the account server's database or the server's own as a shop's.
        for (const QString& database : {QStringLiteral("qrx4418265_db"), QStringLiteral("mysql")}) {
            QVERIFY2(!SetUpSharedStore(QStringLiteral("oa_admin"), server.AdminPassword(),
                                       server.OrderStoreProfile(database), &error),
                     qPrintable(database));
            QVERIFY2(error.contains(QStringLiteral("不能")), qPrintable(error));
        }
        // The refusals created nothing: the account server's database has no order table.
        QCOMPARE(server
                     .Sql(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA="
                                         "'qrx4418265_db' AND TABLE_NAME='订单详表'"))
                     .trimmed(),
                 QStringLiteral("0"));
    }

    void upgradesAnOlderFile() {
        if (stores_.Shared()) QSKIP("an older SQLite file");
        const QString path = stores_.FilePath(QStringLiteral("old.db"));
        {
            // An older file made directly through Qt's SQLite driver, with no unique order number
            // and only some of the current columns.
            QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            old.setDatabaseName(path);
            QVERIFY(old.open());
            QSqlQuery q(old);
            QVERIFY(q.exec(QStringLiteral(
                "CREATE TABLE 订单详表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 订单号 TEXT, 买家留言 TEXT, "
                "订单状态 TEXT, 收货人信息 TEXT, 快递单打印状态 TEXT, 物流公司 TEXT, 运单号 TEXT, "
                "卖家自定义1 TEXT)")));
            // The seller printed and held back the older copy; a later download appended a fresh one.
            QVERIFY(
                q.exec(QStringLiteral("INSERT INTO 订单详表 (订单号, 买家留言, 订单状态, 收货人信息, "
                                      "快递单打印状态, 物流公司, 运单号, "
                                      "卖家自定义1) VALUES ('1', 'old copy', '暂不发货', '改过的地址', "
                                      "'已打印 2013-12-01 10:00:00', "
                                      "'圆通速递', 'YT1', 'c1'), ('1', 'new copy', 'waitsellersend', "
                                      "'原地址', '未打印', '', '', NULL), "
                                      "('2', 'b', NULL, NULL, NULL, NULL, NULL, NULL)")));
            old.close();
        }
        // The connection is removed only after the block has destroyed old, since Qt wants no
        // QSqlDatabase still using it.
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        // Opening upgrades the file, and the two copies of order 1 become one.
        auto store = OrderStore::Open(path, nullptr);
        QVERIFY(store);
        RecordCursor cursor = store->Query(QStringLiteral("SELECT * FROM 订单详表 ORDER BY 订单号"));
        QVERIFY(cursor.Next());
        QCOMPARE(cursor.Text(QStringLiteral("买家留言")), QStringLiteral("new copy"));
        // What the seller did on the older copy survives on the one that stays.
        QCOMPARE(cursor.Text(QStringLiteral("订单状态")), QStringLiteral("暂不发货"));
        QCOMPARE(cursor.Text(QStringLiteral("收货人信息")), QStringLiteral("改过的地址"));
        QCOMPARE(cursor.Text(QStringLiteral("快递单打印状态")), QStringLiteral("已打印 2013-12-01 10:00:00"));
        QCOMPARE(cursor.Text(QStringLiteral("物流公司")), QStringLiteral("圆通速递"));
        QCOMPARE(cursor.Text(QStringLiteral("运单号")), QStringLiteral("YT1"));
        QCOMPARE(cursor.Text(QStringLiteral("卖家自定义1")), QStringLiteral("c1"));
        // Every stored order is 1688's, of the store owner's shop.
        QCOMPARE(cursor.Text(QStringLiteral("平台")), QStringLiteral("1688"));
        QCOMPARE(cursor.Text(QStringLiteral("店铺")), QString());
        QVERIFY(cursor.Next());
        QCOMPARE(cursor.Text(QStringLiteral("订单号")), QStringLiteral("2"));
        QVERIFY(!cursor.Next());
        // After the upgrade the order number is unique, so 2 cannot be added again.
        QVERIFY(!store->Append(QStringLiteral("订单详表"), Order(QStringLiteral("2"))));
    }

    void pickingListViewGroupsAndSums() {
        auto store = OpenStore(Path(QStringLiteral("picking.db")));
        QVERIFY(store->Append(QStringLiteral("宝贝档口对应表"),
                              {{QStringLiteral("宝贝名称"), QStringLiteral("外套")},
                               {QStringLiteral("宝贝简称"), QStringLiteral("WT")},
                               {QStringLiteral("供货商"), QStringLiteral("A档")},
                               {QStringLiteral("供货商货号"), QStringLiteral("A-1")}}));
        // Two 外套 lines of 2 and 3 pieces and one 裤子 line; only 外套 has a supplier row.
        const QList<QPair<QString, QString>> lines = {{QStringLiteral("外套"), QStringLiteral("2")},
                                                      {QStringLiteral("外套"), QStringLiteral("3")},
                                                      {QStringLiteral("裤子"), QStringLiteral("1")}};
        for (const auto& [name, quantity] : lines) {
            QVERIFY(
                store->Append(QStringLiteral("打印列表"),
                              {{QStringLiteral("宝贝名称"), name},
                               {QStringLiteral("宝贝简称"),
                                name == QStringLiteral("外套") ? QStringLiteral("WT") : QStringLiteral("KZ")},
                               {QStringLiteral("销售属性"), QStringLiteral("红 XL")},
                               {QStringLiteral("数量"), quantity},
                               {QStringLiteral("宝贝图片"), QByteArray("\x89PNG\0x", 6)}}));
        }
        RecordCursor cursor =
            store->Query(QStringLiteral("select * from [拿货单查询] order by 供货商,宝贝简称,销售属性"));
        // 裤子 has an empty supplier, which sorts before A档, so it comes first with its single
        // piece.
        QVERIFY(cursor.Next());
        QCOMPARE(cursor.Text(QStringLiteral("宝贝名称")), QStringLiteral("裤子"));
        QCOMPARE(cursor.Text(QStringLiteral("供货商")), QString());
        QCOMPARE(cursor.Integer(QStringLiteral("数量之总计")), qint64(1));
        QVERIFY(cursor.Next());
        QCOMPARE(cursor.Text(QStringLiteral("宝贝简称")), QStringLiteral("WT"));
        QCOMPARE(cursor.Text(QStringLiteral("供货商")), QStringLiteral("A档"));
        QCOMPARE(cursor.Text(QStringLiteral("供货商货号")), QStringLiteral("A-1"));
        // The two 外套 lines sum to 2 + 3 = 5 in one row that carries the supplier's item number.
        QCOMPARE(cursor.Integer(QStringLiteral("数量之总计")), qint64(5));
        QVERIFY(!cursor.Next());
        // The picture's bytes, NUL included, read back unchanged.
        RecordCursor picture = store->Query(QStringLiteral("SELECT 宝贝图片 FROM 打印列表 LIMIT 1"));
        QVERIFY(picture.Next());
        QCOMPARE(picture.Bytes(QStringLiteral("宝贝图片")), QByteArray("\x89PNG\0x", 6));
    }

    void userDatabaseFromTemplate() {
        if (stores_.Shared()) QSKIP("SQLite files");
        // Opening a path that holds no file yet makes the template with the full schema.
        const QString template_path = stores_.FilePath(QStringLiteral("template.db"));
        QVERIFY(OrderStore::Open(template_path, nullptr));
        const QString user_path = stores_.FilePath(QStringLiteral("用户/seller/Database.db"));
        QString error;
        // The user's file is made from the template, nested folders included, and then opens as a
        // store.
        QVERIFY(EnsureUserDatabase(template_path, user_path, &error));
        QVERIFY(OrderStore::Open(user_path, nullptr));
        // A template that does not exist makes the call fail with a reason.
        QVERIFY(!EnsureUserDatabase(stores_.FilePath(QStringLiteral("missing.db")),
                                    stores_.FilePath(QStringLiteral("用户/b/Database.db")), &error));
        QVERIFY(!error.isEmpty());
    }

    // A user's file reads through the page cache and memory map the station's settings give, a default
    // without them.
    void aUsersFileReadsThroughTheStationsMemory() {
        if (stores_.Shared()) QSKIP("SQLite files");
        QTemporaryDir root;
        const RunDirectory run_dir(root.path());
        QVERIFY(OrderStore::Open(run_dir.TemplateDatabase(), nullptr));
        const auto pragma = [](OrderStore& store, const QString& name) {
            RecordCursor row = store.Query(QStringLiteral("PRAGMA ") + name);
            return row.Next() ? row.ValueAt(0).toLongLong() : -1;
        };
        QString error;
        auto store = OpenUserStore(run_dir, QStringLiteral("seller"), &error);
        QVERIFY2(store, qPrintable(error));
        // With no station settings, the cache is 64 MiB, since SQLite reads a negative cache_size
        // in KiB, and the map is 256 MiB in bytes.
        QCOMPARE(pragma(*store, QStringLiteral("cache_size")), -64 * 1024);
        QCOMPARE(pragma(*store, QStringLiteral("mmap_size")), 256LL << 20);
        store.reset();
        StationSettings station = StationSettings::Load(run_dir);
        // 8 MiB of cache and no map, saved so the next open reads them.
        station.file_cache_mib = 8;
        station.file_map_mib = 0;
        QVERIFY(station.Save(run_dir));
        store = OpenUserStore(run_dir, QStringLiteral("seller"), &error);
        QVERIFY2(store, qPrintable(error));
        // -8192 KiB is the 8 MiB just set, and a map of 0 turns mapping off.
        QCOMPARE(pragma(*store, QStringLiteral("cache_size")), -8 * 1024);
        QCOMPARE(pragma(*store, QStringLiteral("mmap_size")), 0);
    }

    // After the lists' fill, the file's pages the read touched no longer count as the program's memory,
    // and the map stays as the station set it for the next read.
    void aLongReadGivesItsMappedPagesBack() {
        if (stores_.Shared()) QSKIP("SQLite files");
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("Database.db"));
        // Opened with 8 MiB of cache and a 64 MiB map.
        auto store = OrderStore::Open(path, nullptr, FileStoreMemory{8, 64});
        QVERIFY(store);
        QList<QVariantList> rows;
        // 2000 rows, each with a 2000-character message, put about 4 MB of text in the file, well
        // over the 1 MiB the read must map.
        for (int i = 0; i < 2000; ++i)
            rows.append({QStringLiteral("N%1").arg(i), QStringLiteral("2026-12-01 10:00:00"),
                         QString(2000, QLatin1Char('x')), kStatusWaiting});
        {
            OrderStore::Transaction transaction(*store);
            QVERIFY(store->ExecuteEach(
                QStringLiteral("INSERT INTO 订单详表 (订单号, 付款时间, 买家留言, 订单状态) "
                               "VALUES (?, ?, ?, ?)"),
                rows));
            QVERIFY(transaction.Commit());
        }
        QVERIFY(store->Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));  // the rows in the file
        // The resident size of the file's map, from the process's own memory map.
        const auto mapped_kib = [&path] {
            QFile maps(QStringLiteral("/proc/self/smaps"));
            // -1 where /proc/self/smaps cannot be read, which fails both checks below.
            if (!maps.open(QIODevice::ReadOnly)) return -1LL;
            qint64 kib = 0;
            bool in_file = false;
            // Each Rss line following a header counts only while that header's path is the store
            // file; the sum is in KiB.
            for (const QByteArray& line : maps.readAll().split('\n')) {
                if (line.left(line.indexOf(' '))
                        .contains('-'))  // a mapping's header: "from-to perms ... path"
                    in_file = line.endsWith(path.toUtf8());
                else if (in_file && line.startsWith("Rss:"))
                    kib += line.mid(4).trimmed().split(' ').front().toLongLong();
            }
            return kib;
        };
        qint64 read = 0;
        // A full read of every row goes through the map.
        for (RecordCursor all = store->Query(QStringLiteral("SELECT * FROM 订单详表")); all.Next();) ++read;
        QCOMPARE(read, 2000);
        QVERIFY2(mapped_kib() > 1024, "the read went through the map");
        OrderLists lists;
        QVERIFY(lists.Fill(*store, PaidSinceSql(), {QStringLiteral("2026-11-01 00:00:00")}));
        QCOMPARE(lists.List(OrderListId::kWaiting).rowCount(), 2000);
        QCOMPARE(mapped_kib(), 0);
        RecordCursor map = store->Query(QStringLiteral("PRAGMA mmap_size"));
        QVERIFY(map.Next());
        QCOMPARE(map.ValueAt(0).toLongLong(), 64LL << 20);
    }

    // The store's statements in MariaDB's form: names, upserts and templates' row numbers.
    void mariaDbForms_data() {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("mariadb");
        // Square-bracketed names become double-quoted, but brackets inside a quoted literal stay
        // as they are.
        QTest::newRow("brackets, not inside literals")
            << QStringLiteral("SELECT * FROM [订单详表] WHERE 买家留言='[x]'")
            << QStringLiteral("SELECT * FROM \"订单详表\" WHERE 买家留言='[x]'");
        QTest::newRow("insert or ignore") << QStringLiteral("INSERT OR IGNORE INTO t (a) VALUES (?)")
                                          << QStringLiteral("INSERT IGNORE INTO t (a) VALUES (?)");
        // ON CONFLICT … DO UPDATE becomes ON DUPLICATE KEY UPDATE, and each excluded.c becomes
        // VALUES(c).
        QTest::newRow("upsert")
            << QStringLiteral(
                   "INSERT INTO t (a, b) VALUES (?, ?) ON CONFLICT(a) DO UPDATE SET b=excluded.b, "
                   "c=CASE WHEN ? THEN excluded.c ELSE c END")
            << QStringLiteral(
                   "INSERT INTO t (a, b) VALUES (?, ?) ON DUPLICATE KEY UPDATE b=VALUES(b), "
                   "c=CASE WHEN ? THEN VALUES(c) ELSE c END");
        // A bare * beside another column becomes the table's qualified *, which MariaDB requires
        // when * is not the only item.
        QTest::newRow("row numbers of a template")
            << QStringLiteral("SELECT rowid AS 序号, * FROM 打印列表 ORDER BY rowid")
            << QStringLiteral("SELECT rowid AS 序号, \"打印列表\".* FROM \"打印列表\" ORDER BY rowid");
        // MariaDB reads a backslash in a literal as an escape, so one backslash is written as two.
        QTest::newRow("escape") << QStringLiteral("a LIKE ? ESCAPE '\\'")
                                << QStringLiteral("a LIKE ? ESCAPE '\\\\'");
        // DEFAULT VALUES becomes an empty column list with empty values, which inserts the same
        // default row.
        QTest::newRow("no values") << QStringLiteral("INSERT INTO t DEFAULT VALUES")
                                   << QStringLiteral("INSERT INTO t () VALUES ()");
        // Text inside literals and quoted names is never rewritten; a backslash in a literal stays one.
        QTest::newRow("literals stay") << QStringLiteral(
                                              "UPDATE t SET a='excluded.x', b='ON CONFLICT(a) DO NOTHING', "
                                              "c='it''s [x]', d='a\\b' WHERE "
                                              "\"INSERT OR IGNORE\"=1")
                                       << QStringLiteral(
                                              "UPDATE t SET a='excluded.x', b='ON CONFLICT(a) DO NOTHING', "
                                              "c='it''s [x]', d='a\\\\b' WHERE "
                                              "\"INSERT OR IGNORE\"=1");
    }
    void mariaDbForms() {
        QFETCH(QString, sqlite);
        QFETCH(QString, mariadb);
        QCOMPARE(ToMariaDbSql(sqlite), mariadb);
    }

    void sqlQuoteDoublesApostrophes() {
        // Apostrophes double inside a literal; double quotes double inside a name, which is then
        // wrapped in double quotes.
        QCOMPARE(SqlQuote(QStringLiteral("it's 'x'")), QStringLiteral("it''s ''x''"));
        QCOMPARE(QuoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    }
};

int main(int argc, char** argv) {
    // QCoreApplication is enough here, because none of these slots makes a widget.
    QCoreApplication app(argc, argv);
    return RunOnBothStores<OrderStoreTest>(argc, argv);
}
#include "test_order_store.moc"
