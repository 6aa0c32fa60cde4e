// Downloading new orders from the simulated platform with 30 ms per call: 1,000 orders one detail call at a
// time against the default parallelism, then the default parallelism over growing numbers of orders, each
// into a fresh store, so a cost that grows with the store shows as a ratio that grows. The floor of a run is
// its number of calls x latency / parallelism.
// Usage: bench_order_download PLATFORM_SIM [--latency-ms N] [ORDERS ...]   (default 30 ms; 1000 5000 20000)
// At --latency-ms 0 only the times per order are printed: the program's own cost, without the network's.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "BenchSeller.h"
#include "BenchSupport.h"
#include "store/OrderStore.h"
#include "sync/OrderDownload.h"

using namespace oa;

namespace {

constexpr int kDefault = 4;

QString WriteSeed(const QTemporaryDir& dir, int count) {
    QJsonArray orders;
    for (int i = 1; i <= count; ++i) {
        QJsonObject line{{QStringLiteral("id"), i},
                         {QStringLiteral("entryStatus"), QStringLiteral("waitsellersend")},
                         {QStringLiteral("price"), 1000},
                         {QStringLiteral("quantity"), 1},
                         {QStringLiteral("productName"), QStringLiteral("A1203 毛衣")}};
        orders.append(QJsonObject{{QStringLiteral("id"), 500000 + i},
                                  {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-1")},
                                  {QStringLiteral("status"), QStringLiteral("waitsellersend")},
                                  {QStringLiteral("buyerMemberId"), QStringLiteral("b%1").arg(i)},
                                  {QStringLiteral("paidMinutesAgo"), count + 1000 - i},
                                  {QStringLiteral("orderEntries"), QJsonArray{line}}});
    }
    return bench::WriteSellerSeed(dir, orders);
}

// One whole download into a fresh store; the wall time in milliseconds.
double Download(const QString& gateway, int parallelism, int expected) {
    bench::Seller seller(gateway);
    QString error;
    auto store = OrderStore::Open(seller.run_dir.UserDatabase(seller.user.user_name), &error);
    OrderDownloader downloader(
        {*store, seller.market, seller.run_dir, seller.user.user_name, seller.clock.Now(), parallelism});
    QElapsedTimer timer;
    timer.start();
    downloader.Run(false, {});
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (downloader.StoredCount() != expected)
        std::fprintf(stderr, "stored %d of %d\n", downloader.StoredCount(), expected);
    return ms;
}

// The calls of a download: the first list call, one per page of 20, and one detail per order.
double FloorMs(int orders, int parallelism, int latency_ms) {
    const int pages = orders / 20 + (orders % 20 ? 1 : 0);
    return (1.0 + pages + orders) * latency_ms / parallelism;
}

bench::Simulator Seeded(const QString& program, const QTemporaryDir& dir, int orders, int latency_ms) {
    return bench::Simulator(program, {QStringLiteral("--seed"), WriteSeed(dir, orders),
                                      QStringLiteral("--latency-ms"), QString::number(latency_ms)});
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_order_download PLATFORM_SIM [--latency-ms N] [ORDERS ...]\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    int latency_ms = 30;
    QList<int> sizes;
    for (int i = 2; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--latency-ms" && i + 1 < argc)
            latency_ms = QByteArray(argv[++i]).toInt();
        else
            sizes.append(QByteArray(argv[i]).toInt());
    }
    if (sizes.isEmpty()) sizes = {1000, 5000, 20000};

    constexpr int kOrders = 1000;
    if (latency_ms > 0) {
        QTemporaryDir dir;
        const bench::Simulator sim = Seeded(program, dir, kOrders, latency_ms);
        QList<double> sequential, parallel;
        for (int run = 0; run < 3; ++run) {  // side by side, so drift hits both alike
            sequential.append(Download(sim.Base(), 1, kOrders));
            parallel.append(Download(sim.Base(), kDefault, kOrders));
        }
        bench::ParallelRuns{"", sequential, parallel, kDefault, FloorMs(kOrders, 1, latency_ms)}.Print();
    }
    // Growth: the time per order must stay flat as the store fills.
    for (const int orders : sizes) {
        QTemporaryDir dir;
        const bench::Simulator sim = Seeded(program, dir, orders, latency_ms);
        const double ms = Download(sim.Base(), kDefault, orders);
        const double floor = FloorMs(orders, kDefault, latency_ms);
        const QString name =
            orders % 1000 == 0 ? QStringLiteral("%1k").arg(orders / 1000) : QString::number(orders);
        std::printf("figure download_%s_ms %.0f ms (%.2f ms per order)\n", qPrintable(name), ms, ms / orders);
        if (latency_ms == 0) continue;
        std::printf("figure download_%s_floor_ms %.0f ms\n", qPrintable(name), floor);
        std::printf("ratio download_%s_vs_floor %.2f\n", qPrintable(name), ms / floor);
    }
    return 0;
}
