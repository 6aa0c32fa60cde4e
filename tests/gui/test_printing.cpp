/*
 * Drives the printing windows end to end against a private print server that initTestCase starts
 * once for the whole class and cleanupTestCase stops. Every slot prints to the OA-PDF queue and
 * waits for a new file in the server's out folder. Jobs() therefore grows across slots, and each
 * slot compares against a count it took before printing. The job is read back as page count, text,
 * images and barcodes. The orders, list cells and ini values are then checked for what the run
 * wrote. Message boxes are answered by lambdas that record each request, so the told lists show
 * what a seller would have been told.
 */
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "config/UserSettings.h"
#include "gui/app/MainWindow.h"
#include "gui/printing/DeliveryNotePrintWindow.h"
#include "gui/printing/EwaybillPrintWindow.h"
#include "gui/printing/InteractiveReport.h"
#include "gui/printing/PickingListWindow.h"
#include "gui/printing/SenderProfileWindow.h"
#include "gui/printing/WaybillPrintWindow.h"
#include "gui/refdata/SupplierWindow.h"
#include "gui/settings/SettingsWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Dialogs.h"
#include "gui/shell/MessageBoxes.h"
#include "orders/OrderColumns.h"
#include "orders/OrderEdits.h"
#include "orders/OrderLists.h"
#include "printing/PickingList.h"
#include "printing/SenderProfiles.h"
#include "printing/WaybillTemplates.h"
#include "refdata/Suppliers.h"
#include "store/OrderStore.h"
#include "support/Controls.h"
#include "support/Modal.h"
#include "support/OrderFixtures.h"
#include "support/PdfTools.h"
#include "support/PlatformSim.h"
#include "support/PrintServer.h"
#include "support/StandIn.h"

using namespace oa;

// Printing through the system's spooler: a private CUPS server whose one queue writes each job to a
// PDF file (scripts/print-server), found by Qt the way a user's printers are.
class PrintingTest : public QObject {
    Q_OBJECT

  private:
    // Holds the print server's folder, the run directory and the shared Database.db for every
    // slot.
    QTemporaryDir dir_;
    QString server_dir_;
    // Created in initTestCase once dir_ is known to be valid, and reset in cleanupTestCase.
    std::unique_ptr<PrintServer> server_;
    RunDirectory run_dir_;
    // Its answerer, set in initTestCase, appends every request to told_ and answers 0.
    MessageBoxes messages_;
    QList<MessageRequest> told_;

    // Returns file names only; callers put server_dir_ + "/out/" in front to reach a job's PDF.
    QStringList Jobs() const {
        QStringList names;
        for (const QString& job : server_->Jobs()) names.append(QFileInfo(job).fileName());
        return names;
    }

  private slots:
    // Runs once before every slot: starts the server, seeds the run directory and fills the shared
    // database.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        server_dir_ = dir_.filePath(QStringLiteral("cups"));
        server_ = std::make_unique<PrintServer>(server_dir_);
        QVERIFY(server_->Started());
        run_dir_ = RunDirectory(dir_.filePath(QStringLiteral("run")));
        QVERIFY(SeedRunDirectory(run_dir_.Root(), qEnvironmentVariable("OA_RUN_DIR")));
        messages_.SetAnswerer([this](const MessageRequest& request) {
            told_.append(request);
            return 0;
        });
        QString error;
        // Database.db sits directly in dir_, not in a user's folder; the interactive report reads
        // its print-list table.
        auto store = OrderStore::Open(dir_.filePath(QStringLiteral("Database.db")), &error);
        QVERIFY2(store, qPrintable(error));
        for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四")}) {
            // Two rows with the same waybill number and address but different recipients, so a
            // printed report has two pages.
            QVERIFY(store->Append(QStringLiteral("快递单打印列表"),
                                  {{QStringLiteral("收件人姓名"), name},
                                   {QStringLiteral("收件人地址"), QStringLiteral("文三路1号")},
                                   {QStringLiteral("运单号"), QStringLiteral("7700000001")}}));
        }
    }

    // Stops the print server before dir_ removes its folder.
    void cleanupTestCase() { server_.reset(); }

    void waybillsGoToTheChosenPrinter() {
        // The private queue must be visible to Qt the way a user's printers are.
        QVERIFY(QPrinterInfo::availablePrinterNames().contains(QStringLiteral("OA-PDF")));
        InteractiveReport report(&messages_);
        QVERIFY(report.LoadFromFile(run_dir_.WaybillTemplate(QStringLiteral("中通快递"))));
        report.SetConnection(dir_.filePath(QStringLiteral("Database.db")));
        report.Printer().printer_name = QStringLiteral("OA-PDF");
        // false here; the printedToAFile slot passes true together with a print answerer standing
        // in for the dialog.
        QVERIFY(report.Print(false));
        // Jobs land asynchronously, so the count is polled for up to 15 s.
        QTRY_COMPARE_WITH_TIMEOUT(Jobs().size(), 1, 15000);
        const QString pdf = server_dir_ + QStringLiteral("/out/") + Jobs().first();
        // One page for each of the two rows.
        QCOMPARE(PdfPageCount(pdf), 2);
        const QString text = PrintJobText(pdf);
        QVERIFY(text.contains(QStringLiteral("张三")) && text.contains(QStringLiteral("李四")));
        // The job keeps the form's size, 230 x 127 mm.
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        // 230 mm × 72 / 25.4 = 651.97 pt and 127 mm = 360.0 pt, so the pattern accepts a width of
        // 651 or 652 with any decimals and a height of exactly 360.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+65[12][.\\d]* x 360"))),
                 qPrintable(info));
        // A good print shows the seller no message.
        QVERIFY(told_.isEmpty());
    }

    // "Print to file" in the print dialog: the file is read as well as looked at, so its text is exact.
    void printedToAFileReadsAsPrinted() {
        Dialogs dialogs;
        const QString file = dir_.filePath(QStringLiteral("to-file.pdf"));
        // The answerer turns the printer into PDF output to the given file and returns true, as an
        // accepted dialog would.
        dialogs.SetPrintAnswerer([&file](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
        InteractiveReport report(&messages_, nullptr, &dialogs);
        QVERIFY(report.LoadFromFile(run_dir_.WaybillTemplate(QStringLiteral("中通快递"))));
        report.SetConnection(dir_.filePath(QStringLiteral("Database.db")));
        QVERIFY(report.Print(true));
        // The file is written directly and does not go through the queue, so it is read at once
        // without waiting on Jobs().
        const QString text = PdfText(file);
        QVERIFY2(text.contains(QStringLiteral("张三")) && text.contains(QStringLiteral("李四")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("文三路1号")), qPrintable(text));
    }

    void noPrinterNameMeansTheSystemDefault() {
        InteractiveReport report(&messages_);
        QVERIFY(report.LoadFromFile(run_dir_.WaybillBaseTemplate()));
        report.SetConnection(dir_.filePath(QStringLiteral("Database.db")));
        // Earlier slots have left jobs behind, so only the increase is checked.
        const int before = static_cast<int>(Jobs().size());
        QVERIFY(report.Print(false));
        // With no printer name set, the job reaches the queue, which is the system default on the
        // private server.
        QTRY_COMPARE_WITH_TIMEOUT(Jobs().size(), before + 1, 15000);
    }

    // Electronic waybills as a seller meets them: the 电子面单 page of 设置 finds the branch and its balance
    // at the service and saves the carrier; 打印电子面单 takes the numbers and prints the labels through the
    // queue, the list shows each order's number and carrier; 回收单号 gives a number back.
    void ewaybillWindowsTakePrintAndRecycle() {
        PlatformSim sim;
        AppSession session;
        session.run_dir = run_dir_;
        session.user.user_name = QStringLiteral("ewaybill");
        // Waybill calls go to the simulator's /router/rest.
        session.endpoints.waybill_gateway = sim.Base() + QStringLiteral("/router/rest");
        QList<MessageRequest> told;
        session.message_boxes.SetAnswerer([&told](const MessageRequest& request) {
            told.append(request);
            return 0;
        });
        EwaybillConfig config;
        config.app_key = QStringLiteral("oa-waybill-demo");
        config.app_secret = QStringLiteral("oa-waybill-demo-secret");
        EwaybillCarrier zto;
        zto.cp_code = QStringLiteral("ZTO");
        zto.session = QStringLiteral("demo-waybill-session");
        config.carriers = {zto};
        // The config is saved before SettingsWindow opens, so the window loads it.
        UserSettings seeded(run_dir_, session.user.user_name);
        seeded.SetEwaybill(config);
        QVERIFY(seeded.Save());
        {
            SettingsWindow settings(session, {});
            // The query fills the branch box from the simulator, including the balance shown in
            // its text.
            QTest::mouseClick(Named<QPushButton>(&settings, QStringLiteral("查询网点按钮")), Qt::LeftButton);
            auto* branch = Named<QComboBox>(&settings, QStringLiteral("网点组合框"));
            QCOMPARE(branch->currentText(), QStringLiteral("杭州滨江网点（余额 500 单）"));
            Named<QComboBox>(&settings, QStringLiteral("标签打印机组合框"))
                ->setCurrentText(QStringLiteral("OA-PDF"));
            QTest::mouseClick(Named<QPushButton>(&settings, QStringLiteral("确定按钮")), Qt::LeftButton);
        }
        const EwaybillConfig saved = UserSettings(run_dir_, session.user.user_name).Ewaybill();
        QCOMPARE(saved.carriers.size(), 1);
        QCOMPARE(saved.carriers[0].branch_code, QStringLiteral("571001"));
        QCOMPARE(saved.carriers[0].address.district, QStringLiteral("滨江区"));
        QCOMPARE(saved.carriers[0].printer, QStringLiteral("OA-PDF"));
        // The app secret seeded earlier survives the settings window's save unchanged.
        QCOMPARE(saved.app_secret, QStringLiteral("oa-waybill-demo-secret"));

        SenderProfile sender;
        sender.name = QStringLiteral("王五");
        sender.mobile = QStringLiteral("13700000000");
        // A sender profile is saved so the labels have a sender.
        QVERIFY(SenderProfiles(run_dir_, session.user.user_name).Save(sender));
        QString error;
        {
            QVERIFY(EnsureUserDatabase(run_dir_.TemplateDatabase(),
                                       run_dir_.UserDatabase(session.user.user_name), &error));
            auto store = OrderStore::Open(run_dir_.UserDatabase(session.user.user_name), &error);
            for (int i = 1; i <= 2; ++i)
                QVERIFY(AddOrder(
                    *store, QStringLiteral("E%1").arg(i), QStringLiteral("waitsellersend"),
                    QDateTime::currentDateTime().addSecs(-600 + i),
                    {{QStringLiteral("收货人信息"),
                      QStringLiteral("孙%1, 1380000000%1, , 浙江省 杭州市 西湖区 文三路%1号(310012)").arg(i)},
                     {QStringLiteral("买家会员名"), QStringLiteral("e%1").arg(i)}}));
        }
        MainWindow main(session);
        OrderListModel& waiting = main.Lists().List(OrderListId::kWaiting);
        QCOMPARE(waiting.rowCount(), 2);
        for (int row = 0; row < 2; ++row) waiting.SetChecked(row, true);
        const int jobs_before = static_cast<int>(Jobs().size());
        // The lambda runs when the next EwaybillPrintWindow goes modal. The scope guard rejects
        // the window however the lambda ends, including an early return from a failed QVERIFY, so
        // the modal returns.
        const OnNextModal<EwaybillPrintWindow> drive([&](EwaybillPrintWindow* window) {
            const auto close = qScopeGuard([window] { window->reject(); });
            QTest::mouseClick(Named<QPushButton>(window, QStringLiteral("刷新余额按钮")), Qt::LeftButton);
            QVERIFY(Named<QLabel>(window, QStringLiteral("电子面单余额标签"))
                        ->text()
                        .contains(QStringLiteral("500")));
            // One page per order, so both orders print as two labels.
            Named<QRadioButton>(window, QStringLiteral("单选框逐页打印"))->click();
            QTest::mouseClick(Named<QPushButton>(window, QStringLiteral("打印按钮")), Qt::LeftButton);
        });
        // Opens the modal through the menu dispatcher; it returns once the lambda has closed the
        // window.
        main.RunDispatcher(QStringLiteral("打印电子面单"));
        // Done confirms the lambda actually ran.
        QVERIFY(drive.Done());
        QTRY_COMPARE_WITH_TIMEOUT(Jobs().size(), jobs_before + 1, 15000);
        const QString pdf = server_dir_ + QStringLiteral("/out/") + Jobs().last();
        QCOMPARE(PdfPageCount(pdf), 2);
        QStringList numbers;
        for (int row = 0; row < 2; ++row) {
            numbers.append(waiting.Cell(row, OrderColumn::kWaybillNumber));
            QVERIFY(!numbers.back().isEmpty());
            QCOMPARE(waiting.Cell(row, OrderColumn::kCarrier), QStringLiteral("中通快递"));
            // The test does not pin which page holds which order, so either page's barcodes may
            // carry the number.
            QVERIFY2(PdfBarcodes(pdf, 1, dir_.path()).join(QLatin1Char(' ')).contains(numbers.back()) ||
                         PdfBarcodes(pdf, 2, dir_.path()).join(QLatin1Char(' ')).contains(numbers.back()),
                     qPrintable(numbers.back()));
        }

        told.clear();
        // Only row 0 stays checked, so exactly one number is recycled.
        waiting.SetChecked(0, true);
        waiting.SetChecked(1, false);
        main.RunDispatcher(QStringLiteral("回收单号"));
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last().text, QStringLiteral("回收了 1 个电子面单号。"));
        // The simulator's control endpoint reports how many waybill numbers it has cancelled.
        const QJsonObject state =
            QJsonDocument::fromJson(sim.Control("GET", QStringLiteral("/__sim/waybills"))).object();
        QCOMPARE(state[QStringLiteral("cancelled")].toInt(), 1);
    }

    // The seller's print run through the window: three orders one by one, numbers from 100 by 2, through the
    // private queue; the job read back as text and barcodes, and the orders, the list and the next start
    // number as the write-back leaves them.
    void waybillWindowPrintsThroughTheQueue() {
        const QDateTime now(QDate(2013, 12, 12), QTime(15, 0));
        AppSession session;
        session.run_dir = run_dir_;
        // A ManualClock keeps the printed-state stamps predictable.
        session.clock = std::make_unique<ManualClock>(now);
        session.user.user_name = QStringLiteral("printer");
        QList<MessageRequest> told;
        session.message_boxes.SetAnswerer([&told](const MessageRequest& request) {
            told.append(request);
            return 0;
        });
        QString error;
        {
            QVERIFY(EnsureUserDatabase(run_dir_.TemplateDatabase(),
                                       run_dir_.UserDatabase(QStringLiteral("printer")), &error));
            auto store = OrderStore::Open(run_dir_.UserDatabase(QStringLiteral("printer")), &error);
            // P3 goes to the same buyer at the same address as P1: merged, the three make two waybills.
            const QStringList names = {QStringLiteral("赵一"), QStringLiteral("钱二"),
                                       QStringLiteral("赵一")};
            // i == 2 reuses the phone, street number and buyer of i == 0, so P3 matches P1 and
            // merges with it.
            for (int i = 0; i < 3; ++i) {
                QVERIFY(AddOrder(
                    *store, QStringLiteral("P%1").arg(i + 1), QStringLiteral("waitsellersend"),
                    now.addSecs(-3600 + 60 * i),
                    {{QStringLiteral("收货人信息"),
                      QString(names[i] +
                              QStringLiteral(", 1380000000%1, , 浙江省 杭州市 西湖区 文三路%1号(310012)")
                                  .arg(i == 2 ? 1 : i + 1))},
                     {QStringLiteral("买家会员名"), QStringLiteral("buyer%1").arg(i == 2 ? 1 : i + 1)}}));
            }
        }
        MainWindow main(session);
        OrderListModel& waiting = main.Lists().List(OrderListId::kWaiting);
        QCOMPARE(waiting.rowCount(), 3);
        // Rows show the newest first; check them in the order of the names.
        QList<int> rows;
        for (const QString& number : {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}) {
            // rows[i] becomes the list row of order P(i+1), used for the list checks after
            // printing.
            for (int row = 0; row < 3; ++row) {
                if (waiting.Cell(row, OrderColumn::kOrderNumber) == number) rows.append(row);
            }
        }
        QCOMPARE(rows.size(), 3);
        for (int row = 0; row < 3; ++row) waiting.SetChecked(row, true);
        const int jobs_before = static_cast<int>(Jobs().size());
        double offset_x = -1;
        QStringList captions;
        const OnNextModal<WaybillPrintWindow> drive([&](WaybillPrintWindow* window) {
            const auto close = qScopeGuard([window] { window->reject(); });
            // Each caption is read after a click. While merge is chosen its caption shows the
            // merged count of 2; once one-by-one is chosen the merge caption drops the count and
            // the one-by-one caption shows 3. The three texts are compared after the modal ends.
            Named<QRadioButton>(window, QStringLiteral("单选框合并打印"))->click();
            captions = QStringList{Named<QRadioButton>(window, QStringLiteral("单选框合并打印"))->text()};
            Named<QRadioButton>(window, QStringLiteral("单选框逐页打印"))->click();
            captions << Named<QRadioButton>(window, QStringLiteral("单选框合并打印"))->text()
                     << Named<QRadioButton>(window, QStringLiteral("单选框逐页打印"))->text();
            // A step of 2 with a start of 100 numbers the three pages 100, 102 and 104.
            Named<QComboBox>(window, QStringLiteral("组合框1"))->setCurrentText(QStringLiteral("2"));
            Named<QLineEdit>(window, QStringLiteral("快递单号编辑框"))->setText(QStringLiteral("100"));
            // The 5 typed here is read back below as a print_offset_x of 0.5.
            Named<QLineEdit>(window, QStringLiteral("X编辑框"))->setText(QStringLiteral("5"));
            auto* printers = Named<QComboBox>(window, QStringLiteral("打印机组合框"));
            // Without a printer nothing is printed or written.
            printers->setCurrentIndex(-1);
            QTest::mouseClick(Named<QPushButton>(window, QStringLiteral("打印按钮")), Qt::LeftButton);
            QCOMPARE(told.last().text, QStringLiteral("请先选择打印机"));
            printers->setCurrentIndex(printers->findText(QStringLiteral("OA-PDF")));
            QTest::mouseClick(Named<QPushButton>(window, QStringLiteral("打印按钮")), Qt::LeftButton);
            // Read while the window still exists, after the second click has printed.
            offset_x = window->Report().Printer().print_offset_x;
        });
        main.RunDispatcher(QStringLiteral("打印快递单"));
        QVERIFY(drive.Done());
        QCOMPARE(captions, (QStringList{QStringLiteral("合并后打印 2单"), QStringLiteral("合并打印"),
                                        QStringLiteral("逐页打印 3单")}));
        QCOMPARE(offset_x, 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(Jobs().size(), jobs_before + 1, 15000);
        const QString pdf = server_dir_ + QStringLiteral("/out/") + Jobs().last();
        // One-by-one: a page for each of the three orders, merged or not.
        QCOMPARE(PdfPageCount(pdf), 3);
        const QStringList numbers = {QStringLiteral("100"), QStringLiteral("102"), QStringLiteral("104")};
        const QStringList names = {QStringLiteral("赵一"), QStringLiteral("钱二"), QStringLiteral("赵一")};
        for (int page = 1; page <= 3; ++page) {
            const QString text = PrintJobText(pdf, {QStringLiteral("-f"), QString::number(page),
                                                    QStringLiteral("-l"), QString::number(page)});
            QVERIFY2(text.contains(names[page - 1]), qPrintable(text));
            QVERIFY2(PdfBarcodes(pdf, page, dir_.path()).join(QLatin1Char(' ')).contains(numbers[page - 1]),
                     qPrintable(numbers[page - 1]));
        }
        // The orders: flag, carrier and number, in the store and in the list.
        for (int i = 0; i < 3; ++i) {
            RecordCursor row = main.Store()->Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 订单号=?"),
                                                   {QStringLiteral("P%1").arg(i + 1)});
            QVERIFY(row.Next());
            QCOMPARE(row.Text(QStringLiteral("运单号")), numbers[i]);
            QCOMPARE(row.Text(QStringLiteral("快递单打印状态")),
                     QStringLiteral("已打印 2013-12-12 15:00:00"));
            QVERIFY(!row.Text(QStringLiteral("物流公司")).isEmpty());
            QCOMPARE(waiting.Cell(rows[i], OrderColumn::kWaybillNumber), numbers[i]);
        }
        const QString template_name = WaybillTemplates(run_dir_).Names().value(0);
        // The last number used was 104, so with a step of 2 the next start written is 106.
        QCOMPARE(ReadIni(run_dir_.WaybillNumberIni(), template_name, QStringLiteral("最后单号")),
                 QStringLiteral("106"));
        // Every job is kept in the user's archive as well.
        QCOMPARE(QDir(run_dir_.UserFolder(QStringLiteral("printer")) + QStringLiteral("打印存档"))
                     .entryList({QStringLiteral("*.pdf")})
                     .size(),
                 qsizetype(1));
    }

  private:
    // A waybill window over the waiting orders of a fresh user with the given order numbers.
    struct WaybillRun {
        // A session, its recorded messages, the store, the filled lists and the selection handed
        // to the print windows.
        AppSession session;
        QList<MessageRequest> told;
        std::unique_ptr<OrderStore> store;
        OrderLists lists;
        SelectedOrders selected;
    };
    // Opens a fresh user store, fixes the clock, adds one waiting order per number and fills the
    // lists. It then selects and checks every row, so the windows work on all the orders.
    void OpenWaybillRun(WaybillRun& run, const QString& user, const QStringList& numbers) {
        run.store = UserStore(run.session, user, &run.told);
        QVERIFY(run.store);
        run.session.clock = std::make_unique<ManualClock>(QDateTime(QDate(2013, 12, 12), QTime(15, 0)));
        // Each order gets a different street number, so no two orders share a receiver. They are
        // paid 0, 60, 120 … s ago.
        for (qsizetype i = 0; i < numbers.size(); ++i)
            QVERIFY(AddOrder(*run.store, numbers[i], QStringLiteral("waitsellersend"),
                             QDateTime::currentDateTime().addSecs(-60 * i),
                             {{QStringLiteral("收货人信息"),
                               QStringLiteral("赵一, 13800000001, , 浙江省 杭州市 西湖区 文三路%1号(310012)")
                                   .arg(i + 1)}}));
        // PaidSinceValues is given the current time and 3.
        QVERIFY(run.lists.Fill(*run.store, PaidSinceSql(), PaidSinceValues(QDateTime::currentDateTime(), 3)));
        for (int row = 0; row < numbers.size(); ++row) {
            run.selected.rows.append(row);
            run.lists.List(OrderListId::kWaiting).SetChecked(row, true);
        }
    }
    // An empty start leaves the number field as the window filled it.
    static void ChooseQueue(QWidget* window, const QString& start = {}) {
        auto* printers = Named<QComboBox>(window, QStringLiteral("打印机组合框"));
        printers->setCurrentIndex(printers->findText(QStringLiteral("OA-PDF")));
        if (!start.isEmpty()) Named<QLineEdit>(window, QStringLiteral("快递单号编辑框"))->setText(start);
    }
    // Returns "waybill|waybill state|delivery-note state" per order. An order number with no row
    // is skipped, so the list can be shorter than numbers.
    QStringList StoredWaybills(OrderStore& store, const QStringList& numbers) {
        QStringList stored;
        for (const QString& number : numbers) {
            RecordCursor row = store.Query(
                QStringLiteral("SELECT 运单号, 快递单打印状态, 发货单打印状态 FROM 订单详表 WHERE 订单号=?"),
                {number});
            if (row.Next())
                stored.append(row.Text(QStringLiteral("运单号")) + QLatin1Char('|') +
                              row.Text(QStringLiteral("快递单打印状态")) + QLatin1Char('|') +
                              row.Text(QStringLiteral("发货单打印状态")));
        }
        return stored;
    }
    static bool Queue(const QString& command) {
        // execute returns the program's exit code, or -2 or -1 if it could not start or it
        // crashed; only 0 counts as done.
        return QProcess::execute(command, {QStringLiteral("OA-PDF")}) == 0;
    }

  private slots:
    // A queue that refuses jobs: Qt's printer would call the job done. Waybills and delivery notes say so
    // with the print system's reason, nothing is marked printed, the next number stays and the claims are
    // given back, so printing again once the queue accepts prints them.
    void aRefusedJobChangesNothing() {
        WaybillRun run;
        const QStringList numbers = {QStringLiteral("R1"), QStringLiteral("R2")};
        OpenWaybillRun(run, QStringLiteral("refused"), numbers);
        const QString template_name = WaybillTemplates(run_dir_).Names().value(0);
        // The next number is noted so it can be shown unchanged after the refused run.
        const QString next_number =
            ReadIni(run_dir_.WaybillNumberIni(), template_name, QStringLiteral("最后单号"));
        const QStringList before = StoredWaybills(*run.store, numbers);
        const int jobs_before = static_cast<int>(Jobs().size());
        // cupsreject makes OA-PDF refuse new jobs.
        QVERIFY(Queue(QStringLiteral("cupsreject")));
        // The guard reopens the queue even if a check fails part way through; it is dismissed once
        // the queue is reopened explicitly.
        auto accept_again = qScopeGuard([] { Queue(QStringLiteral("cupsaccept")); });
        OrderListModel& waiting = run.lists.List(OrderListId::kWaiting);
        {
            WaybillPrintWindow window(run.session, *run.store, waiting, run.selected);
            ChooseQueue(&window, QStringLiteral("900"));
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("打印按钮")), Qt::LeftButton);
            // A refused job leaves the window open rather than accepted.
            QVERIFY(window.result() != QDialog::Accepted);
            // The message carries both the window's own explanation and the reason the print
            // system gave.
            QVERIFY2(run.told.last().text.contains(QStringLiteral("打印机暂停接收打印任务")) &&
                         run.told.last().text.contains(QStringLiteral("not accepting jobs")),
                     qPrintable(run.told.last().text));
            QCOMPARE(run.told.last().title, QStringLiteral("打印失败"));
        }
        {
            DeliveryNotePrintWindow window(run.session, *run.store, waiting, run.selected);
            // The delivery-note window starts on OA-PDF.
            QCOMPARE(Named<QComboBox>(&window, QStringLiteral("打印机组合框"))->currentText(),
                     QStringLiteral("OA-PDF"));
            ChooseQueue(&window);
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("打印按钮")), Qt::LeftButton);
            QVERIFY(window.result() != QDialog::Accepted);
            QVERIFY2(run.told.last().text.contains(QStringLiteral("not accepting jobs")),
                     qPrintable(run.told.last().text));
        }
        // Orders, list cell, next number and job count are all as before the two refused runs.
        QCOMPARE(StoredWaybills(*run.store, numbers), before);
        QCOMPARE(waiting.Cell(0, OrderColumn::kWaybillPrintState), kNotPrinted);
        QCOMPARE(ReadIni(run_dir_.WaybillNumberIni(), template_name, QStringLiteral("最后单号")),
                 next_number);
        QCOMPARE(static_cast<int>(Jobs().size()), jobs_before);

        accept_again.dismiss();
        QVERIFY(Queue(QStringLiteral("cupsaccept")));
        WaybillPrintWindow window(run.session, *run.store, waiting, run.selected);
        ChooseQueue(&window, QStringLiteral("900"));
        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("打印按钮")), Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(Jobs().size()), jobs_before + 1, 15000);
        // The run uses 900 and 901, so the next start is 902.
        QCOMPARE(ReadIni(run_dir_.WaybillNumberIni(), template_name, QStringLiteral("最后单号")),
                 QStringLiteral("902"));
    }

    // Two clicks queued while the first run lets events through make one job with one set of numbers.
    void aSecondClickStartsNoSecondRun() {
        WaybillRun run;
        const QStringList numbers = {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")};
        OpenWaybillRun(run, QStringLiteral("doubler"), numbers);
        const int jobs_before = static_cast<int>(Jobs().size());
        WaybillPrintWindow window(run.session, *run.store, run.lists.List(OrderListId::kWaiting),
                                  run.selected);
        // Nothing remembered yet: the system's default printer is chosen.
        QCOMPARE(Named<QComboBox>(&window, QStringLiteral("打印机组合框"))->currentText(),
                 QStringLiteral("OA-PDF"));
        ChooseQueue(&window, QStringLiteral("700"));
        // Not merged: each order its own waybill.
        Named<QRadioButton>(&window, QStringLiteral("单选框逐页打印"))->click();
        auto* print = Named<QPushButton>(&window, QStringLiteral("打印按钮"));
        // Queued invocations are delivered only once the event loop runs. The first click's run
        // lets events through, so the other two clicks arrive while it is still going.
        QMetaObject::invokeMethod(print, &QPushButton::click, Qt::QueuedConnection);
        QMetaObject::invokeMethod(print, &QPushButton::click, Qt::QueuedConnection);
        QMetaObject::invokeMethod(print, &QPushButton::click, Qt::QueuedConnection);
        QTRY_COMPARE(window.result(), int(QDialog::Accepted));
        // The pauses give a second run time to produce a job; the count must still be one more.
        QTest::qWait(500);
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(Jobs().size()), jobs_before + 1, 15000);
        QTest::qWait(1000);
        QCOMPARE(static_cast<int>(Jobs().size()), jobs_before + 1);
        QStringList stored;
        for (const QString& entry : StoredWaybills(*run.store, numbers))
            stored.append(entry.section(QLatin1Char('|'), 0, 0));
        stored.sort();
        // One number per order from 700 on; a second run would have claimed further numbers.
        QCOMPARE(stored, (QStringList{QStringLiteral("700"), QStringLiteral("701"), QStringLiteral("702")}));
        QVERIFY(run.told.isEmpty());
    }

    // The preview's 打印 runs the window's run: claim, numbers, write-back and the next number, as from the
    // window itself.
    void thePreviewPrintsThroughTheRun() {
        WaybillRun run;
        const QStringList numbers = {QStringLiteral("W1"), QStringLiteral("W2")};
        OpenWaybillRun(run, QStringLiteral("previewprint"), numbers);
        const int jobs_before = static_cast<int>(Jobs().size());
        const QString template_name = WaybillTemplates(run_dir_).Names().value(0);
        WaybillPrintWindow window(run.session, *run.store, run.lists.List(OrderListId::kWaiting),
                                  run.selected);
        // A start with a letter prefix: the digits count up, giving SF500, SF501 and then SF502 as
        // the next start.
        ChooseQueue(&window, QStringLiteral("SF500"));
        Named<QRadioButton>(&window, QStringLiteral("单选框逐页打印"))->click();
        const OnNextModal<QDialog> print_from_preview(
            [](QDialog* preview) { preview->findChild<QAction*>(QStringLiteral("打印"))->trigger(); });
        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("打印预览按钮")), Qt::LeftButton);
        QVERIFY(print_from_preview.Done());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(Jobs().size()), jobs_before + 1, 15000);
        QStringList stored = StoredWaybills(*run.store, numbers);
        // Sorted, since the stored order follows the rows and not the numbers.
        stored.sort();
        // The waybill is stamped printed at the fixed clock, and the delivery-note state stays
        // untouched.
        QCOMPARE(stored, (QStringList{QStringLiteral("SF500|已打印 2013-12-12 15:00:00|未打印"),
                                      QStringLiteral("SF501|已打印 2013-12-12 15:00:00|未打印")}));
        QCOMPARE(ReadIni(run_dir_.WaybillNumberIni(), template_name, QStringLiteral("最后单号")),
                 QStringLiteral("SF502"));
    }

    // "发件人信息": save, the default, a name the file cannot hold refused, deletion.
    void senderWindow() {
        AppSession session;
        session.run_dir = run_dir_;
        session.user.user_name = QStringLiteral("sender");
        QList<MessageRequest> told;
        session.message_boxes.SetAnswerer([&told](const MessageRequest& request) {
            told.append(request);
            return 0;
        });
        SenderProfileWindow window(session);
        auto* names = Named<QComboBox>(&window, QStringLiteral("姓名组合框"));
        // Types a name and street, then presses OK, the way a seller saves a profile.
        auto save_as = [&](const QString& name, const QString& street) {
            names->setEditText(name);
            Named<QLineEdit>(&window, QStringLiteral("街道地址编辑框"))->setText(street);
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("确定按钮")), Qt::LeftButton);
        };
        save_as(QStringLiteral("王"), QStringLiteral("文三路1号"));
        QCOMPARE(told.last().text, QStringLiteral("保存成功！"));
        QCOMPARE(told.last().title, QStringLiteral("成功"));
        QCOMPARE(names->currentText(), QStringLiteral("王"));
        QCOMPARE(Named<QLineEdit>(&window, QStringLiteral("街道地址编辑框"))->text(),
                 QStringLiteral("文三路1号"));
        // A name in brackets is refused, so the list keeps its single entry.
        save_as(QStringLiteral("[李]"), QStringLiteral("x"));
        QVERIFY(told.last().text.contains(QStringLiteral("不能含有")));
        QCOMPARE(names->count(), 1);
        save_as(QStringLiteral("李"), QStringLiteral("文二路"));
        QCOMPARE(names->count(), 2);
        QCOMPARE(names->currentText(), QStringLiteral("李"));  // the new one is the default
        // Deletes the current entry, the one just saved.
        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("删除按钮")), Qt::LeftButton);
        QCOMPARE(names->count(), 1);
    }

    // A preview shows the waybills and changes nothing stored.
    void previewWritesNothing() {
        AppSession session;
        session.run_dir = run_dir_;
        session.user.user_name = QStringLiteral("previewer");
        session.message_boxes.SetAnswerer([](const MessageRequest&) { return 0; });
        QString error;
        QVERIFY(EnsureUserDatabase(run_dir_.TemplateDatabase(),
                                   run_dir_.UserDatabase(QStringLiteral("previewer")), &error));
        auto store = OrderStore::Open(run_dir_.UserDatabase(QStringLiteral("previewer")), &error);
        QVERIFY(AddOrder(*store, QStringLiteral("V1"), QStringLiteral("waitsellersend"),
                         QDateTime::currentDateTime()));
        OrderLists lists;
        QVERIFY(lists.Fill(*store, PaidSinceSql(), PaidSinceValues(QDateTime::currentDateTime(), 3)));
        SelectedOrders selected;
        // Only row 0, the single order, is selected.
        selected.rows = {0};
        const QString next_number =
            ReadIni(run_dir_.WaybillNumberIni(), WaybillTemplates(run_dir_).Names().value(0),
                    QStringLiteral("最后单号"));
        WaybillPrintWindow window(session, *store, lists.List(OrderListId::kWaiting), selected);
        // The start 555 is typed but must not be used up by a preview.
        Named<QLineEdit>(&window, QStringLiteral("快递单号编辑框"))->setText(QStringLiteral("555"));
        bool previewed = false;
        // Marks that the preview opened, then closes it at once.
        const OnNextModal<QDialog> close_preview([&previewed](QDialog* preview) {
            previewed = true;
            preview->reject();
        });
        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("打印预览按钮")), Qt::LeftButton);
        QVERIFY(previewed);
        RecordCursor row = store->Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 订单号='V1'"));
        QVERIFY(row.Next());
        // Nothing stored: no waybill number, the state still unprinted, and the next start
        // unchanged.
        QCOMPARE(row.Text(QStringLiteral("运单号")), QString());
        QCOMPARE(row.Text(QStringLiteral("快递单打印状态")), QStringLiteral("未打印"));
        QCOMPARE(ReadIni(run_dir_.WaybillNumberIni(), WaybillTemplates(run_dir_).Names().value(0),
                         QStringLiteral("最后单号")),
                 next_number);
    }

    // A user's store with orders in the waiting list, and a session on it.
    std::unique_ptr<OrderStore> UserStore(AppSession& session, const QString& user,
                                          QList<MessageRequest>* told) {
        session.run_dir = run_dir_;
        session.user.user_name = user;
        session.message_boxes.SetAnswerer([told](const MessageRequest& request) {
            told->append(request);
            return 0;
        });
        QString error;
        // Returns null if the user's database cannot be made from the template.
        if (!EnsureUserDatabase(run_dir_.TemplateDatabase(), run_dir_.UserDatabase(user), &error)) return {};
        return OrderStore::Open(run_dir_.UserDatabase(user), &error);
    }

    // Delivery notes with pictures in merge mode: the pictures fetched once (none at the second opening), the
    // job through the queue with two notes and their images, each order's print date in the store and the
    // list, the printer remembered, the print list emptied on closing.
    void deliveryNotesPrintWithPictures() {
        int picture_requests = 0;
        // A local HTTP server counting every request it gets and answering each with a 30 × 30
        // blue PNG.
        StandIn pictures([&picture_requests](const QUrl&, QTcpSocket* socket) {
            ++picture_requests;
            QImage image(30, 30, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            StandIn::Reply(socket, bytes, "image/png");
        });
        AppSession session;
        session.clock = std::make_unique<ManualClock>(QDateTime(QDate(2013, 5, 14), QTime(9, 30)));
        QList<MessageRequest> told;
        auto store = UserStore(session, QStringLiteral("notes"), &told);
        QVERIFY(store);
        const QString same = QStringLiteral("赵一, 13800000001, , 浙江省 杭州市 西湖区 文三路1号(310012)");
        // The first two orders share receiver and buyer, so merge mode makes one note for them and
        // one for the third: 2 notes.
        const QStringList receivers = {
            same, same, QStringLiteral("钱二, 13900000002, , 江苏省 南京市 鼓楼区 中山路2号(210000)")};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(AddOrder(
                *store, QStringLiteral("N%1").arg(i + 1), QStringLiteral("waitsellersend"),
                QDateTime::currentDateTime().addSecs(-60 * i),
                {{QStringLiteral("收货人信息"), receivers[i]},
                 {QStringLiteral("买家会员名"), i < 2 ? QStringLiteral("buyer1") : QStringLiteral("buyer2")},
                 {QStringLiteral("宝贝名称"), QStringLiteral("连衣裙 + 衬衫")},
                 {QStringLiteral("子数量"), QStringLiteral("1 + 2")},
                 {QStringLiteral("宝贝属性"), QStringLiteral("颜色：红色| + 0|")},
                 {QStringLiteral("宝贝图片"),
                  QString(pictures.Base() + QStringLiteral("/a.png + ") + pictures.Base() +
                          QStringLiteral("/b%1.png").arg(i))}}));
        }
        // Settings turn on pictures in delivery notes and merged delivery-note printing, which the
        // window picks up when it opens.
        WriteIni(run_dir_.UserSettingsIni(QStringLiteral("notes")), QStringLiteral("发货单打印"),
                 QStringLiteral("打印图片"), QStringLiteral("真"));
        WriteIni(run_dir_.UserSettingsIni(QStringLiteral("notes")), QStringLiteral("合并打印"),
                 QStringLiteral("合并打印发货单"), QStringLiteral("真"));
        OrderLists lists;
        QVERIFY(lists.Fill(*store, PaidSinceSql(), PaidSinceValues(QDateTime::currentDateTime(), 3)));
        OrderListModel& waiting = lists.List(OrderListId::kWaiting);
        SelectedOrders selected;
        selected.rows = {0, 1, 2};
        const int jobs_before = static_cast<int>(Jobs().size());
        {
            DeliveryNotePrintWindow window(session, *store, waiting, selected);
            QCOMPARE(Named<QRadioButton>(&window, QStringLiteral("合并打印单选框"))->text(),
                     QStringLiteral("合并后打印 2单"));
            // The merge setting starts the window with 单选框2 chosen.
            QVERIFY(Named<QRadioButton>(&window, QStringLiteral("单选框2"))->isChecked());
            auto* printers = Named<QComboBox>(&window, QStringLiteral("打印机组合框"));
            printers->setCurrentIndex(-1);
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("打印按钮")), Qt::LeftButton);
            QCOMPARE(told.last().text, QStringLiteral("请先选择打印机"));
            printers->setCurrentIndex(printers->findText(QStringLiteral("OA-PDF")));
            QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("打印按钮")), Qt::LeftButton);
            QCOMPARE(window.result(), int(QDialog::Accepted));
            QCOMPARE(picture_requests, 4);
        }
        QTRY_COMPARE_WITH_TIMEOUT(Jobs().size(), jobs_before + 1, 15000);
        const QString pdf = server_dir_ + QStringLiteral("/out/") + Jobs().last();
        // Two lines per order and three orders gives 6 line images across the two notes.
        QCOMPARE(PdfImageCount(pdf), 6);
        const QString text = PrintJobText(pdf);
        // Merged: one note for the two orders to 赵一 (its six lines run onto a second page), one for 钱二.
        QCOMPARE(text.count(QStringLiteral("赵一")), 1);
        QVERIFY2(text.contains(QStringLiteral("赵一")) && text.contains(QStringLiteral("钱二")) &&
                     text.contains(QStringLiteral("衬衫")),
                 qPrintable(text));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(waiting.Cell(row, OrderColumn::kDeliveryNotePrintState),
                     QStringLiteral("已打印2013年5月14日"));
        RecordCursor printed = store->Query(
            QStringLiteral("SELECT COUNT(*) AS n FROM 订单详表 WHERE 发货单打印状态='已打印2013年5月14日'"));
        QVERIFY(printed.Next());
        QCOMPARE(printed.Integer(QStringLiteral("n")), 3);
        // The printer used is remembered under the user's default-printer settings.
        QCOMPARE(ReadIni(run_dir_.UserSettingsIni(QStringLiteral("notes")), QStringLiteral("默认打印机"),
                         QStringLiteral("发货单打印机")),
                 QStringLiteral("OA-PDF"));
        // The print list the run filled is empty again after the window closes.
        RecordCursor left = store->Query(QStringLiteral("SELECT COUNT(*) AS n FROM 打印列表"));
        QVERIFY(left.Next());
        QCOMPARE(left.Integer(QStringLiteral("n")), 0);
        // The same products again: every picture from the cache.
        DeliveryNotePrintWindow again(session, *store, waiting, selected);
        const OnNextModal<QDialog> close_preview([](QDialog* preview) { preview->reject(); });
        QTest::mouseClick(Named<QPushButton>(&again, QStringLiteral("预览按钮")), Qt::LeftButton);
        QVERIFY(close_preview.Done());
        QCOMPARE(again.PictureRequests(), 0);
        QCOMPARE(picture_requests, 4);
    }

    // The picking list: one row per product and attribute with the quantities summed; the supplier editor
    // opens on a row only, stores on Enter and on focus loss, also for a product the product table lacks;
    // the export holds what is stored.
    void pickingListAssignsSuppliers() {
        AppSession session;
        QList<MessageRequest> told;
        auto store = UserStore(session, QStringLiteral("picker"), &told);
        QVERIFY(store);
        // K1 and K2 are the same product with quantities 1 and 2, and K3 is a different one with
        // 3. The same attribute gives two rows of 3 each, 6 in all.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(AddOrder(
                *store, QStringLiteral("K%1").arg(i + 1), QStringLiteral("waitsellersend"),
                QDateTime::currentDateTime().addSecs(-60 * i),
                {{QStringLiteral("宝贝名称"), i < 2 ? QStringLiteral("连衣裙") : QStringLiteral("衬衫")},
                 {QStringLiteral("子数量"), QString::number(i + 1)},
                 {QStringLiteral("宝贝属性"), QStringLiteral("颜色：红色|")}}));
        }
        QVERIFY(AddSupplier(*store, QStringLiteral("一号档")));
        QVERIFY(AddSupplier(*store, QStringLiteral("二号档")));
        OrderLists lists;
        QVERIFY(lists.Fill(*store, PaidSinceSql(), PaidSinceValues(QDateTime::currentDateTime(), 3)));
        SelectedOrders selected;
        selected.rows = {0, 1, 2};
        PickingListWindow window(session, *store, lists.List(OrderListId::kWaiting), selected);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* list = Named<QTableWidget>(&window, QStringLiteral("超级列表框1"));
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("衬衫"));
        // Row 1, column 3 is the summed 1 + 2.
        QCOMPARE(list->item(1, 3)->text(), QStringLiteral("3"));
        auto* editor = Named<QComboBox>(&window, QStringLiteral("组合框1"));
        QCOMPARE(editor->count(), 2);
        // A point just above the bottom edge of the viewport lies below both rows, so no editor
        // opens.
        QVERIFY(!window.OpenSupplierEditor(QPoint(5, list->viewport()->height() - 2)));
        QVERIFY(!editor->isVisible());

        QVERIFY(window.OpenSupplierEditor(list->visualItemRect(list->item(0, 0)).center()));
        QVERIFY(editor->isVisible());
        editor->setCurrentText(QStringLiteral("二号档"));
        // Return stores the choice and hides the editor.
        QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        QVERIFY(window.OpenSupplierEditor(list->visualItemRect(list->item(1, 0)).center()));
        editor->setCurrentText(QStringLiteral("一号档"));
        // Focus leaving the editor also stores the choice, checked in the row's supplier column.
        list->setFocus();  // the seller clicks elsewhere
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(list->item(1, 4)->text(), QStringLiteral("一号档"));
        QList<PickingRow> rows;
        QVERIFY(ReadPickingList(*store, &rows));
        QCOMPARE(rows.size(), 2);
        // ReadPickingList's order differs from the window's: the product with K1 and K2 comes
        // first.
        QCOMPARE(rows[0].product_name + rows[0].supplier, QStringLiteral("连衣裙一号档"));
        QCOMPARE(rows[1].product_name + rows[1].supplier, QStringLiteral("衬衫二号档"));

        const QString csv = dir_.filePath(QStringLiteral("picking.csv"));
        QString suggested;
        // Records the suggested path and answers with the test's own file.
        session.dialogs.SetFileAnswerer([&csv, &suggested](const FileRequest& request) {
            suggested = request.suggested;
            return csv;
        });
        QTest::mouseClick(Named<QPushButton>(&window, QStringLiteral("导出CSV按钮")), Qt::LeftButton);
        // The dialog opens in the documents folder with a dated name, not in the program's folder.
        QCOMPARE(QFileInfo(suggested).path(),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).path());
        QVERIFY2(QFileInfo(suggested).fileName().startsWith(QStringLiteral("拿货单-20")) &&
                     suggested.endsWith(QStringLiteral(".csv")),
                 qPrintable(suggested));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        // The attribute's trailing "|" is dropped in the file, and the total row sums the
        // quantities to 6.
        QVERIFY2(written.contains(QStringLiteral("衬衫,,颜色：红色,3,二号档,")) &&
                     written.contains(QStringLiteral("合计,,,6,,")),
                 qPrintable(written));
    }

    // "档口管理": A, B, C listed in that order, an empty name refused, the delete question with the name.
    void supplierWindow() {
        AppSession session;
        QList<MessageRequest> told;
        auto store = UserStore(session, QStringLiteral("stalls"), &told);
        QVERIFY(store);
        SupplierWindow window(session, *store);
        auto* name = Named<QLineEdit>(&window, QStringLiteral("编辑框"));
        auto* add = Named<QPushButton>(&window, QStringLiteral("新增"));
        for (const QString& supplier : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            name->setText(supplier);
            QTest::mouseClick(add, Qt::LeftButton);
        }
        // A fourth click with the name box as the adds left it is refused with one message, and
        // the list stays at three.
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(told.size(), 1);
        auto* list = Named<QTreeWidget>(&window, QStringLiteral("超级列表框1"));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(
            list->topLevelItem(0)->text(0) + list->topLevelItem(1)->text(0) + list->topLevelItem(2)->text(0),
            QStringLiteral("ABC"));
        list->setCurrentItem(list->topLevelItem(1));
        session.message_boxes.SetAnswerer([&told](const MessageRequest& request) {
            told.append(request);
            // The answer 1 declines the delete question.
            return 1;  // No
        });
        // The question names the selected supplier; declined, it keeps all three.
        window.DeleteSelected();
        QCOMPARE(told.last().text, QStringLiteral("确定要删除B?"));
        QCOMPARE(told.last().title, QStringLiteral("删除信息"));
        QCOMPARE(list->topLevelItemCount(), 3);
        // Answering 0 accepts, so the second delete removes the supplier and C moves up.
        session.message_boxes.SetAnswerer([](const MessageRequest&) { return 0; });
        window.DeleteSelected();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("C"));
    }
};

// QTEST_MAIN builds the application object and runs every private slot in turn, with initTestCase
// first and cleanupTestCase last.
QTEST_MAIN(PrintingTest)
#include "test_printing.moc"
