// 500 waybills, 230 x 127 mm, four Chinese text fields and a Code 39 barcode of the waybill number, merged
// from the same rows: ours from the store to PDF against gLabels (glabels-3-batch) from CSV to PDF, timed in
// the same run, both as whole processes (ours: orderassistant-cli render) and ours also inside a warm
// process. Then 2,000 waybills with wall time and peak memory of each process. Also the time until the first
// page of a preview shows, for 500 and 5,000 waybills, warm and in a fresh process.
// Usage: bench_waybill_render [JOB_DIR]   (a peer job of data.csv and waybill.glabels; written here when not
// given)
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "WaybillJob.h"
#include "common/HeapTuning.h"
#include "gui/printing/ReportPreviewWindow.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kRuns = 5;

bool FillStore(const QString& path, const QList<bench::WaybillRow>& rows, int copies) {
    QString error;
    auto store = OrderStore::Open(path, &error);
    if (!store) return false;
    OrderStore::Transaction transaction(*store);
    store->Execute(QStringLiteral("DELETE FROM 快递单打印列表"));
    for (int copy = 0; copy < copies; ++copy) {
        for (const bench::WaybillRow& row : rows) {
            store->Append(QStringLiteral("快递单打印列表"), {{QStringLiteral("收件人姓名"), row.name},
                                                             {QStringLiteral("收件人手机"), row.phone},
                                                             {QStringLiteral("收件人地址"), row.address},
                                                             {QStringLiteral("宝贝简称属性"), row.goods},
                                                             {QStringLiteral("运单号"), row.waybill}});
        }
    }
    return transaction.Commit();
}

// From the click to the first page on screen: load, query, lay out, open the window, paint page 1.
double FirstPreviewPageMs(const QString& template_path, const QString& database) {
    QElapsedTimer timer;
    timer.start();
    InteractiveReport report;
    report.LoadFromFile(template_path);
    report.SetConnection(database);
    if (!report.Prepare()) return -1;
    ReportPreviewWindow window(report, nullptr);
    bool painted = false;
    QObject::connect(window.Pages(), &ReportPreviewWidget::pagePainted, [&painted](int page) {
        if (page == 0) painted = true;
    });
    window.show();
    while (!painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return timer.nsecsElapsed() / 1e6;
}

// A whole process under /usr/bin/time: its wall time in ms and peak memory in MiB; a negative time when it
// failed or was stopped at the limit.
struct ProcessCost {
    double ms = -1;
    double peak_mib = -1;
    bool stopped = false;
};

ProcessCost TimeProcess(const QString& program, const QStringList& arguments, int limit_ms) {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/time"),
                  QStringList{QStringLiteral("-f"), QStringLiteral("OA-TIME %e %M"), program} + arguments);
    ProcessCost cost;
    if (!process.waitForFinished(limit_ms)) {
        process.kill();
        process.waitForFinished();
        cost.stopped = true;
        return cost;
    }
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    const qsizetype at = err.lastIndexOf(QStringLiteral("OA-TIME "));
    if (process.exitCode() != 0 || at < 0) return cost;
    const QStringList parts = err.mid(at + 8).simplified().split(QLatin1Char(' '));
    cost.ms = parts.value(0).toDouble() * 1000;
    cost.peak_mib = parts.value(1).toDouble() / 1024;
    return cost;
}

// The first preview page in a process of its own: this program again, which exits once page 1 is painted.
double FreshProcessFirstPageMs(const QString& template_path, const QString& database) {
    QElapsedTimer timer;
    timer.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--first-preview"), template_path, database});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) return -1;
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    oa::KeepFreedMemoryForReuse();  // as the programs do
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--first-preview")
        return FirstPreviewPageMs(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) < 0 ? 1
                                                                                                        : 0;
    QTemporaryDir dir;
    const QString job = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("job"));
    if (argc <= 1 && !bench::WriteGlabelsJob(job, bench::MakeWaybillRows(500))) {
        std::fprintf(stderr, "cannot write the peer job\n");
        return 1;
    }
    const QList<bench::WaybillRow> rows = bench::ReadWaybillRows(job + QStringLiteral("/data.csv"));
    if (rows.isEmpty()) {
        std::fprintf(stderr, "no rows in %s/data.csv\n", qPrintable(job));
        return 1;
    }
    const QString database = dir.filePath(QStringLiteral("Database.db"));
    const QString template_path = dir.filePath(QStringLiteral("waybill.grf"));
    QString error;
    if (!FillStore(database, rows, 1) || !WriteTemplateFile(template_path, bench::WaybillLabel(), &error)) {
        std::fprintf(stderr, "cannot prepare the store or template\n");
        return 1;
    }

    QList<double> ours, peer, ours_process, pair_ratios, warm_pair_ratios;
    const QString ours_pdf = dir.filePath(QStringLiteral("ours.pdf"));
    const QString peer_pdf = dir.filePath(QStringLiteral("peer.pdf"));
    // Ours as a whole process too (start, fonts, query, layout and PDF, as gLabels pays them). The three are
    // taken one after another in every run, so what else the machine does moves them alike; the ratios are
    // the medians of each run's own.
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/orderassistant-cli");
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        ReportDocument report;
        report.SetConnection(database);
        if (!report.LoadFromFile(template_path) || !report.RenderToPdf(ours_pdf)) {
            std::fprintf(stderr, "%s\n", qPrintable(report.LastError()));
            return 1;
        }
        ours.append(timer.nsecsElapsed() / 1e6);

        const ProcessCost cost =
            TimeProcess(cli, {QStringLiteral("render"), template_path, database, ours_pdf}, 120000);
        if (cost.ms < 0) {
            std::fprintf(stderr, "orderassistant-cli render failed (build it with the benchmarks)\n");
            return 1;
        }
        ours_process.append(cost.ms);

        const double glabels = bench::RunGlabels(job, peer_pdf);
        if (glabels < 0) {
            std::fprintf(stderr, "glabels-3-batch failed or took over 120 s (apt-get install glabels)\n");
            return 1;
        }
        peer.append(glabels);
        pair_ratios.append(cost.ms / glabels);
        warm_pair_ratios.append(ours.last() / glabels);
    }
    const double pages = rows.size();
    std::printf("figure glabels_render %.0f ms\n", bench::Median(peer));
    std::printf("figure ours_render_in_warm_process %.0f ms\n", bench::Median(ours));
    std::printf("figure ours_render_whole_process %.0f ms\n", bench::Median(ours_process));
    std::printf("ratio ours_warm_vs_glabels %.3f\n", bench::Median(warm_pair_ratios));
    std::printf("ratio ours_vs_glabels %.3f\n", bench::Median(pair_ratios));
    std::printf("figure glabels_pdf_per_page %.0f B\n", QFileInfo(peer_pdf).size() / pages);
    std::printf("figure ours_pdf_per_page %.0f B\n", QFileInfo(ours_pdf).size() / pages);

    for (int copies : {1, 10}) {
        FillStore(database, rows, copies);
        QList<double> first, fresh;
        for (int run = 0; run < kRuns; ++run) {
            first.append(FirstPreviewPageMs(template_path, database));
            fresh.append(FreshProcessFirstPageMs(template_path, database));
        }
        std::printf("figure preview_first_page_%lld %.0f ms\n", static_cast<long long>(rows.size() * copies),
                    bench::Median(first));
        std::printf("figure preview_first_page_fresh_process_%lld %.0f ms\n",
                    static_cast<long long>(rows.size() * copies), bench::Median(fresh));
    }

    // 2,000 waybills, once each, whole processes with their peak memory. gLabels grows faster than linearly;
    // it is stopped after 120 s, and then said so.
    const QString big_job = dir.filePath(QStringLiteral("job2000"));
    const QString big_database = dir.filePath(QStringLiteral("Database2000.db"));
    if (!bench::WriteGlabelsJob(big_job, bench::MakeWaybillRows(2000)) ||
        !FillStore(big_database, bench::ReadWaybillRows(big_job + QStringLiteral("/data.csv")), 1)) {
        std::fprintf(stderr, "cannot write the 2,000 job\n");
        return 1;
    }
    const ProcessCost ours_big =
        TimeProcess(cli, {QStringLiteral("render"), template_path, big_database, ours_pdf}, 600000);
    const ProcessCost peer_big =
        TimeProcess(QStringLiteral("glabels-3-batch"),
                    {QStringLiteral("-o"), peer_pdf, big_job + QStringLiteral("/waybill.glabels")}, 120000);
    std::printf("figure ours_render_2000 %.0f ms\n", ours_big.ms);
    std::printf("figure ours_peak_memory_2000 %.0f MiB\n", ours_big.peak_mib);
    if (peer_big.stopped || peer_big.ms < 0) {
        std::printf("glabels stopped: no result within 120 s at 2,000 waybills (%s)\n",
                    peer_big.stopped ? "stopped at the limit" : "failed");
    } else {
        std::printf("figure glabels_render_2000 %.0f ms\n", peer_big.ms);
        std::printf("figure glabels_peak_memory_2000 %.0f MiB\n", peer_big.peak_mib);
        std::printf("ratio ours_vs_glabels_2000 %.3f\n", ours_big.ms / peer_big.ms);
        std::printf("ratio ours_vs_glabels_memory_2000 %.3f\n", ours_big.peak_mib / peer_big.peak_mib);
    }
    return 0;
}
