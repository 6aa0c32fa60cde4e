// 500 waybills, 230 x 127 mm, four Chinese text fields and a barcode of the waybill number, merged from
// the same rows: ours from the store to PDF against gLabels (glabels-3-batch) from CSV to PDF, timed in
// the same run. Also the time until the first page of a preview shows, for 500 and 5,000 waybills.
// Usage: bench_waybill_render JOB_DIR   (JOB_DIR holds data.csv and waybill.glabels, the peer's job)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "gui/printing/ReportPreviewWindow.h"
#include "printing/report/ReportDocument.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kRuns = 5;

struct Row {
    QString name, phone, address, goods, waybill;
};

QList<Row> ReadRows(const QString& csv) {
    QFile file(csv);
    QList<Row> rows;
    if (!file.open(QIODevice::ReadOnly)) return rows;
    file.readLine();  // header
    while (!file.atEnd()) {
        // The job's values hold no commas or quotes, so a plain split reads them.
        const QStringList cells = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
        if (cells.size() == 5) rows.append({cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    return rows;
}

ReportControl Text(double x, double y, double w, double h, double size, const QString& field) {
    ReportControl control;
    control.kind = ControlKind::kField;
    control.rect_mm = QRectF(x, y, w, h);
    control.font_size_pt = size;
    control.field = field;
    control.align = Qt::AlignLeft | Qt::AlignTop;
    return control;
}

// The peer's label, field for field.
ReportTemplate Label() {
    ReportTemplate report;
    report.paper_mm = QSizeF(230, 127);
    report.query = QStringLiteral("SELECT rowid AS 序号, * FROM 快递单打印列表 ORDER BY rowid");
    ReportGroup group;
    group.name = QStringLiteral("Group1");
    group.by_fields = QStringLiteral("序号");
    group.new_page = true;
    group.header.height_mm = 126;
    ReportControl barcode;
    barcode.kind = ControlKind::kBarcode;
    barcode.rect_mm = QRectF(130, 15, 80, 25);
    barcode.field = QStringLiteral("运单号");
    group.header.controls << Text(20, 20, 90, 10, 14, QStringLiteral("收件人姓名"))
                          << Text(20, 32, 90, 10, 12, QStringLiteral("收件人手机"))
                          << Text(20, 44, 100, 20, 12, QStringLiteral("收件人地址"))
                          << Text(20, 70, 180, 20, 10, QStringLiteral("宝贝简称属性")) << barcode;
    report.groups.append(group);
    return report;
}

bool FillStore(const QString& path, const QList<Row>& rows, int copies) {
    QString error;
    auto store = OrderStore::Open(path, &error);
    if (!store) return false;
    OrderStore::Transaction transaction(*store);
    store->Execute(QStringLiteral("DELETE FROM 快递单打印列表"));
    for (int copy = 0; copy < copies; ++copy) {
        for (const Row& row : rows) {
            store->Append(QStringLiteral("快递单打印列表"), {{QStringLiteral("收件人姓名"), row.name},
                                                             {QStringLiteral("收件人手机"), row.phone},
                                                             {QStringLiteral("收件人地址"), row.address},
                                                             {QStringLiteral("宝贝简称属性"), row.goods},
                                                             {QStringLiteral("运单号"), row.waybill}});
        }
    }
    return transaction.Commit();
}

double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_waybill_render JOB_DIR\n");
        return 2;
    }
    const QString job = QString::fromLocal8Bit(argv[1]);
    const QList<Row> rows = ReadRows(job + QStringLiteral("/data.csv"));
    if (rows.isEmpty()) {
        std::fprintf(stderr, "no rows in %s/data.csv\n", argv[1]);
        return 1;
    }
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Database.db"));
    const QString template_path = dir.filePath(QStringLiteral("waybill.grf"));
    QString error;
    if (!FillStore(database, rows, 1) || !WriteTemplateFile(template_path, Label(), &error)) {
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

        timer.restart();
        QProcess glabels;
        glabels.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        glabels.start(QStringLiteral("glabels-3-batch"),
                      {QStringLiteral("-o"), peer_pdf, job + QStringLiteral("/waybill.glabels")});
        if (!glabels.waitForFinished(120000) || glabels.exitCode() != 0) {
            std::fprintf(stderr, "glabels-3-batch failed (is the glabels package installed?)\n");
            return 1;
        }
        peer.append(timer.nsecsElapsed() / 1e6);
    }
    const double pages = rows.size();
    std::printf("figure glabels_render %.0f ms\n", Median(peer));
    std::printf("figure ours_render %.0f ms\n", Median(ours));
    std::printf("ratio ours_vs_glabels %.3f\n", Median(ours) / Median(peer));
    std::printf("figure glabels_pdf_per_page %.0f B\n", QFileInfo(peer_pdf).size() / pages);
    std::printf("figure ours_pdf_per_page %.0f B\n", QFileInfo(ours_pdf).size() / pages);

    for (int copies : {1, 10}) {
        FillStore(database, rows, copies);
        QList<double> first;
        for (int run = 0; run < kRuns; ++run) first.append(FirstPreviewPageMs(template_path, database));
        std::printf("figure preview_first_page_%lld %.0f ms\n", static_cast<long long>(rows.size() * copies),
                    Median(first));
    }
    return 0;
}
