// 500 and 2,000 electronic waybills end to end against the simulated e-waybill service answering each call
// after 30 ms: numbers applied for (ten parcels to a call, the default parallelism), the labels laid out and
// rendered, the job handed to the private print server's OA-PDF queue. The floor is the service's wait
// alone, ceil(labels / 10) x 30 ms / parallelism; beside it, our render-and-submit of the same labels
// measured alone (the numbers then held, so no call is made), in the same run.
// Usage: bench_ewaybills PLATFORM_SIM
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "BenchSupport.h"
#include "common/Clock.h"
#include "common/HeapTuning.h"
#include "config/DownloadSettings.h"
#include "config/Endpoints.h"
#include "config/RunDirectory.h"
#include "config/UserSettings.h"
#include "ewaybill/EwaybillJob.h"
#include "orders/CommandDispatcher.h"
#include "platform/HttpClient.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kRounds = 3;
constexpr int kLatencyMs = 30;
const QString kUser = QStringLiteral("bench");

EwaybillConfig Config() {
    EwaybillConfig config;
    config.app_key = QStringLiteral("oa-waybill-demo");
    config.app_secret = QStringLiteral("oa-waybill-demo-secret");
    EwaybillCarrier carrier;
    carrier.cp_code = QStringLiteral("ZTO");
    carrier.session = QStringLiteral("demo-waybill-session");
    carrier.branch_code = QStringLiteral("571001");
    carrier.branch_name = QStringLiteral("杭州滨江网点");
    carrier.address = {QStringLiteral("浙江省"), QStringLiteral("杭州市"), QStringLiteral("滨江区"),
                       QStringLiteral("长河街道"), QStringLiteral("江南大道 588 号")};
    carrier.printer = QStringLiteral("OA-PDF");
    config.carriers = {carrier};
    return config;
}

// A store of its own per round: new order numbers, so every round applies for new numbers.
QList<WaybillOrder> Fill(OrderStore& store, int count, int round) {
    QList<WaybillOrder> orders;
    OrderStore::Transaction transaction(store);
    for (int i = 0; i < count; ++i) {
        WaybillOrder order;
        order.order_number =
            QString::number(qint64(2309000000000000) + qint64(count) * 10000000 + round * 100000 + i);
        order.buyer = QStringLiteral("buyer%1").arg(i);
        order.receiver = QStringLiteral("李四%1, 1390000%2, , 江苏省 苏州市 姑苏区 观前街%1号(215000)")
                             .arg(i)
                             .arg(i % 10000, 4, 10, QLatin1Char('0'));
        order.merge_key = MergeKey(order.buyer, order.receiver);
        order.product_names = QStringLiteral("A1203 韩版宽松圆领毛衣女");
        order.line_quantities = QStringLiteral("1");
        order.attributes = QStringLiteral("颜色：米白|");
        order.quantity = QStringLiteral("1");
        store.Append(QStringLiteral("订单详表"),
                     {{QStringLiteral("订单号"), order.order_number},
                      {QStringLiteral("订单状态"), QStringLiteral("waitsellersend")},
                      {QStringLiteral("收货人信息"), order.receiver},
                      {QStringLiteral("快递单打印状态"), QStringLiteral("未打印")}});
        order.id = store.LastInsertId();
        orders.append(order);
    }
    transaction.Commit();
    return orders;
}

}  // namespace

int main(int argc, char* argv[]) {
    oa::KeepFreedMemoryForReuse();  // as the programs do
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_ewaybills PLATFORM_SIM\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString print_dir = bench::UsePrivatePrintServer(dir);
    if (!bench::PrintServer(QStringLiteral("start"), print_dir)) return 1;
    const auto stop = qScopeGuard([&print_dir] { bench::PrintServer(QStringLiteral("stop"), print_dir); });
    bench::Simulator sim(QString::fromLocal8Bit(argv[1]),
                         {QStringLiteral("--latency-ms"), QString::number(kLatencyMs)});
    const RunDirectory run_dir(dir.filePath(QStringLiteral("run")));
    SeedRunDirectory(run_dir.Root(), QCoreApplication::applicationDirPath());
    UserSettings settings(run_dir, kUser);
    settings.SetEwaybill(Config());
    settings.Save();
    Endpoints endpoints = Endpoints::Defaults();
    endpoints.waybill_gateway = sim.Base() + QStringLiteral("/router/rest");
    bench::QuietNotifier notifier;
    QNetworkAccessManager network;
    HttpClient http(network, notifier, 30000);
    SystemClock clock;
    // Enough numbers for every round: the demo subscription holds 500.
    http.SimpleDownload(sim.Base() + QStringLiteral("/__sim/waybill-balance?cp_code=ZTO&balance=1000000"));
    const int parallelism = DownloadSettings::Load(run_dir).parallelism;
    EwaybillChoices choices;
    choices.cp_code = QStringLiteral("ZTO");
    choices.merge = false;
    choices.parallelism = parallelism;
    choices.sender = {{QStringLiteral("发件人姓名"), QStringLiteral("王五")},
                      {QStringLiteral("发件人手机"), QStringLiteral("13700000000")}};

    for (const int count : {500, 2000}) {
        QList<double> whole;
        QList<double> alone;
        int pages = 0;
        for (int round = 0; round < kRounds; ++round) {
            QString error;
            const std::unique_ptr<OrderStore> store =
                OrderStore::Open(dir.filePath(QStringLiteral("store%1-%2.db").arg(count).arg(round)), &error);
            const QList<WaybillOrder> orders = Fill(*store, count, round);
            EwaybillJob job(*store, run_dir, kUser, clock, http, endpoints);
            QElapsedTimer timer;
            {
                ReportDocument report;
                timer.start();
                const EwaybillRunResult run =
                    job.Run(report, orders, QStringList(count, QStringLiteral("未打印")), choices, {});
                whole.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
                if (!run.printed || run.orders.size() != count || run.fresh != count) {
                    std::fprintf(stderr, "run failed: %s\n",
                                 qPrintable(run.error + run.failures.join(QLatin1Char(' '))));
                    return 1;
                }
                pages = run.pages;
            }
            // The same labels again: the numbers are held, so this is our render and submit alone.
            QStringList seen;
            for (const WaybillOrder& order : orders) {
                RecordCursor row = store->Query(
                    QStringLiteral("SELECT 快递单打印状态 FROM 订单详表 WHERE ID=?"), {order.id});
                seen.append(row.Next() ? row.Text(QStringLiteral("快递单打印状态")) : QString());
            }
            ReportDocument report;
            timer.restart();
            const EwaybillRunResult again = job.Run(report, orders, seen, choices, {});
            alone.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (!again.printed || again.fresh != 0) return 1;
        }
        qint64 bytes = 0;
        const QDir out(print_dir + QStringLiteral("/out"));
        const QStringList jobs = out.entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Time);
        if (!jobs.isEmpty()) bytes = QFileInfo(out.filePath(jobs.front())).size();
        const double calls = std::ceil(count / 10.0);
        const double waiting = calls * kLatencyMs / parallelism;
        const double render = bench::Median(alone);
        const double ours = bench::Median(whole);
        std::printf("figure ewaybill_%d_ms %.0f ms\n", count, ours);
        std::printf("figure ewaybill_%d_render_and_submit_alone_ms %.0f ms\n", count, render);
        std::printf("figure ewaybill_%d_network_floor_ms %.0f ms (%d calls x %d ms / %d)\n", count, waiting,
                    static_cast<int>(calls), kLatencyMs, parallelism);
        std::printf("figure ewaybill_label_bytes_per_page %.0f bytes\n",
                    pages > 0 ? double(bytes) / pages : 0.0);
        std::printf("ratio ewaybill_%d_vs_network_floor %.2f\n", count, ours / waiting);
        std::printf("ratio ewaybill_%d_vs_network_and_render %.2f\n", count, ours / (waiting + render));
        std::fflush(stdout);
    }
    return 0;
}
