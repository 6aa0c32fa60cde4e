// Printing 500 waybills end to end as the waybill window does it (build the list, number it, write back,
// lay out, render and hand the job to the print queue until the job's file is complete), against
// glabels-3-batch printing the same 500 rows to PDF, each timed as a whole in the same run. And
// BuildWaybillList for 1,000 orders in merge mode against a bare prepared insert of the same rows.
// Usage: bench_waybill_print [JOB_DIR]   (a peer job of data.csv and waybill.glabels; written here when not
// given)
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "WaybillJob.h"
#include "gui/printing/InteractiveReport.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderEdits.h"
#include "orders/WaybillNumbers.h"
#include "printing/WaybillList.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kRuns = 5;

QList<WaybillOrder> Orders(const QList<bench::WaybillRow>& rows) {
    QList<WaybillOrder> orders;
    for (int i = 0; i < rows.size(); ++i) {
        const bench::WaybillRow& row = rows[i];
        WaybillOrder order;
        order.id = i + 1;
        order.order_number = QStringLiteral("23010000%1").arg(i + 1);
        order.buyer = QStringLiteral("buyer%1").arg(i);
        order.receiver = row.name + QStringLiteral(", ") + row.phone + QStringLiteral(", , ") + row.address +
                         QStringLiteral("(310012)");
        order.merge_key = MergeKey(order.buyer, order.receiver);
        order.product_names = QStringLiteral("B%1 + A%1").arg(i);
        order.line_quantities = QStringLiteral("1 + 2");
        order.attributes = QStringLiteral("0|| + 红色 XL");
        order.quantity = QStringLiteral("3");
        orders.append(order);
    }
    return orders;
}

bool StoreOrders(OrderStore& store, const QList<WaybillOrder>& orders) {
    OrderStore::Transaction transaction(store);
    store.Execute(QStringLiteral("DELETE FROM 订单详表"));
    for (const WaybillOrder& order : orders) {
        if (!store.Append(QStringLiteral("订单详表"), {{QStringLiteral("ID"), order.id},
                                                       {QStringLiteral("订单号"), order.order_number},
                                                       {QStringLiteral("收货人信息"), order.receiver}}))
            return false;
    }
    return transaction.Commit();
}

QStringList JobFiles(const QString& dir) {
    return QDir(dir + QStringLiteral("/out")).entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString print_dir = dir.filePath(QStringLiteral("cups"));
    // Before Qt first asks for printers: libcups reads its server once.
    qputenv("CUPS_SERVER", (print_dir + QStringLiteral("/cups.sock")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString job = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("job"));
    if (argc <= 1 && !bench::WriteGlabelsJob(job, bench::MakeWaybillRows(500))) {
        std::fprintf(stderr, "cannot write the peer job\n");
        return 1;
    }
    const QList<bench::WaybillRow> rows = bench::ReadWaybillRows(job + QStringLiteral("/data.csv"));
    if (rows.isEmpty() || !bench::PrintServer(QStringLiteral("start"), print_dir)) {
        std::fprintf(stderr, "no rows, or the print server did not start\n");
        return 1;
    }
    const auto stop = qScopeGuard([&print_dir] { bench::PrintServer(QStringLiteral("stop"), print_dir); });
    QString error;
    auto store = OrderStore::Open(dir.filePath(QStringLiteral("Database.db")), &error);
    const QString template_path = dir.filePath(QStringLiteral("waybill.grf"));
    const QList<WaybillOrder> orders = Orders(rows);
    if (!store || !StoreOrders(*store, orders) ||
        !WriteTemplateFile(template_path, bench::WaybillLabel(), &error)) {
        std::fprintf(stderr, "cannot prepare the store or template: %s\n", qPrintable(error));
        return 1;
    }
    const auto goods = [](const QString& product) { return product; };

    QList<double> ours, peer;
    for (int run = 0; run < kRuns; ++run) {
        const qsizetype jobs = JobFiles(print_dir).size();
        QElapsedTimer timer;
        timer.start();
        const QStringList numbers =
            WaybillNumbers(QStringLiteral("770000000000"), 1, static_cast<int>(orders.size()));
        bool ok = BuildWaybillList(*store, orders, false, numbers, QStringLiteral("  "), goods);
        // The window writes back twice, before the memo updates and after them.
        for (int pass = 0; pass < 2 && ok; ++pass) {
            const QString flag = PrintedWaybillText(QDateTime::currentDateTime());
            for (int i = 0; i < orders.size() && ok; ++i)
                ok = SaveWaybillPrint(*store, orders[i].id, flag, QStringLiteral("圆通速递"), numbers[i]);
        }
        InteractiveReport report;
        report.SetConnection(store->Path());
        report.Printer().printer_name = QStringLiteral("OA-PDF");
        ok = ok && report.LoadFromFile(template_path) && report.Prepare() && report.Print(false);
        while (ok && JobFiles(print_dir).size() == jobs) QThread::msleep(2);
        if (!ok) {
            std::fprintf(stderr, "printing failed: %s\n", qPrintable(report.LastError()));
            return 1;
        }
        ours.append(timer.nsecsElapsed() / 1e6);
        const double glabels = bench::RunGlabels(job, dir.filePath(QStringLiteral("peer.pdf")));
        if (glabels < 0) {
            std::fprintf(stderr, "glabels-3-batch failed or took over 120 s (apt-get install glabels)\n");
            return 1;
        }
        peer.append(glabels);
    }
    std::printf("figure glabels_print %.0f ms\n", bench::Median(peer));
    std::printf("figure ours_print %.0f ms\n", bench::Median(ours));
    std::printf("ratio print_vs_glabels %.3f\n", bench::Median(ours) / bench::Median(peer));

    // BuildWaybillList over 1,000 orders in merge mode, against the same 1,000 finished rows inserted bare.
    QList<WaybillOrder> thousand = Orders(bench::MakeWaybillRows(1000));
    const QStringList numbers = WaybillNumbers(QStringLiteral("770000000000"), 1, 1000);
    QList<double> build, floor;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        BuildWaybillList(*store, thousand, true, numbers, QStringLiteral("  "), goods);
        build.append(timer.nsecsElapsed() / 1e6);
        QList<QVariantList> finished;
        {
            RecordCursor cursor = store->Query(QStringLiteral("SELECT * FROM 快递单打印列表 ORDER BY rowid"));
            const QSqlRecord record = cursor.Record();
            while (cursor.Next()) {
                QVariantList values;
                for (int c = 0; c < record.count(); ++c) values.append(cursor.ValueAt(c));
                finished.append(values);
            }
        }
        QStringList marks;
        for (int c = 0; c < finished.front().size(); ++c) marks.append(QStringLiteral("?"));
        // The floor: the same finished rows, as UTF-8 texts made beforehand, through one reused raw sqlite3
        // prepared statement, the fastest a bulk insert into this table can be.
        QList<QList<QByteArray>> texts;
        for (const QVariantList& values : finished) {
            QList<QByteArray> row;
            for (const QVariant& value : values) row.append(value.toString().toUtf8());
            texts.append(row);
        }
        sqlite3* db = *static_cast<sqlite3* const*>(store->Database().driver()->handle().data());
        const QByteArray insert_sql = (QStringLiteral("INSERT INTO [快递单打印列表] VALUES (") +
                                       marks.join(QLatin1Char(',')) + QLatin1Char(')'))
                                          .toUtf8();
        timer.restart();
        {
            OrderStore::Transaction transaction(*store);
            store->Execute(QStringLiteral("DELETE FROM [快递单打印列表]"));
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, insert_sql.constData(), static_cast<int>(insert_sql.size()), &insert,
                               nullptr);
            for (const QList<QByteArray>& row : texts) {
                sqlite3_reset(insert);
                for (int c = 0; c < row.size(); ++c)
                    sqlite3_bind_text(insert, c + 1, row[c].constData(), static_cast<int>(row[c].size()),
                                      SQLITE_STATIC);
                sqlite3_step(insert);
            }
            sqlite3_finalize(insert);
            transaction.Commit();
        }
        floor.append(timer.nsecsElapsed() / 1e6);
    }
    std::printf("figure build_waybill_list_1000 %.2f ms\n", bench::Median(build));
    std::printf("figure raw_sqlite_insert_1000 %.2f ms\n", bench::Median(floor));
    std::printf("ratio build_vs_insert_floor %.3f\n", bench::Median(build) / bench::Median(floor));
    return 0;
}
