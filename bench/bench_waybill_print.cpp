// Printing 500 waybills end to end as the waybill window and the command line do it (one WaybillJob run:
// claim, number, build the list, lay out, render, hand the job to the print queue and wait until the
// job's file is complete, write back), as a whole process of its own and inside a warm one, against
// glabels-3-batch printing the same 500 rows to PDF; ours and gLabels alternate run by run and the ratios
// are the medians of each run's own. And BuildWaybillList for 1,000 orders in merge mode against a bare
// prepared insert of the same rows, alternated run by run, the ratio the median of each pair's own.
// Usage: bench_waybill_print [JOB_DIR]   (a peer job of data.csv and waybill.glabels; written here when not
// given), or bench_waybill_print --build-only for the list build alone
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "WaybillJob.h"
#include "common/Clock.h"
#include "common/HeapTuning.h"
#include "config/RunDirectory.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderLists.h"
#include "orders/WaybillNumbers.h"
#include "printing/WaybillJob.h"
#include "printing/WaybillList.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kRuns = 5;
constexpr int kBuildRuns = 21;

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

QStringList JobFiles(const QString& dir) {
    return QDir(dir + QStringLiteral("/out")).entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
}

const QString kUser = QStringLiteral("seller");
const QString kTemplate = QStringLiteral("bench");

// A run directory whose seller has the rows waiting for shipment and the bench's waybill template.
bool PrepareRunDirectory(const QString& root, const QList<bench::WaybillRow>& rows, QString* error) {
    const RunDirectory run_dir(root);
    if (!SeedRunDirectory(root, ShareDirectory(QApplication::applicationDirPath())) ||
        !QDir().mkpath(run_dir.UserFolder(kUser)) ||
        !WriteTemplateFile(run_dir.WaybillTemplate(kTemplate), bench::WaybillLabel(), error))
        return false;
    auto store = OrderStore::Open(run_dir.UserDatabase(kUser), error);
    if (!store) return false;
    const QList<WaybillOrder> orders = Orders(rows);
    OrderStore::Transaction transaction(*store);
    const QDateTime paid = QDateTime::currentDateTime().addSecs(-3600);
    for (const WaybillOrder& order : orders) {
        if (!store->Append(QStringLiteral("订单详表"),
                           {{QStringLiteral("订单号"), order.order_number},
                            {QStringLiteral("订单状态"), QStringLiteral("waitsellersend")},
                            {QStringLiteral("付款时间"), paid.addSecs(-order.id)},
                            {QStringLiteral("买家会员名"), order.buyer},
                            {QStringLiteral("收货人信息"), order.receiver},
                            {QStringLiteral("宝贝名称"), order.product_names},
                            {QStringLiteral("子数量"), order.line_quantities},
                            {QStringLiteral("宝贝属性"), order.attributes},
                            {QStringLiteral("数量"), order.quantity},
                            {QStringLiteral("快递单打印状态"), QStringLiteral("未打印")}})) {
            *error = store->LastError();
            return false;
        }
    }
    return transaction.Commit();
}

// One print of every waiting order of the run directory through the waybill job, to OA-PDF, until the
// queue has written the job's file.
bool PrintWaiting(const QString& root, const QString& print_dir) {
    const RunDirectory run_dir(root);
    const SystemClock clock;
    QString error;
    auto store = OrderStore::Open(run_dir.UserDatabase(kUser), &error);
    OrderLists lists;
    if (!store || !lists.Fill(*store, PaidSinceSql(), PaidSinceValues(clock.Now(), 30))) return false;
    const OrderListModel& waiting = lists.List(OrderListId::kWaiting);
    QList<WaybillOrder> orders;
    QStringList seen;
    for (int row = 0; row < waiting.rowCount(); ++row) {
        orders.append(WaybillOrder::FromRow(waiting, row));
        seen.append(waiting.Cell(row, OrderColumn::kWaybillPrintState));
    }
    WaybillChoices choices;
    choices.template_name = kTemplate;
    choices.printer = QStringLiteral("OA-PDF");
    choices.merge = false;
    choices.start = QStringLiteral("770000000000");
    const qsizetype jobs = JobFiles(print_dir).size();
    ReportDocument report;
    WaybillJob job(*store, run_dir, kUser, clock);
    const WaybillRunResult run = job.Run(report, orders, seen, choices, PrintRunHooks{});
    if (!run.printed || run.positions.size() != orders.size()) {
        std::fprintf(stderr, "printing failed: %s\n", qPrintable(run.error));
        return false;
    }
    while (JobFiles(print_dir).size() == jobs) QThread::msleep(2);
    return true;
}

// BuildWaybillList over 1,000 orders in merge mode, against the same 1,000 finished rows inserted bare,
// alternated run by run.
bool BuildVsFloor(const QString& database) {
    QString error;
    auto store = OrderStore::Open(database, &error);
    if (!store) {
        std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(error));
        return false;
    }
    const auto goods = [](const QString& product) { return product; };

    QList<WaybillOrder> thousand = Orders(bench::MakeWaybillRows(1000));
    const QStringList numbers = WaybillNumbers(QStringLiteral("770000000000"), 1, 1000);
    QList<double> build, floor, ratios;
    for (int run = 0; run < kBuildRuns; ++run) {
        QElapsedTimer timer;
        bench::SettleHeap();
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
        bench::SettleHeap();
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
        ratios.append(build.back() / floor.back());
    }
    std::printf("figure build_waybill_list_1000 %.2f ms\n", bench::Median(build));
    std::printf("figure raw_sqlite_insert_1000 %.2f ms\n", bench::Median(floor));
    // Each run's own ratio: the machine's speed moves both sides of a pair alike.
    std::printf("ratio build_vs_insert_floor %.3f\n", bench::Median(ratios));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    oa::KeepFreedMemoryForReuse();  // as the programs do
    QTemporaryDir dir;
    const QString print_dir = dir.filePath(QStringLiteral("cups"));
    // Before Qt first asks for printers: libcups reads its server once. A whole-process run inherits it.
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        qputenv("CUPS_SERVER", (print_dir + QStringLiteral("/cups.sock")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.value(1) == QStringLiteral("--print-once"))
        return PrintWaiting(arguments.value(2), arguments.value(3)) ? 0 : 1;
    if (arguments.value(1) == QStringLiteral("--build-only"))
        return BuildVsFloor(dir.filePath(QStringLiteral("Database.db"))) ? 0 : 1;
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
    const QString root = dir.filePath(QStringLiteral("run"));
    if (!PrepareRunDirectory(root, rows, &error)) {
        std::fprintf(stderr, "cannot prepare the run directory: %s\n", qPrintable(error));
        return 1;
    }

    QList<double> ours, ours_warm, peer, ratios, warm_ratios;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        QProcess whole;
        whole.setProcessChannelMode(QProcess::ForwardedChannels);
        whole.start(QApplication::applicationFilePath(), {QStringLiteral("--print-once"), root, print_dir});
        if (!whole.waitForFinished(120000) || whole.exitCode() != 0) {
            std::fprintf(stderr, "the whole-process print failed\n");
            return 1;
        }
        ours.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        if (!PrintWaiting(root, print_dir)) return 1;
        ours_warm.append(timer.nsecsElapsed() / 1e6);
        const double glabels = bench::RunGlabels(job, dir.filePath(QStringLiteral("peer.pdf")));
        if (glabels < 0) {
            std::fprintf(stderr, "glabels-3-batch failed or took over 120 s (apt-get install glabels)\n");
            return 1;
        }
        peer.append(glabels);
        ratios.append(ours.last() / glabels);
        warm_ratios.append(ours_warm.last() / glabels);
    }
    std::printf("figure glabels_print %.0f ms\n", bench::Median(peer));
    std::printf("figure ours_print_whole_process %.0f ms\n", bench::Median(ours));
    std::printf("figure ours_print_in_warm_process %.0f ms\n", bench::Median(ours_warm));
    std::printf("ratio print_vs_glabels %.3f\n", bench::Median(ratios));
    std::printf("ratio print_warm_vs_glabels %.3f\n", bench::Median(warm_ratios));

    return BuildVsFloor(dir.filePath(QStringLiteral("Database.db"))) ? 0 : 1;
}
