// Scan to parcel shown at the packing bench over 200,000 stored orders: the bench's whole check of a label
// (the parcel and its lines read through the waybill index, the queue looked at, the bench's claim written)
// against the floor of a bare indexed select of the same order on the same connection, scan and floor
// alternated label by label.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchOrders.h"
#include "BenchSupport.h"
#include "common/Clock.h"
#include "packing/PackingBench.h"

using namespace oa;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr int kOrders = 200000;
    constexpr int kScans = 200;
    const QDateTime now = QDateTime::currentDateTime();
    QTemporaryDir dir;
    QString error;
    auto store = OrderStore::Open(dir.filePath(QStringLiteral("bench.db")), &error);
    if (!store || !bench::StoreOrderRows(*store, 0, kOrders, kOrders, 60, now)) {
        std::fprintf(stderr, "cannot fill the store: %s\n", qPrintable(error + store->LastError()));
        return 1;
    }
    ManualClock clock(now);
    Station station;
    station.name = QStringLiteral("打包台1");
    station.user = QStringLiteral("packer");
    PackingBench bench({*store, station, clock, true, {}});

    // Labels of orders waiting to ship (every fifth order), drawn at random.
    QRandomGenerator random(7);
    QList<double> scans;
    QList<double> floors;
    for (int k = 0; k < kScans + 1; ++k) {
        const int i = static_cast<int>(random.bounded(kOrders / 5)) * 5;
        const QString label = QStringLiteral("YT9") + QString::number(i);
        QElapsedTimer timer;
        timer.start();
        const PackingVerdict verdict = bench.Scan(label);
        const double scan_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (verdict.kind != PackingVerdict::Kind::kShown || bench.Current().lines.size() != 2) {
            std::fprintf(stderr, "label %s: %s\n", qPrintable(label), qPrintable(verdict.text));
            return 1;
        }
        bench.Drop();
        timer.restart();
        RecordCursor row = store->Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 运单号=?"), {label});
        const bool found = row.Next() && !row.Text(QStringLiteral("订单号")).isEmpty();
        row.Close();
        const double floor_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!found) return 1;
        if (k == 0) continue;  // warm-up
        scans.append(scan_ms);
        floors.append(floor_ms);
    }
    const double median = bench::Median(scans);
    const double worst = *std::max_element(scans.begin(), scans.end());
    const double floor = bench::Median(floors);
    std::printf("figure scan_to_shown_ms %.3f ms\n", median);
    std::printf("figure scan_to_shown_worst_ms %.3f ms\n", worst);
    std::printf("figure lookup_floor_ms %.3f ms\n", floor);
    std::printf("ratio scan_vs_lookup_floor %.2f\n", median / floor);
    return 0;
}
