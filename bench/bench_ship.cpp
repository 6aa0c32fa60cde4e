// Shipping 500 orders against the simulated platform answering each call after 30 ms, one call at a time
// against the default parallelism. The floor of a run is calls x latency / parallelism.
// Usage: bench_ship PLATFORM_SIM
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchShip.h"
#include "BenchSupport.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kOrders = 500;
constexpr int kRounds = 3;
constexpr int kLatencyMs = 30;

// One whole run in a fresh store; the wall time in milliseconds.
double Ship(const QString& gateway, int first, int parallelism) {
    QTemporaryDir dir;
    QString error;
    auto store = OrderStore::Open(dir.filePath(QStringLiteral("shop.db")), &error);
    return bench::ShipOrders(*store, gateway, first, kOrders, parallelism);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ship PLATFORM_SIM\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString seed = bench::WriteShipSeed(dir, kOrders * kRounds * 2);
    const bench::Simulator sim(
        QString::fromLocal8Bit(argv[1]),
        {QStringLiteral("--seed"), seed, QStringLiteral("--latency-ms"), QString::number(kLatencyMs)});
    const QString gateway = sim.Base();

    constexpr int kDefault = 4;
    QList<double> sequential, parallel;
    int first = 0;
    for (int round = 0; round < kRounds; ++round) {  // side by side, so drift hits both alike
        sequential.append(Ship(gateway, first, 1));
        first += kOrders;
        parallel.append(Ship(gateway, first, kDefault));
        first += kOrders;
    }
    bench::ParallelRuns{"ship_", sequential, parallel, kDefault, double(kOrders) * kLatencyMs}.Print();
    return 0;
}
