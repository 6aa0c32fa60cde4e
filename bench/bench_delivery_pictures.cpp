// Building the delivery list with pictures for 200 orders of two lines each, the simulated platform answering
// each picture after 30 ms: one picture at a time against the default parallelism, and a second build
// from the cache. The floor of a build is pictures x latency / parallelism.
// Usage: bench_delivery_pictures PLATFORM_SIM
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "BenchSupport.h"
#include "common/Notifier.h"
#include "platform/HttpClient.h"
#include "printing/DeliveryList.h"
#include "printing/PictureCache.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kOrders = 200;
constexpr int kLatencyMs = 30;

QList<DeliveryOrder> Orders(const QString& base, int run) {
    QList<DeliveryOrder> orders;
    for (int i = 0; i < kOrders; ++i) {
        DeliveryOrder delivery;
        delivery.order.order_number = QString::number(800000 + i);
        delivery.order.receiver =
            QStringLiteral("张三, 13800000000, , 浙江省 杭州市 西湖区 文三路%1号(310012)").arg(i);
        delivery.order.product_names = QStringLiteral("连衣裙 + 衬衫");
        delivery.order.line_quantities = QStringLiteral("1 + 2");
        delivery.order.attributes = QStringLiteral("颜色：红色| + 0|");
        // Fresh addresses each run, so no run is helped by another's connections or files.
        delivery.pictures =
            QStringLiteral("%1/pictures/r%2-%3a.png + %1/pictures/r%2-%3b.png").arg(base).arg(run).arg(i);
        orders.append(delivery);
    }
    return orders;
}

struct Build {
    double ms = 0;
    int requests = 0;
};

Build BuildOnce(OrderStore& store, PictureCache& cache, const QList<DeliveryOrder>& orders, int parallelism) {
    bench::QuietNotifier notifier;
    QNetworkAccessManager network;
    HttpClient http(network, notifier, 30000);
    QElapsedTimer timer;
    timer.start();
    const QList<QByteArray> pictures = cache.Pictures(http, DeliveryPictureAddresses(orders), parallelism);
    if (!BuildDeliveryList(store, orders, ProductTableShortNames(store), pictures))
        std::fprintf(stderr, "build failed: %s\n", qPrintable(store.LastError()));
    const auto missing =
        std::count_if(pictures.begin(), pictures.end(), [](const QByteArray& p) { return p.isEmpty(); });
    if (missing) std::fprintf(stderr, "%d pictures missing\n", static_cast<int>(missing));
    return {static_cast<double>(timer.nsecsElapsed()) / 1e6, cache.LastRequests()};
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_delivery_pictures PLATFORM_SIM\n");
        return 2;
    }
    const bench::Simulator sim(QString::fromLocal8Bit(argv[1]),
                               {QStringLiteral("--latency-ms"), QString::number(kLatencyMs)});
    const QString base = sim.Base();

    QTemporaryDir dir;
    QString error;
    auto store = OrderStore::Open(dir.filePath(QStringLiteral("Database.db")), &error);
    constexpr int kDefault = 4;
    QList<double> sequential, parallel;
    int run = 0;
    for (int round = 0; round < 3; ++round) {  // side by side, so drift hits both alike
        PictureCache one(dir.filePath(QStringLiteral("cache-1-%1").arg(round)));
        sequential.append(BuildOnce(*store, one, Orders(base, ++run), 1).ms);
        PictureCache four(dir.filePath(QStringLiteral("cache-4-%1").arg(round)));
        parallel.append(BuildOnce(*store, four, Orders(base, ++run), kDefault).ms);
    }
    // The second build of the same orders finds every picture in the cache.
    PictureCache cache(dir.filePath(QStringLiteral("cache-again")));
    const QList<DeliveryOrder> orders = Orders(base, ++run);
    BuildOnce(*store, cache, orders, kDefault);
    const Build again = BuildOnce(*store, cache, orders, kDefault);

    const int pictures = kOrders * 2;
    std::printf("figure pictures_second_build_ms %.0f ms\n", again.ms);
    std::printf("figure pictures_second_build_requests %d\n", again.requests);
    bench::ParallelRuns{"pictures_", sequential, parallel, kDefault, double(pictures) * kLatencyMs}.Print();
    return 0;
}
