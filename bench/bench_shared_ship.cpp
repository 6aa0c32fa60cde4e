// Shipping 1,000 orders at the default parallelism against the simulated platform answering each call after
// 30 ms, in a shared store on a private MariaDB server against the same run in an order file, alternated run
// by run. The server's own count of statements (Questions, less the probes') says how many round trips a
// shipped order costs on the shared store.
// Usage: bench_shared_ship PLATFORM_SIM
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchMariaDb.h"
#include "BenchShip.h"
#include "BenchSupport.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kOrders = 1000;
constexpr int kRounds = 3;
constexpr int kLatencyMs = 30;
constexpr int kDefault = 4;

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_shared_ship PLATFORM_SIM\n");
        return 2;
    }
    const QString database = QStringLiteral("oa_orders_ship");
    bench::MariaDbServer server;
    if (!server.Started() || !server.CreateDatabase(database)) {
        std::fprintf(stderr,
                     "the private MariaDB server did not start (mariadb-server, mariadb-plugin-mroonga)\n");
        return 1;
    }
    QTemporaryDir dir;
    const bench::Simulator sim(QString::fromLocal8Bit(argv[1]),
                               {QStringLiteral("--seed"), bench::WriteShipSeed(dir, kOrders * kRounds * 2),
                                QStringLiteral("--latency-ms"), QString::number(kLatencyMs)});
    QString error;
    MYSQL* probe = ConnectMariaDb(server.Profile(database), &error);
    auto shared = OrderStore::OpenShared(server.Profile(database), &error);
    if (!probe || !shared) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QList<double> file_ms;
    QList<double> shared_ms;
    qint64 statements = 0;
    int first = 0;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir file_dir;
        auto file = OrderStore::Open(file_dir.filePath(QStringLiteral("shop.db")), &error);
        file_ms.append(bench::ShipOrders(*file, sim.Base(), first, kOrders, kDefault));
        first += kOrders;
        // The orders are written before the run and counted with it; the writing is one insert per order.
        const qint64 before = bench::Questions(probe);
        shared_ms.append(bench::ShipOrders(*shared, sim.Base(), first, kOrders, kDefault));
        statements += bench::Questions(probe) - before - 1 - kOrders;
        first += kOrders;
    }
    mysql_close(probe);
    const double file_median = bench::Median(file_ms);
    const double shared_median = bench::Median(shared_ms);
    std::printf("figure sqlite_ship_1000_ms %.0f ms\n", file_median);
    std::printf("figure mariadb_ship_1000_ms %.0f ms\n", shared_median);
    std::printf("figure mariadb_statements_per_shipped_order %.2f\n",
                double(statements) / double(kOrders * kRounds));
    std::printf("ratio mariadb_ship_vs_sqlite %.2f\n", shared_median / file_median);
    return 0;
}
