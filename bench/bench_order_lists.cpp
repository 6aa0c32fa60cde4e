// Filling the seven order lists from 50,000 orders, against the bare SQLite read (the floor) and a
// QTableWidget filled one item per cell at the top (the naive form); the keyword search over 200,000
// orders against the plain LIKE scan of the eleven fields; the memory with 50,000 orders shown.
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "BenchOrders.h"
#include "BenchSupport.h"
#include "orders/OrderColumns.h"
#include "orders/OrderListModel.h"
#include "orders/OrderLists.h"
#include "store/OrderStore.h"
#include "store/Schema.h"

using namespace oa;

namespace {

const QDateTime kNow = QDateTime::currentDateTime();

void Figure(const char* name, double value, const char* unit) {
    std::printf("figure %s %.2f %s\n", name, value, unit);
}
void Ratio(const char* name, double value) {
    std::printf("ratio %s %.2f\n", name, value);
}

std::unique_ptr<OrderStore> MakeStore(const QString& path, int orders, int spread_days) {
    QString error;
    auto store = OrderStore::Open(path, &error);
    if (!store || !bench::StoreOrderRows(*store, 0, orders, orders, spread_days, kNow))
        std::fprintf(stderr, "the store could not be filled: %s\n",
                     qPrintable(store ? store->LastError() : error));
    return store;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;

    // 50,000 orders, all paid within the filter.
    auto store = MakeStore(dir.filePath(QStringLiteral("fill.db")), 50000, 2);
    const QString sql = PaidSinceSql();
    const QVariantList values = PaidSinceValues(kNow, 3);
    // The first fill after login: the store opened again, the lists empty, as the main window meets them
    // (the refill below is the one after a download or a tab's refresh).
    double first_fill_ms = 0;
    {
        store.reset();
        QString error;
        store = OrderStore::Open(dir.filePath(QStringLiteral("fill.db")), &error);
        if (!store) {
            std::fprintf(stderr, "the store could not be opened again: %s\n", qPrintable(error));
            return 1;
        }
        OrderLists first;
        QElapsedTimer timer;
        timer.start();
        first.Fill(*store, sql, values);
        first_fill_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    // The floor: SQLite stepping through the rows and handing out each column's text, nothing kept.
    const QStringList all_columns = OrderListFields();
    const auto floor_run = [&] {
        qint64 bytes = 0;
        store->ReadRawRows(sql, values, all_columns, [&bytes](const QList<QByteArrayView>& texts) {
            for (const QByteArrayView& text : texts) bytes += text.size();
        });
        if (bytes == 0) std::printf("no rows\n");
    };
    // For comparison: the same rows through Qt's SQL layer, one QVariant per value.
    const double qt_read_ms = bench::MedianMs(5, [&] {
        QSqlQuery query(store->Database());
        query.setForwardOnly(true);
        query.prepare(sql);
        query.addBindValue(values.front());
        query.exec();
        const int columns = query.record().count();
        qint64 touched = 0;
        while (query.next()) {
            for (int c = 0; c < columns; ++c) touched += query.value(c).isValid();
        }
        if (touched == 0) std::printf("no rows\n");
    });
    // Floor and fill alternate run by run, so a load that comes and goes moves both alike; the ratio is the
    // median of the pairs'. Each fill writes into the memory of the rows the fill before it replaced, as
    // in the window.
    OrderLists lists;
    QList<double> floors;
    QList<double> fills;
    QList<double> pair_ratios;
    for (int run = 0; run < 8; ++run) {
        QElapsedTimer timer;
        timer.start();
        floor_run();
        const double floor_run_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        lists.Fill(*store, sql, values);
        const double fill_run_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents();
        if (run == 0) continue;  // warm-up
        floors.append(floor_run_ms);
        fills.append(fill_run_ms);
        pair_ratios.append(fill_run_ms / floor_run_ms);
    }
    const double floor_ms = bench::Median(floors);
    const double fill_ms = bench::Median(fills);
    const double rss_mib = bench::ResidentMib();
    const double naive_ms = bench::MedianMs(3, [&] {  // seconds a run: three, like the others' median
        QTableWidget widget(0, kOrderColumnCount);
        QSqlQuery query(store->Database());
        query.setForwardOnly(true);
        query.prepare(sql);
        query.addBindValue(values.front());
        query.exec();
        const QSqlRecord record = query.record();
        while (query.next()) {
            widget.insertRow(0);
            for (int c = 0; c < kOrderColumnCount; ++c) {
                const int field = record.indexOf(OrderColumnAt(c).header);
                widget.setItem(
                    0, c,
                    new QTableWidgetItem(field < 0 ? QString()
                                                   : OrderListModel::FormatCell(c, query.value(field))));
            }
        }
    });
    Figure("sqlite_floor_50k", floor_ms, "ms");
    Figure("qsqlquery_read_50k", qt_read_ms, "ms");
    Figure("first_fill_after_login_50k", first_fill_ms, "ms");
    Figure("fill_50k", fill_ms, "ms");
    Figure("naive_widget_50k", naive_ms, "ms");
    Ratio("fill_vs_sqlite_floor", bench::Median(pair_ratios));
    Ratio("naive_widget_vs_fill", naive_ms / fill_ms);
    // The lists' memory with 50,000 rows and no window: what the models hold, not a seller's main window.
    Figure("rss_50k_lists_no_window", rss_mib, "MiB");

    // 200,000 stored orders over 60 days; both searches over the whole window.
    auto big = MakeStore(dir.filePath(QStringLiteral("search.db")), 200000, 59);
    auto count = [&big](const QString& query_sql, const QVariantList& query_values) {
        RecordCursor cursor = big->Query(query_sql, query_values);
        int rows = 0;
        while (cursor.Next()) ++rows;
        return rows;
    };
    auto like_scan = [](const QString& keyword, QString* scan_sql, QVariantList* scan_values) {
        QStringList conditions;
        scan_values->clear();
        for (const QString& field : KeywordSearchFields()) {
            conditions.append(field + QStringLiteral(" LIKE ?"));
            scan_values->append(QString(QLatin1Char('%') + keyword + QLatin1Char('%')));
        }
        scan_values->append(PaidSinceValues(kNow, 60).front());
        *scan_sql = QStringLiteral("SELECT * FROM [订单详表] WHERE (") +
                    conditions.join(QStringLiteral(" OR ")) +
                    QStringLiteral(") AND 付款时间 > ? ORDER BY 付款时间 DESC");
    };
    for (const auto& [label, keyword] : QList<QPair<QByteArray, QString>>{
             {"4_letters", QStringLiteral("r123")}, {"2_chinese", QStringLiteral("赵伟")}}) {
        QString ours_sql, scan_sql;
        QVariantList ours_values, scan_values;
        KeywordQuery(*big, keyword, kNow, 60, &ours_sql, &ours_values);
        like_scan(keyword, &scan_sql, &scan_values);
        int ours_rows = 0, scan_rows = 0;
        const double ours_ms = bench::MedianMs(5, [&] { ours_rows = count(ours_sql, ours_values); });
        const double scan_ms = bench::MedianMs(5, [&] { scan_rows = count(scan_sql, scan_values); });
        if (ours_rows != scan_rows)
            std::printf("mismatch %s: %d vs %d rows\n", label.constData(), ours_rows, scan_rows);
        Figure(QByteArray("rows_" + label).constData(), ours_rows, "rows");
        Figure(QByteArray("search_" + label).constData(), ours_ms, "ms");
        Figure(QByteArray("like_scan_" + label).constData(), scan_ms, "ms");
        Ratio(label == "4_letters" ? "like_scan_vs_search" : "like_scan_vs_search_2_chinese",
              scan_ms / ours_ms);
    }
    // What the keyword indexes cost on writes: storing 1,000 orders into a store with them, and into one
    // whose index triggers are gone; the store is made before the clock starts.
    auto store_timed = [&dir](bool with_index) {
        QList<double> times;
        for (int run = 0; run < 3; ++run) {
            const QString path = dir.filePath(QStringLiteral("w%1-%2.db").arg(with_index).arg(run));
            {
                QString error;
                auto made = OrderStore::Open(path, &error);
                for (const QString& table : {QStringLiteral("订单检索"), QStringLiteral("订单检索二字")}) {
                    for (const QString& trigger :
                         {QStringLiteral("_新增"), QStringLiteral("_删除"), QStringLiteral("_修改")}) {
                        if (!with_index)
                            made->Execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + table + trigger);
                    }
                }
            }
            QElapsedTimer timer;
            timer.start();
            MakeStore(path, 1000, 2);
            times.append(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        return times[1];
    };
    const double indexed_ms = store_timed(true);
    const double bare_ms = store_timed(false);
    Figure("store_1000_indexed", indexed_ms, "ms");
    Figure("store_1000_without_index", bare_ms, "ms");
    Ratio("index_write_cost", indexed_ms / bare_ms);
    return 0;
}
