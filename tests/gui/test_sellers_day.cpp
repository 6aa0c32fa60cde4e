// A seller's day on real parts only: the private account server, the simulated platform, the private print
// queue and the real windows, driven as a user drives them. One test with a few strong checks at the end.
// With OA_SCREENSHOT_DIR set, the windows are photographed on the way (the user guide's pictures).
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkReply>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrlQuery>

#include "common/TextCodec.h"
#include "config/IniFile.h"
#include "gui/app/AppController.h"
#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/printing/DeliveryNotePrintWindow.h"
#include "gui/printing/PickingListWindow.h"
#include "gui/printing/SenderProfileWindow.h"
#include "gui/printing/WaybillPrintWindow.h"
#include "gui/refdata/SupplierWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shipping/BatchShipWindow.h"
#include "gui/shops/ShopManagerWindow.h"
#include "gui/stats/SalesStatisticsWindow.h"
#include "gui/sync/DownloadWindows.h"
#include "orders/OrderColumns.h"
#include "orders/OrderLists.h"
#include "store/OrderStore.h"
#include "support/AccountServerFixture.h"
#include "support/Modal.h"
#include "support/PdfTools.h"
#include "support/PlatformSim.h"
#include "support/PrintServer.h"

using namespace oa;

namespace {

// Saves a PNG of the window as it is drawn now into the folder named by OA_SCREENSHOT_DIR,
// creating that folder first; with the variable unset or empty it returns before grabbing
// anything, so the run is the same without pictures. The name is the file stem: "01-login" becomes
// 01-login.png.
void Shot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("OA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Finds a child of any depth by object name and aborts the whole run with qFatal when none exists,
// so a renamed control fails at the lookup with its name in the output rather than as a null
// pointer further on.
template <typename T>
T* Control(QWidget* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    if (!found) qFatal("missing control %s", qPrintable(name));
    return found;
}

// Sends a real left-button press and release through QTest, so the button's clicked signal fires
// as it would for a user.
void Click(QWidget* window, const QString& button) {
    QTest::mouseClick(Control<QPushButton>(window, button), Qt::LeftButton);
}

}  // namespace

// The print server lives for the whole test case: it is built in initTestCase before any window
// looks for printers and torn down in cleanupTestCase, and each print below is counted through its
// Jobs().
class SellersDayTest : public QObject {
    Q_OBJECT
    QTemporaryDir print_dir_;
    // Runs in print_dir_, which is declared first and so is created before the server is built in
    // it.
    std::unique_ptr<PrintServer> printers_;

  private slots:
    void initTestCase() {
        // Before anything asks for printers: libcups reads its server once.
        printers_ = std::make_unique<PrintServer>(print_dir_.path());
        // Without a running server no job can be counted, so the case stops here.
        QVERIFY(printers_->Started());
    }
    void cleanupTestCase() { printers_.reset(); }

    // The steps depend on each other in order: the downloads fill the waiting list, the sender and
    // the platform login must exist before printing and shipping, and the final checks read the
    // store, the print jobs and the simulator's request log that the earlier steps left behind.
    void aSellersDay() {
        AccountServerFixture accounts;
        PlatformSim sim(QJsonObject{});  // the demo shop
        // Points the account server's app-key URL at the simulator, so the authorisation step of
        // the login is answered by the simulator.
        accounts.Sql(QStringLiteral("UPDATE ravizadu_Appkey SET URL='%1/oauth'").arg(sim.Base()));
        QTemporaryDir dir;
        // Fills the temporary folder from the run directory named by OA_RUN_DIR; if that fails the
        // test stops before any window is built.
        QVERIFY(SeedRunDirectory(dir.path(), qEnvironmentVariable("OA_RUN_DIR")));
        AppSession session;
        session.run_dir = RunDirectory(dir.path());
        // Every endpoint the session uses goes to the simulator, with the suffixes each one
        // expects.
        session.endpoints.gateway = sim.Base();
        session.endpoints.trade_web = sim.Base();
        session.endpoints.work_bench = sim.Base() + QStringLiteral("/");
        session.endpoints.ip_echo = sim.Base() + QStringLiteral("/ip");
        session.endpoints.update_folder = sim.Base() + QStringLiteral("/update/");
        QList<QUrl> opened;
        // Links are recorded instead of opened; the shipment check reads the last one.
        session.open_url = [&opened](const QUrl& url) { opened.append(url); };
        QStringList said;
        // Every message box is answered with button 0 and its text kept, so a failed login can
        // print what it said.
        session.message_boxes.SetAnswerer([&said](const MessageRequest& request) {
            said.append(request.text);
            return 0;
        });
        // Every print dialog picks the OA-PDF printer of the print server and is accepted.
        session.dialogs.SetPrintAnswerer([](QPrinter& printer) {
            printer.setPrinterName(QStringLiteral("OA-PDF"));
            return true;
        });
        // The settings files are written before the controller exists, so the windows read them
        // when they start; the second one is in the folder of demo_seller, the user who logs in
        // below.
        accounts.WriteProfile(session.run_dir.ServerIni());
        WriteIni(session.run_dir.GlobalSettingsIni(), QStringLiteral("修改备注"), QStringLiteral("修改备注"),
                 QStringLiteral("1"));
        WriteIni(session.run_dir.UserSettingsIni(QStringLiteral("demo_seller")), QStringLiteral("发货单打印"),
                 QStringLiteral("打印图片"), QStringLiteral("真"));

        // Log in.
        AppController controller(session);
        controller.ShowLogin();
        // A QPointer becomes null if the window is deleted, so later use of it can be checked.
        QPointer<LoginWindow> login = controller.Login();
        Control<QLineEdit>(login, QStringLiteral("编辑框1"))->setText(QStringLiteral("demo_seller"));
        Control<QLineEdit>(login, QStringLiteral("密码编辑框"))->setText(QStringLiteral("demo123"));
        Shot(login, QStringLiteral("01-login"));
        Click(login, QStringLiteral("确定按钮"));
        // Main() is null when the login did not get through; the recorded message texts, joined by
        // '|', then explain why.
        QPointer<MainWindow> main = controller.Main();
        QVERIFY2(main, qPrintable(said.join(QLatin1Char('|'))));
        QToolBar* tools = main->findChild<QToolBar*>(QStringLiteral("工具条1"));
        auto* tabs = main->findChild<QTabWidget*>(QStringLiteral("高级选择夹1"));

        // Download the paid orders, then the refunds.
        const OnNextModal<OrderDownloadWindow> download([](OrderDownloadWindow* window) {
            const auto close = qScopeGuard([window] { window->accept(); });
            auto* button = window->findChild<QPushButton*>(QStringLiteral("按钮1"));
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("确定"), 60000);
        });
        // Toolbar actions are picked by position, so reordering the toolbar changes what each
        // index opens.
        tools->actions()[0]->trigger();
        QTRY_VERIFY(download.Done());
        OrderListModel& waiting = main->Lists().List(OrderListId::kWaiting);
        const int waiting_before = waiting.rowCount();
        // At least eight waiting orders are needed, because the day's work takes the first eight.
        QVERIFY2(waiting_before >= 8, qPrintable(QString::number(waiting_before)));
        const OnNextModal<RefundDownloadWindow> refunds([](RefundDownloadWindow* window) {
            const auto close = qScopeGuard([window] { window->accept(); });
            auto* button = window->findChild<QPushButton*>(QStringLiteral("按钮1"));
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("确定"), 60000);
        });
        main->OpenRefundDownload();
        // Checked at once rather than polled: the refund window must have come and gone by the
        // time OpenRefundDownload returns.
        QVERIFY(refunds.Done());
        // Baseline for the shipped-list count at the end.
        const int shipped_before = main->Lists().List(OrderListId::kShipped).rowCount();
        Shot(main, QStringLiteral("02-orders"));

        // A sender.
        const OnNextModal<SenderProfileWindow> sender([](SenderProfileWindow* window) {
            // The guard rejects the window whichever way the handler ends.
            const auto close = qScopeGuard([window] { window->reject(); });
            Control<QComboBox>(window, QStringLiteral("姓名组合框"))->setEditText(QStringLiteral("王店主"));
            Control<QLineEdit>(window, QStringLiteral("街道地址编辑框"))
                ->setText(QStringLiteral("四季青市场3楼"));
            Click(window, QStringLiteral("确定按钮"));
        });
        tools->actions()[1]->trigger();
        QTRY_VERIFY(sender.Done());

        // The seller is logged in on the platform too, so the memos can be updated after printing.
        QNetworkRequest platform_login(QUrl(sim.Base() + QStringLiteral("/login")));
        // The simulator's /login is posted through the session's own network object, so the
        // session the memo updates go out with is the one logged in here.
        platform_login.setHeader(QNetworkRequest::ContentTypeHeader,
                                 QByteArrayLiteral("application/x-www-form-urlencoded"));
        std::unique_ptr<QNetworkReply> reply(
            session.network.post(platform_login, QByteArrayLiteral("loginId=demo_seller&password=demo123")));
        // The reply is owned by the unique_ptr and is only waited for, not read.
        QTRY_VERIFY(reply->isFinished());

        // Eight orders of the day.
        QStringList day;
        // Checks rows 0 to 7 and unchecks every other row, keeping the checked order numbers; with
        // ten waiting rows, rows 8 and 9 are left out of the day.
        for (int row = 0; row < waiting.rowCount(); ++row) {
            waiting.SetChecked(row, row < 8);
            if (row < 8) day.append(waiting.Cell(row, OrderColumn::kOrderNumber));
        }
        // Waybills, merged per buyer and address, numbered from YT1000.
        const OnNextModal<WaybillPrintWindow> waybills([](WaybillPrintWindow* window) {
            // Printing may already have closed the window, so it is rejected only while still
            // visible.
            const auto close = qScopeGuard([window] {
                if (window->isVisible()) window->reject();
            });
            Control<QRadioButton>(window, QStringLiteral("单选框合并打印"))->click();
            Control<QLineEdit>(window, QStringLiteral("快递单号编辑框"))->setText(QStringLiteral("YT1000"));
            auto* printers = Control<QComboBox>(window, QStringLiteral("打印机组合框"));
            // findText returns -1 when no such entry exists, which would leave no printer chosen.
            printers->setCurrentIndex(printers->findText(QStringLiteral("OA-PDF")));
            Shot(window, QStringLiteral("03-waybills"));
            Click(window, QStringLiteral("打印按钮"));
        });
        tools->actions()[3]->trigger();
        QTRY_VERIFY(waybills.Done());
        // Each print adds one job, so the counts go 1, 2, 3 across the three prints and jobs[0],
        // jobs[1] and jobs[2] below are the waybills, the notes and the picking list; each wait
        // allows 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(printers_->Jobs().size(), qsizetype(1), 20000);

        // Delivery notes with pictures.
        const OnNextModal<DeliveryNotePrintWindow> notes([](DeliveryNotePrintWindow* window) {
            const auto close = qScopeGuard([window] {
                if (window->isVisible()) window->reject();
            });
            auto* printers = Control<QComboBox>(window, QStringLiteral("打印机组合框"));
            printers->setCurrentIndex(printers->findText(QStringLiteral("OA-PDF")));
            Shot(window, QStringLiteral("04-delivery-notes"));
            Click(window, QStringLiteral("打印按钮"));
        });
        tools->actions()[4]->trigger();
        QTRY_VERIFY(notes.Done());
        QTRY_COMPARE_WITH_TIMEOUT(printers_->Jobs().size(), qsizetype(2), 20000);

        // A stall, and the picking list with the first product assigned to it, printed.
        const OnNextModal<SupplierWindow> stalls([](SupplierWindow* window) {
            const auto close = qScopeGuard([window] { window->reject(); });
            Control<QLineEdit>(window, QStringLiteral("编辑框"))->setText(QStringLiteral("一号档"));
            Click(window, QStringLiteral("新增"));
        });
        // Menu actions are found by object name rather than by position.
        main->AssistantMenu()->findChild<QAction*>(QStringLiteral("档口管理"))->trigger();
        QTRY_VERIFY(stalls.Done());
        const OnNextModal<PickingListWindow> picking([](PickingListWindow* window) {
            const auto close = qScopeGuard([window] { window->reject(); });
            auto* list = Control<QTableWidget>(window, QStringLiteral("超级列表框1"));
            // Opens the stall editor at the centre of the first cell of the first row; the Return
            // key commits the chosen stall.
            QVERIFY(window->OpenSupplierEditor(list->visualItemRect(list->item(0, 0)).center()));
            auto* editor = Control<QComboBox>(window, QStringLiteral("组合框1"));
            editor->setCurrentText(QStringLiteral("一号档"));
            QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
            Shot(window, QStringLiteral("05-picking-list"));
            Click(window, QStringLiteral("按钮2"));
        });
        main->AssistantMenu()->findChild<QAction*>(QStringLiteral("导出货单"))->trigger();
        QTRY_VERIFY(picking.Done());
        QTRY_COMPARE_WITH_TIMEOUT(printers_->Jobs().size(), qsizetype(3), 20000);

        // Shipment: the platform refuses the first call; that order lands in the log, and a second run ships
        // it.
        sim.Fault(QStringLiteral("error"));
        QString label;
        // Reused for both runs. The first click runs the shipment and the label is read right
        // after it returns; the second click closes the run and refreshes the lists.
        auto ship = [&main, &tools, &label] {
            const OnNextModal<BatchShipWindow> run([&label](BatchShipWindow* window) {
                const auto close = qScopeGuard([window] {
                    if (window->isVisible()) window->reject();
                });
                auto* button = Control<QPushButton>(window, QStringLiteral("按钮1"));
                button->click();
                label = Control<QLabel>(window, QStringLiteral("标签1"))->text();
                Shot(window, QStringLiteral("06-shipment"));
                button->click();  // "确定": the lists are refreshed
            });
            tools->actions()[5]->trigger();
            QTRY_VERIFY(run.Done());
            QVERIFY(main);
        };
        ship();
        // The summary label counts sent, succeeded and failed orders.
        QCOMPARE(label, QStringLiteral("发送完成8条，成功7条，失败1条"));
        QFile log(session.run_dir.ShipmentLog());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log is decoded as GB18030; one 订单号： entry means only the refused order was logged.
        QCOMPARE(DecodeGb18030(log.readAll()).count(QStringLiteral("订单号：")), 1);
        // The log was handed to open_url rather than shown on screen.
        QCOMPARE(opened.last(), QUrl::fromLocalFile(session.run_dir.ShipmentLog()));
        // The seven shipped orders have left the waiting list, so only the refused one of the day
        // is checked again, which is why the second run sends one order.
        for (int row = 0; row < waiting.rowCount(); ++row)
            waiting.SetChecked(row, day.contains(waiting.Cell(row, OrderColumn::kOrderNumber)));
        ship();
        QCOMPARE(label, QStringLiteral("发送完成1条，成功1条，失败0条"));
        Shot(main, QStringLiteral("07-shipped"));

        // The week at a glance, from the toolbar: the figures are the store's own.
        const OnNextModal<SalesStatisticsWindow> statistics([&main](SalesStatisticsWindow* window) {
            const auto close = qScopeGuard([window] { window->accept(); });
            window->findChild<QComboBox*>(QStringLiteral("统计时段"))
                ->setCurrentIndex(static_cast<int>(SalesPeriod::kSevenDays));
            RecordCursor count = main->Store()->Query(
                QStringLiteral("SELECT COUNT(*) AS n, SUM(数量) AS p FROM 订单详表 WHERE 付款时间 >= ?"),
                {window->Figures().range.FromText()});
            QVERIFY(count.Next());
            QCOMPARE(window->Figures().orders, count.Integer(QStringLiteral("n")));
            QCOMPARE(window->Figures().pieces, count.Integer(QStringLiteral("p")));
            QVERIFY(window->Figures().orders > 0 && !window->Figures().top_by_pieces.isEmpty());
            window->resize(1000, 640);
            Shot(window, QStringLiteral("11-statistics"));
            window->findChild<QTabWidget*>(QStringLiteral("图表页"))->setCurrentIndex(1);
            Shot(window, QStringLiteral("12-statistics-products"));
        });
        // Found by text, since this action's position is not fixed in these checks.
        for (QAction* action : tools->actions())
            if (action->text() == QStringLiteral("销售统计")) action->trigger();
        QTRY_VERIFY(statistics.Done());

        // The store: every order of the day shipped, numbered, both prints recorded.
        OrderStore* store = main->Store();
        // Each of the eight must be shipped, carry a YT waybill number and have both print states
        // set.
        for (const QString& number : day) {
            RecordCursor row =
                store->Query(QStringLiteral("SELECT * FROM 订单详表 WHERE 订单号=?"), {number});
            QVERIFY(row.Next());
            QCOMPARE(row.Text(QStringLiteral("订单状态")), QStringLiteral("waitbuyerreceive"));
            QVERIFY(row.Text(QStringLiteral("运单号")).startsWith(QStringLiteral("YT")));
            QVERIFY(row.Text(QStringLiteral("快递单打印状态")).startsWith(QStringLiteral("已打印 ")));
            QVERIFY(row.Text(QStringLiteral("发货单打印状态")).startsWith(QStringLiteral("已打印")));
            QVERIFY(!row.Text(QStringLiteral("卖家发货时间")).isEmpty());
        }
        // The print jobs read back: the waybills name every order, the notes carry pictures, the picking list
        // the stall.
        const QStringList jobs = printers_->Jobs();
        const QString waybill_text = PrintJobText(jobs[0]);
        for (const QString& number : day)
            QVERIFY2(waybill_text.contains(number),
                     qPrintable(number + QStringLiteral(" not in ") + waybill_text));
        QVERIFY2(waybill_text.contains(QStringLiteral("YT1000")), qPrintable(waybill_text));
        // The notes were printed with pictures, so the PDF must hold at least one image per order.
        QVERIFY(PdfImageCount(jobs[1]) >= 8);
        QVERIFY2(PrintJobText(jobs[2]).contains(QStringLiteral("一号档")), qPrintable(PrintJobText(jobs[2])));
        // The platform heard of every shipment and every memo once.
        QSet<QString> shipped;
        // Nine calls in all, one per order plus the refused one, and together they name exactly
        // the day's orders.
        const QJsonArray shipment_calls =
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder"));
        for (const QJsonValue& call : shipment_calls)
            shipped.insert(call[QStringLiteral("params")][QStringLiteral("orderId")].toString());
        QCOMPARE(shipped, QSet<QString>(day.begin(), day.end()));
        QCOMPARE(shipment_calls.size(), 9);  // the refused call and the eight that went through
        QSet<QString> memos;
        const QJsonArray memo_calls = sim.RequestsTo(QStringLiteral("/order/ajax_order_memo.do"));
        for (const QJsonValue& call : memo_calls)
            memos.insert(call[QStringLiteral("params")][QStringLiteral("tradeId")].toString());
        // Exactly one memo call per order, never repeated.
        QCOMPARE(memo_calls.size(), 8);
        QCOMPARE(memos, QSet<QString>(day.begin(), day.end()));
        // The tabs: the eight moved from waiting to shipped.
        QCOMPARE(waiting.rowCount(), waiting_before - 8);
        QCOMPARE(main->Lists().List(OrderListId::kShipped).rowCount(), shipped_before + 8);
        // The first tab's title carries the count of waiting orders.
        QCOMPARE(tabs->tabText(0), QStringLiteral("待发货(%1)").arg(waiting_before - 8));

        // A second shop: added in 店铺管理 by its login (its account logs in on the authorisation page),
        // then the lists show the 店铺 column and filter, and one download brings both shops' orders.
        auto* shop_filter = main->findChild<QComboBox*>(QStringLiteral("店铺过滤组合框"));
        // With a single shop there is no shop filter to show.
        QVERIFY(shop_filter && shop_filter->isHidden());
        const int columns = waiting.columnCount();
        // The simulator grants an authorisation code for the second shop's account; an empty code
        // means the grant failed.
        const QString code = sim.GrantCode(QStringLiteral("demo_factory"), QStringLiteral("demo123"));
        QVERIFY(!code.isEmpty());
        const OnNextModal<ShopManagerWindow> shops([&code](ShopManagerWindow* window) {
            const auto close = qScopeGuard([window] { window->accept(); });
            window->findChild<QLineEdit*>(QStringLiteral("编辑框_店铺登录名"))
                ->setText(QStringLiteral("demo_factory"));
            window->findChild<QLineEdit*>(QStringLiteral("编辑框_店铺名称"))
                ->setText(QStringLiteral("工厂店"));
            QVERIFY(window->AddWithCode(code));
            auto* list = window->findChild<QTreeWidget*>(QStringLiteral("店铺列表"));
            // The seller's own shop plus the one just added.
            QCOMPARE(list->topLevelItemCount(), 2);
            Shot(window, QStringLiteral("13-shops"));
            // The new shop's seller pages log in in a window of their own, named after the shop.
            list->setCurrentItem(list->topLevelItem(1));
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("登录店铺网页")),
                              Qt::LeftButton);
            QWidget* shop_login = nullptr;
            // Searches every visible top-level window for the shop's title marker; the last match
            // wins.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() &&
                    widget->windowTitle().contains(QStringLiteral("【店铺 demo_factory】")))
                    shop_login = widget;
            QVERIFY(shop_login);
            shop_login->close();
        });
        main->AssistantMenu()->findChild<QAction*>(QStringLiteral("店铺管理"))->trigger();
        QVERIFY(shops.Done());
        QVERIFY(!shop_filter->isHidden());
        // Adding a shop adds exactly one column, at index columns, the old count, which is where
        // the shop names are read below.
        QCOMPARE(waiting.columnCount(), columns + 1);
        QCOMPARE(shop_filter->count(), 3);  // 所有店铺, the seller's own, 工厂店
        const int own_waiting = waiting.rowCount();
        const OnNextModal<OrderDownloadWindow> both([](OrderDownloadWindow* window) {
            const auto close = qScopeGuard([window] { window->accept(); });
            auto* button = window->findChild<QPushButton*>(QStringLiteral("按钮1"));
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("确定"), 60000);
        });
        tools->actions()[0]->trigger();
        QTRY_VERIFY(both.Done());
        // One download fetches both shops, so the waiting list must grow.
        QVERIFY2(waiting.rowCount() > own_waiting, qPrintable(QString::number(waiting.rowCount())));
        QSet<QString> shown_shops;
        for (int row = 0; row < waiting.rowCount(); ++row)
            shown_shops.insert(waiting.index(row, columns).data().toString());
        QVERIFY2(shown_shops.contains(QStringLiteral("工厂店")),
                 qPrintable(QStringList(shown_shops.values()).join(QLatin1Char(','))));
        Shot(main, QStringLiteral("14-two-shops"));
        const int all_waiting = waiting.rowCount();
        // setCurrentIndex does not emit activated, which only user interaction sends, so the test
        // emits it by hand to apply the filter to 工厂店.
        shop_filter->setCurrentIndex(2);
        emit shop_filter->activated(2);
        // The filter must hide some orders but not all of them.
        QVERIFY(waiting.rowCount() > 0 && waiting.rowCount() < all_waiting);
        for (int row = 0; row < waiting.rowCount(); ++row)
            QCOMPARE(waiting.Cell(row, OrderColumn::kShop), QStringLiteral("demo_factory"));
    }
};

QTEST_MAIN(SellersDayTest)
#include "test_sellers_day.moc"
