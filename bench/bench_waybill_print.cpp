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
#include "WaybillPrintRun.h"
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

bool PrepareRunDirectory(const QString& root, const QList<bench::WaybillRow>& rows, QString* error) {
    if (!bench::PrepareWaybillRunDirectory(root, error)) return false;
    auto store = OrderStore::Open(RunDirectory(root).UserDatabase(bench::kWaybillUser), error);
    return store && bench::AppendWaybillOrders(*store, bench::WaybillOrders(rows), error);
}

// One print of every waiting order of the run directory through the waybill job.
bool PrintWaiting(const QString& root, const QString& print_dir) {
    QString error;
    auto store = OrderStore::Open(RunDirectory(root).UserDatabase(bench::kWaybillUser), &error);
    return store && bench::PrintWaitingOrders(*store, RunDirectory(root), print_dir);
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

    QList<WaybillOrder> thousand = bench::WaybillOrders(bench::MakeWaybillRows(1000));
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
    const QString print_dir = bench::UsePrivatePrintServer(dir, true);  // a whole-process run inherits it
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
