// 500 waybills, 230 x 127 mm, four Chinese text fields and a barcode of the waybill number, merged from
// the same rows: ours from the store to PDF against gLabels (glabels-3-batch) from CSV to PDF, timed in
// the same run. Also the time until the first page of a preview shows, for 500 and 5,000 waybills.
// Usage: bench_waybill_render [JOB_DIR]   (a peer job of data.csv and waybill.glabels; written here when not
// given)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "WaybillJob.h"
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
    ReportEngine report;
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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

    QList<double> ours, peer;
    const QString ours_pdf = dir.filePath(QStringLiteral("ours.pdf"));
    const QString peer_pdf = dir.filePath(QStringLiteral("peer.pdf"));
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

        const double glabels = bench::RunGlabels(job, peer_pdf);
        if (glabels < 0) {
            std::fprintf(stderr, "glabels-3-batch failed or took over 120 s (apt-get install glabels)\n");
            return 1;
        }
        peer.append(glabels);
    }
    const double pages = rows.size();
    std::printf("figure glabels_render %.0f ms\n", bench::Median(peer));
    std::printf("figure ours_render %.0f ms\n", bench::Median(ours));
    std::printf("ratio ours_vs_glabels %.3f\n", bench::Median(ours) / bench::Median(peer));
    std::printf("figure glabels_pdf_per_page %.0f B\n", QFileInfo(peer_pdf).size() / pages);
    std::printf("figure ours_pdf_per_page %.0f B\n", QFileInfo(ours_pdf).size() / pages);

    for (int copies : {1, 10}) {
        FillStore(database, rows, copies);
        QList<double> first;
        for (int run = 0; run < kRuns; ++run) first.append(FirstPreviewPageMs(template_path, database));
        std::printf("figure preview_first_page_%lld %.0f ms\n", static_cast<long long>(rows.size() * copies),
                    bench::Median(first));
    }
    return 0;
}
