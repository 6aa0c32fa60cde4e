// Printing 1,000 waybills through the waybill job (claims, numbers, the list, layout, render, the queue,
// the write-back) into the private print server's PDF queue, with the orders in a shared store on a private
// MariaDB server against the same run on an order file, alternated run by run, each run on a store of its
// own; the ratio is the median of each pair's own. The server's own count of statements (Questions, less the
// probes') says how many round trips a printed order costs on the shared store. Usage: bench_shared_print
#include <QApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchMariaDb.h"
#include "BenchSupport.h"
#include "WaybillPrintRun.h"
#include "common/HeapTuning.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kOrders = 1000;
constexpr int kRounds = 7;

// One print run over the store's waiting orders; its wall time in milliseconds, negative when it failed.
double TimedPrint(OrderStore& store, const QString& root, const QString& print_dir) {
    QElapsedTimer timer;
    timer.start();
    if (!bench::PrintWaitingOrders(store, RunDirectory(root), print_dir)) return -1;
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
    oa::KeepFreedMemoryForReuse();  // as the programs do
    QTemporaryDir dir;
    const QString print_dir = bench::UsePrivatePrintServer(dir);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::MariaDbServer server;
    if (!server.Started() || !bench::PrintServer(QStringLiteral("start"), print_dir)) {
        std::fprintf(stderr, "the private MariaDB server or the print server did not start\n");
        return 1;
    }
    const auto stop = qScopeGuard([&print_dir] { bench::PrintServer(QStringLiteral("stop"), print_dir); });
    const QString root = dir.filePath(QStringLiteral("run"));
    QString error;
    if (!bench::PrepareWaybillRunDirectory(root, &error)) {
        std::fprintf(stderr, "cannot prepare the run directory: %s\n", qPrintable(error));
        return 1;
    }
    const QList<WaybillOrder> orders = bench::WaybillOrders(bench::MakeWaybillRows(kOrders));
    QList<double> file_ms;
    QList<double> shared_ms;
    QList<double> ratios;  // each round's own
    qint64 statements = 0;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir file_dir;
        auto file = OrderStore::Open(file_dir.filePath(QStringLiteral("shop.db")), &error);
        if (!file || !bench::AppendWaybillOrders(*file, orders, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        file_ms.append(TimedPrint(*file, root, print_dir));

        const QString database = QStringLiteral("oa_print_%1").arg(round);
        if (!server.CreateDatabase(database)) return 1;
        MYSQL* probe = ConnectMariaDb(server.Profile(database), &error);
        auto shared = OrderStore::OpenShared(server.Profile(database), &error);
        if (!probe || !shared || !bench::AppendWaybillOrders(*shared, orders, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // Counted from the run's first statement to its last; the probe's own two are taken off.
        const qint64 before = bench::Questions(probe);
        shared_ms.append(TimedPrint(*shared, root, print_dir));
        statements += bench::Questions(probe) - before - 1;
        mysql_close(probe);
        if (file_ms.last() < 0 || shared_ms.last() < 0) return 1;
        ratios.append(shared_ms.last() / file_ms.last());
    }
    const double file_median = bench::Median(file_ms);
    const double shared_median = bench::Median(shared_ms);
    std::printf("figure sqlite_print_1000_ms %.0f ms\n", file_median);
    std::printf("figure mariadb_print_1000_ms %.0f ms\n", shared_median);
    std::printf("figure mariadb_statements_per_printed_order %.2f\n",
                double(statements) / double(kOrders * kRounds));
    std::printf("ratio mariadb_print_vs_sqlite %.2f\n", bench::Median(ratios));
    return 0;
}
