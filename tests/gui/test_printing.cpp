#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "config/RunDirectory.h"
#include "gui/printing/ReportEngine.h"
#include "gui/shell/MessageBoxes.h"
#include "store/OrderStore.h"
#include "support/PdfTools.h"

using namespace oa;

// Printing through the system's spooler: a private CUPS server whose one queue writes each job to a
// PDF file (scripts/print-server), found by Qt the way a user's printers are.
class PrintingTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;
    QString server_dir_;
    RunDirectory run_dir_;
    MessageBoxes messages_;
    QList<MessageRequest> told_;

    bool Server(const QString& command) {
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(qEnvironmentVariable("OA_PRINT_SERVER_SCRIPT"), {command, server_dir_});
        return script.waitForFinished(30000) && script.exitCode() == 0;
    }

    QStringList Jobs() const {
        return QDir(server_dir_ + QStringLiteral("/out"))
            .entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name);
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        server_dir_ = dir_.filePath(QStringLiteral("cups"));
        // Before Qt first asks for printers: libcups reads the server once.
        qputenv("CUPS_SERVER", (server_dir_ + QStringLiteral("/cups.sock")).toLocal8Bit());
        QVERIFY(Server(QStringLiteral("start")));
        run_dir_ = RunDirectory(dir_.filePath(QStringLiteral("run")));
        QVERIFY(SeedRunDirectory(run_dir_.Root(), qEnvironmentVariable("OA_RUN_DIR")));
        messages_.SetAnswerer([this](const MessageRequest& request) {
            told_.append(request);
            return 0;
        });
        QString error;
        auto store = OrderStore::Open(dir_.filePath(QStringLiteral("Database.db")), &error);
        QVERIFY2(store, qPrintable(error));
        for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四")}) {
            QVERIFY(store->Append(QStringLiteral("快递单打印列表"),
                                  {{QStringLiteral("收件人姓名"), name},
                                   {QStringLiteral("运单号"), QStringLiteral("7700000001")}}));
        }
    }

    void cleanupTestCase() { Server(QStringLiteral("stop")); }

    void waybillsGoToTheChosenPrinter() {
        QVERIFY(QPrinterInfo::availablePrinterNames().contains(QStringLiteral("OA-PDF")));
        ReportEngine report(&messages_);
        QVERIFY(report.LoadFromFile(run_dir_.WaybillTemplate(QStringLiteral("中通快递"))));
        report.SetConnection(dir_.filePath(QStringLiteral("Database.db")));
        report.Printer().printer_name = QStringLiteral("OA-PDF");
        QVERIFY(report.Print(false));
        QTRY_COMPARE_WITH_TIMEOUT(Jobs().size(), 1, 15000);
        const QString pdf = server_dir_ + QStringLiteral("/out/") + Jobs().first();
        QCOMPARE(PdfPageCount(pdf), 2);
        const QString text = PdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("张三")) && text.contains(QStringLiteral("李四")));
        // The job keeps the form's size, 230 x 127 mm.
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+65[12][.\\d]* x 360"))),
                 qPrintable(info));
        QVERIFY(told_.isEmpty());
    }

    void noPrinterNameMeansTheSystemDefault() {
        ReportEngine report(&messages_);
        QVERIFY(report.LoadFromFile(run_dir_.WaybillBaseTemplate()));
        report.SetConnection(dir_.filePath(QStringLiteral("Database.db")));
        const int before = static_cast<int>(Jobs().size());
        QVERIFY(report.Print(false));
        QTRY_COMPARE_WITH_TIMEOUT(Jobs().size(), before + 1, 15000);
    }
};

QTEST_MAIN(PrintingTest)
#include "test_printing.moc"
