// The order store on MariaDB, as packing stations sharing it use it: filling the seven lists from 50,000
// orders against the MariaDB C API reading the same rows with the same statement (the floor), and a
// two-character keyword over 200,000 orders through the Mroonga bigram index against the LIKE scan of the
// eleven keyword fields. A private server is started with the project's own script.
#include <mysql.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "BenchMariaDb.h"
#include "BenchOrders.h"
#include "BenchSupport.h"
#include "orders/OrderLists.h"
#include "store/MariaDbConnect.h"
#include "store/Schema.h"
#include "store/SharedStoreSetup.h"

using namespace oa;

namespace {

const QDateTime kNow = QDateTime::currentDateTime();
// The floor: the statement the lists run, prepared with the C API, every row fetched as text.
double FloorMs(const ServerProfile& profile, const QString& sql, const QString& since, qint64* rows_read,
               qint64* bytes_read, int runs) {
    QString error;
    MYSQL* mysql = ConnectMariaDb(profile, &error);
    if (!mysql) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return -1;
    }
    mysql_real_query(mysql, "SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')", 55);
    const QByteArray text =
        QString(sql).replace(QStringLiteral("[订单详表]"), QStringLiteral("订单详表")).toUtf8();
    const QByteArray value = since.toUtf8();
    const double ms = bench::MedianMs(runs, [&] {
        MYSQL_STMT* statement = mysql_stmt_init(mysql);
        mysql_stmt_prepare(statement, text.constData(), static_cast<unsigned long>(text.size()));
        unsigned long value_length = static_cast<unsigned long>(value.size());
        MYSQL_BIND parameter{};
        parameter.buffer_type = MYSQL_TYPE_STRING;
        parameter.buffer = const_cast<char*>(value.constData());
        parameter.buffer_length = value_length;
        parameter.length = &value_length;
        mysql_stmt_bind_param(statement, &parameter);
        mysql_stmt_execute(statement);
        const my_bool update_max_length = 1;
        mysql_stmt_attr_set(statement, STMT_ATTR_UPDATE_MAX_LENGTH, &update_max_length);
        mysql_stmt_store_result(statement);
        MYSQL_RES* meta = mysql_stmt_result_metadata(statement);
        const unsigned columns = mysql_num_fields(meta);
        MYSQL_FIELD* fields = mysql_fetch_fields(meta);
        std::vector<QByteArray> buffers(columns);
        std::vector<unsigned long> lengths(columns);
        std::vector<my_bool> nulls(columns);
        std::vector<MYSQL_BIND> binds(columns);
        for (unsigned c = 0; c < columns; ++c) {
            buffers[c].resize(static_cast<qsizetype>(fields[c].max_length) + 1);
            binds[c] = MYSQL_BIND{};
            binds[c].buffer_type = MYSQL_TYPE_STRING;
            binds[c].buffer = buffers[c].data();
            binds[c].buffer_length = static_cast<unsigned long>(buffers[c].size());
            binds[c].length = &lengths[c];
            binds[c].is_null = &nulls[c];
        }
        mysql_stmt_bind_result(statement, binds.data());
        qint64 rows = 0;
        qint64 bytes = 0;
        while (mysql_stmt_fetch(statement) == 0) {
            ++rows;
            for (unsigned c = 0; c < columns; ++c) bytes += static_cast<qint64>(lengths[c]);
        }
        *rows_read = rows;
        *bytes_read = bytes;
        mysql_free_result(meta);
        mysql_stmt_close(statement);
    });
    mysql_close(mysql);
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    bench::MariaDbServer server;
    if (!server.Started() || !server.CreateDatabase(QStringLiteral("oa_orders_fill")) ||
        !server.CreateDatabase(QStringLiteral("oa_orders_search"))) {
        std::fprintf(stderr,
                     "the private MariaDB server did not start (mariadb-server, mariadb-plugin-mroonga)\n");
        return 1;
    }
    QString error;

    // 50,000 orders, all paid within the filter.
    auto store = OrderStore::OpenShared(server.Profile(QStringLiteral("oa_orders_fill")), &error);
    if (!store || !bench::StoreOrderRows(*store, 0, 50000, 50000, 2, kNow)) {
        std::fprintf(stderr, "the store could not be filled: %s\n",
                     qPrintable(store ? store->LastError() : error));
        return 1;
    }
    const QVariantList values = PaidSinceValues(kNow, 3);
    OrderLists lists;
    // Fill and floor alternate run by run, so a load that comes and goes moves both alike; the ratio is the
    // median of the pairs'.
    QList<double> fills;
    QList<double> floors;
    QList<double> pair_ratios;
    qint64 floor_rows = 0;
    qint64 floor_bytes = 0;
    for (int run = 0; run < 5; ++run) {
        fills.append(bench::MedianMs(1, [&] { lists.Fill(*store, PaidSinceSql(), values); }));
        floors.append(FloorMs(server.Profile(QStringLiteral("oa_orders_fill")), PaidSinceSql(),
                              values.front().toString(), &floor_rows, &floor_bytes, 1));
        pair_ratios.append(fills.back() / floors.back());
    }
    const double fill_ms = bench::Median(fills);
    const double floor_ms = bench::Median(floors);
    int shown = 0;
    for (int i = 0; i < 7; ++i) shown += lists.List(static_cast<OrderListId>(i)).rowCount();
    std::printf("figure mariadb_fill_50k %.0f ms\n", fill_ms);
    std::printf("figure mariadb_floor_50k %.0f ms (%.1f MiB of values)\n", floor_ms,
                static_cast<double>(floor_bytes) / (1024.0 * 1024.0));
    if (floor_rows != 50000 || shown < 50000)
        std::printf("mismatch: the floor read %lld rows, the lists show %d\n",
                    static_cast<long long>(floor_rows), shown);
    std::printf("ratio mariadb_fill_vs_floor %.2f\n", bench::Median(pair_ratios));

    // 200,000 orders over 60 days; the keyword through the index and the LIKE scan, both over the window.
    auto big = OrderStore::OpenShared(server.Profile(QStringLiteral("oa_orders_search")), &error);
    QElapsedTimer stored;
    stored.start();
    if (!big || !bench::StoreOrderRows(*big, 0, 200000, 200000, 59, kNow)) {
        std::fprintf(stderr, "the store could not be filled: %s\n",
                     qPrintable(big ? big->LastError() : error));
        return 1;
    }
    std::printf("figure mariadb_store_200k %.0f ms\n", static_cast<double>(stored.elapsed()));
    const auto count = [&big](const QString& sql, const QVariantList& query_values) {
        RecordCursor cursor = big->Query(sql, query_values);
        int rows = 0;
        while (cursor.Next()) ++rows;
        return rows;
    };
    const QString keyword = QStringLiteral("赵伟");
    QString search_sql;
    QVariantList search_values;
    KeywordQuery(*big, keyword, kNow, 60, &search_sql, &search_values);
    QStringList likes;
    QVariantList scan_values;
    for (const QString& field : KeywordSearchFields()) {
        likes.append(field + QStringLiteral(" LIKE ?"));
        scan_values.append(QString(QLatin1Char('%') + keyword + QLatin1Char('%')));
    }
    scan_values.append(PaidSinceValues(kNow, 60).front());
    const QString scan_sql = QStringLiteral("SELECT * FROM 订单详表 WHERE (") +
                             likes.join(QStringLiteral(" OR ")) +
                             QStringLiteral(") AND 付款时间 > ? ORDER BY 付款时间 DESC");
    int search_rows = 0, scan_rows = 0;
    const double search_ms = bench::MedianMs(5, [&] { search_rows = count(search_sql, search_values); });
    const double scan_ms = bench::MedianMs(5, [&] { scan_rows = count(scan_sql, scan_values); });
    std::printf("figure mariadb_search_2_chinese %.1f ms (%d orders)\n", search_ms, search_rows);
    std::printf("figure mariadb_like_scan_2_chinese %.1f ms (%d orders)\n", scan_ms, scan_rows);
    if (search_rows != scan_rows) std::printf("mismatch: %d vs %d orders\n", search_rows, scan_rows);
    std::printf("ratio mariadb_like_scan_vs_search_2_chinese %.1f\n", scan_ms / search_ms);
    return 0;
}
