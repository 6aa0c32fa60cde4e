// The main window's lists and commands, driven by control names.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkReply>
#include <QOpenGLContext>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "common/DateTimeText.h"
#include "config/DownloadSettings.h"
#include "config/IniFile.h"
#include "config/LastRun.h"
#include "gui/app/DetailPanel.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ShopTray.h"
#include "gui/printing/WaybillPrintWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shipping/BatchLogisticsWindow.h"
#include "gui/shipping/BatchShipWindow.h"
#include "gui/sync/AutoDownload.h"
#include "gui/sync/DownloadWindows.h"
#include "orders/OrderColumns.h"
#include "orders/OrderLists.h"
#include "printing/SellerMemo.h"
#include "store/OrderStore.h"
#include "support/Modal.h"
#include "support/OrderFixtures.h"
#include "support/PlatformClient.h"
#include "support/PlatformSim.h"
#include "support/PrintServer.h"

using namespace oa;

namespace {

const QDateTime kNow(QDate(2013, 12, 12), QTime(15, 0));

// The platform login window on show: the window that holds the embedded browser under its work-bench title.
QWidget* ShownPlatformLogin() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() &&
            window->windowTitle().startsWith(QStringLiteral("登陆成功后请关闭此窗口")) &&
            window->findChild<QWidget*>(QStringLiteral("超文本浏览框1")))
            return window;
    return nullptr;
}

struct Fixture {
    QTemporaryDir dir;
    AppSession session;
    QList<MessageRequest> messages;
    QList<int> answers;  // given in turn; 0 when they run out
    QList<QUrl> opened;

    Fixture() {
        SeedRunDirectory(dir.path(), qEnvironmentVariable("OA_RUN_DIR"));
        session.run_dir = RunDirectory(dir.path());
        session.clock = std::make_unique<ManualClock>(kNow);
        session.user.user_name = QStringLiteral("seller");
        session.endpoints.trade_web = QStringLiteral("http://trade.example");
        session.open_url = [this](const QUrl& url) { opened.append(url); };
        session.message_boxes.SetAnswerer([this](const MessageRequest& request) {
            messages.append(request);
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
        QString error;
        auto store = OrderStore::Open(session.run_dir.UserDatabase(QStringLiteral("seller")), &error);
        const QStringList flags = {QStringLiteral("未打印"), QStringLiteral("已打印 2013-12-01 10:00:00"),
                                   QStringLiteral("已打印 2013-12-02 10:00:00")};
        for (int i = 0; i < 3; ++i)
            AddOrder(*store, QStringLiteral("w%1").arg(i), QStringLiteral("waitsellersend"),
                     kNow.addSecs(-3600 * (3 - i)),
                     {{QStringLiteral("快递单打印状态"), flags[i]},
                      {QStringLiteral("宝贝名称"), QStringLiteral("B外套 + A毛衣")},
                      {QStringLiteral("子数量"), QStringLiteral("2 + 1")},
                      {QStringLiteral("子单价"), QStringLiteral("10 + 20")},
                      {QStringLiteral("数量"), 3}});
        AddOrder(*store, QStringLiteral("s1"), QStringLiteral("success"), kNow.addSecs(-60));
    }
    // The seller signed in at the platform, with a fresh token.
    void SignInAt(PlatformSim& sim) {
        session.endpoints.gateway = sim.Base();
        session.user = TestSeller(QStringLiteral("seller"), kNow);
        WriteIni(session.run_dir.AccountsIni(), QStringLiteral("seller"), QStringLiteral("Accesstoken时间"),
                 ChineseDateTimeText(QDateTime::currentDateTime()));
    }
    QStringList Captions(MainWindow& main) {
        auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("高级选择夹1"));
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) captions.append(tabs->tabText(i));
        return captions;
    }
};

// An order of seller b2b-111 waiting for shipment on the platform, one line of one piece, paid a few
// seconds around kNow (the i-th later).
QJsonObject WaitingOnPlatform(qint64 id, const QString& buyer, int i, qint64 line_id,
                              const QString& product) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-111")},
            {QStringLiteral("status"), QStringLiteral("waitsellersend")},
            {QStringLiteral("buyerMemberId"), buyer},
            {QStringLiteral("gmtPayment"),
             kNow.addSecs(-30 + 5 * i).toString(QStringLiteral("yyyyMMddHHmmss000+0800"))},
            {QStringLiteral("orderEntries"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), line_id},
                                    {QStringLiteral("entryStatus"), QStringLiteral("waitsellersend")},
                                    {QStringLiteral("quantity"), 1},
                                    {QStringLiteral("productName"), product}}}}};
}

QTableView* List(MainWindow& main, int number) {
    return main.findChild<QTableView*>(QStringLiteral("超级列表框%1").arg(number));
}

// Clicks order `row` of "超级列表框1"; the detail panel then shows it.
DetailPanel* ShowWaitingOrder(MainWindow& main, int row) {
    QTableView* waiting = List(main, 1);
    QTest::mouseClick(waiting->viewport(), Qt::LeftButton, {},
                      waiting->visualRect(waiting->model()->index(row, 3)).center());
    return main.findChild<DetailPanel*>(QStringLiteral("选择夹"));
}

void Highlight(QTableView* view, const QList<int>& rows) {
    view->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        view->selectionModel()->setCurrentIndex(view->model()->index(rows.front(), 0),
                                                QItemSelectionModel::NoUpdate);
}

}  // namespace

class OrderWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir print_dir_;
    std::unique_ptr<PrintServer> printers_;

  private slots:
    void initTestCase() {
        // Before anything asks for printers: libcups reads its server once.
        printers_ = std::make_unique<PrintServer>(print_dir_.path());
        QVERIFY(printers_->Started());
    }
    void cleanupTestCase() { printers_.reset(); }

    // The seller fills in carrier and numbers for three orders by hand (two to one buyer, merged), ships them
    // with the platform refusing one, sees the log, and "确定" moves the shipped ones to their page. A second
    // click during the run starts nothing.
    void logisticsThenShipmentThroughTheMainWindow() {
        QJsonArray platform_orders;
        for (int i = 1; i <= 3; ++i)
            platform_orders.append(
                QJsonObject{{QStringLiteral("id"), 660000 + i},
                            {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-111")},
                            {QStringLiteral("status"),
                             i == 2 ? QStringLiteral("success") : QStringLiteral("waitsellersend")},
                            {QStringLiteral("orderEntries"),
                             QJsonArray{QJsonObject{{QStringLiteral("id"), 770000 + i}}}}});
        PlatformSim sim(PlatformSim::Seed(platform_orders));
        Fixture f;
        f.session.endpoints.gateway = sim.Base();
        f.session.user = TestSeller(QStringLiteral("seller"), kNow);
        WriteIni(f.session.run_dir.AccountsIni(), QStringLiteral("seller"), QStringLiteral("Accesstoken时间"),
                 ChineseDateTimeText(kNow));
        WriteIni(f.session.run_dir.CarrierIni(), QStringLiteral("申通快递"), QStringLiteral("id"),
                 QStringLiteral("5"));
        {
            QString error;
            auto store = OrderStore::Open(f.session.run_dir.UserDatabase(QStringLiteral("seller")), &error);
            for (int i = 1; i <= 3; ++i)
                QVERIFY(AddOrder(*store, QString::number(660000 + i), QStringLiteral("waitsellersend"),
                                 kNow.addSecs(-60 * i),
                                 {{QStringLiteral("子订单号"), QString::number(770000 + i)},
                                  {QStringLiteral("运单号"), QStringLiteral("OLD%1").arg(i)},
                                  {QStringLiteral("买家会员名"),
                                   i < 3 ? QStringLiteral("buyerA") : QStringLiteral("buyerB")}}));
        }
        MainWindow main(f.session);
        OrderListModel& waiting = main.Lists().List(OrderListId::kWaiting);
        auto check_ours = [&waiting] {
            for (int row = 0; row < waiting.rowCount(); ++row)
                waiting.SetChecked(
                    row, waiting.Cell(row, OrderColumn::kOrderNumber).startsWith(QLatin1String("6600")));
        };
        check_ours();
        QStringList preview;
        const OnNextModal<BatchLogisticsWindow> edit([&preview](BatchLogisticsWindow* window) {
            QCOMPARE(window->size(), QSize(661, 472));
            window->findChild<QComboBox*>(QStringLiteral("快递公司组合框"))
                ->setCurrentText(QStringLiteral("申通快递"));
            auto* orders = window->findChild<QTreeWidget*>();
            // Before: no carrier, no empty brackets. A preview without a start number keeps the numbers.
            QCOMPARE(orders->topLevelItem(0)->text(2).left(3), QStringLiteral("OLD"));
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("预览单号按钮")),
                              Qt::LeftButton);
            QVERIFY2(orders->topLevelItem(0)->text(3).startsWith(QStringLiteral("申通快递(OLD")),
                     qPrintable(orders->topLevelItem(0)->text(3)));
            window->findChild<QComboBox*>(QStringLiteral("组合框1"))->setCurrentText(QStringLiteral("2"));
            window->findChild<QRadioButton*>(QStringLiteral("单选框合并打印"))->click();
            window->findChild<QLineEdit*>(QStringLiteral("快递单号编辑框"))->setText(QStringLiteral("100"));
            preview = window->findChild<QTextEdit*>(QStringLiteral("快递单号预览框"))
                          ->toPlainText()
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("按钮保存")), Qt::LeftButton);
        });
        main.RunDispatcher(QStringLiteral("物流公司和订单号"));
        QVERIFY(edit.Done());
        QCOMPARE(preview, (QStringList{QStringLiteral("100"), QStringLiteral("102")}));
        QCOMPARE(f.messages.last().text, QStringLiteral("保存成功！"));
        QStringList numbers;
        for (int row = 0; row < waiting.rowCount(); ++row) {
            if (waiting.Cell(row, OrderColumn::kOrderNumber).startsWith(QLatin1String("6600")))
                numbers.append(waiting.Cell(row, OrderColumn::kOrderNumber).right(1) + QLatin1Char('=') +
                               waiting.Cell(row, OrderColumn::kWaybillNumber));
        }
        numbers.sort();
        // One number for buyerA's two orders, the next for buyerB's, in selection order.
        QCOMPARE(numbers[0].mid(2), numbers[1].mid(2));
        QCOMPARE(QSet<QString>({numbers[0].mid(2), numbers[2].mid(2)}),
                 QSet<QString>({QStringLiteral("100"), QStringLiteral("102")}));

        check_ours();
        QString label;
        const OnNextModal<BatchShipWindow> ship([&label](BatchShipWindow* window) {
            QCOMPARE(window->size(), QSize(418, 158));
            auto* button = window->findChild<QPushButton*>(QStringLiteral("按钮1"));
            QCOMPARE(button->text(), QStringLiteral("批量发货"));
            // The window's designed words until the first answer comes.
            QCOMPARE(window->findChild<QLabel*>(QStringLiteral("标签1"))->text(), QStringLiteral("正在发货"));
            // The impatient second click arrives while the calls are out.
            QTimer::singleShot(
                0, window, [window] { window->findChild<QPushButton*>(QStringLiteral("按钮1"))->click(); });
            button->click();
            label = window->findChild<QLabel*>(QStringLiteral("标签1"))->text();
            QCOMPARE(button->text(), QStringLiteral("确定"));
            button->click();
        });
        main.RunDispatcher(QStringLiteral("批量发货"));
        QVERIFY(ship.Done());
        QCOMPARE(label, QStringLiteral("发送完成3条，成功2条，失败1条"));
        QCOMPARE(
            sim.RequestsTo(QStringLiteral("/openapi/param2/1/cn.alibaba.open/trade.logisticsOrder")).size(),
            3);
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened[0].toLocalFile(), f.session.run_dir.ShipmentLog());
        // "确定" refreshed the lists: the two shipped orders left the waiting page.
        int ours_waiting = 0;
        for (int row = 0; row < waiting.rowCount(); ++row)
            ours_waiting +=
                waiting.Cell(row, OrderColumn::kOrderNumber).startsWith(QLatin1String("6600")) ? 1 : 0;
        QCOMPARE(ours_waiting, 1);
    }

    // After waybills print, each order's memo on the platform gets carrier and number. Without the platform
    // login every order says so and brings up the login window, and the job prints all the same; after a
    // login every memo is updated, each once.
    void memoLoopAfterPrintingWaybills() {
        QJsonArray platform_orders;
        for (int i = 1; i <= 2; ++i)
            platform_orders.append(QJsonObject{{QStringLiteral("id"), 550000 + i},
                                               {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-111")},
                                               {QStringLiteral("status"), QStringLiteral("waitsellersend")}});
        PlatformSim sim(PlatformSim::Seed(platform_orders));
        Fixture f;
        f.session.endpoints.trade_web = sim.Base();
        f.session.endpoints.work_bench = sim.Base() + QStringLiteral("/");
        WriteIni(f.session.run_dir.GlobalSettingsIni(), QStringLiteral("修改备注"),
                 QStringLiteral("修改备注"), QStringLiteral("1"));
        {
            QString error;
            auto store = OrderStore::Open(f.session.run_dir.UserDatabase(QStringLiteral("seller")), &error);
            for (int i = 1; i <= 2; ++i)
                QVERIFY(AddOrder(*store, QString::number(550000 + i), QStringLiteral("waitsellersend"),
                                 kNow.addSecs(-60 * i),
                                 {{QStringLiteral("卖家备注"), QStringLiteral("老客户")}}));
        }
        MainWindow main(f.session);
        OrderListModel& waiting = main.Lists().List(OrderListId::kWaiting);
        for (int row = 0; row < waiting.rowCount(); ++row)
            waiting.SetChecked(
                row, waiting.Cell(row, OrderColumn::kOrderNumber).startsWith(QLatin1String("5500")));
        auto print = [&main] {
            const OnNextModal<WaybillPrintWindow> drive([](WaybillPrintWindow* window) {
                auto* printers = window->findChild<QComboBox*>(QStringLiteral("打印机组合框"));
                printers->setCurrentIndex(printers->findText(QStringLiteral("OA-PDF")));
                window->findChild<QLineEdit*>(QStringLiteral("快递单号编辑框"))
                    ->setText(QStringLiteral("YT900"));
                QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("打印按钮")),
                                  Qt::LeftButton);
                if (window->isVisible()) window->reject();
            });
            main.RunDispatcher(QStringLiteral("打印快递单"));
            QVERIFY(drive.Done());
        };
        const QString memo_path = QStringLiteral("/order/ajax_order_memo.do");
        // No browser has opened yet, so Qt WebEngine is not loaded and shares no OpenGL context.
        QVERIFY(!QOpenGLContext::globalShareContext());
        print();
        QCOMPARE(f.messages.count(), 2);
        for (const MessageRequest& message : f.messages) QCOMPARE(message.text, kMemoLoginNeededText);
        QCOMPARE(sim.RequestsTo(memo_path).size(), 4);  // each order's request and its one retry
        // The browser library was loaded for the platform login window, and its page loads.
        QWidget* login_window = ShownPlatformLogin();
        QVERIFY(login_window);
        QVERIFY(QOpenGLContext::globalShareContext());
        QWidget* browser = login_window->findChild<QWidget*>(QStringLiteral("超文本浏览框1"));
        QTRY_VERIFY_WITH_TIMEOUT(!browser->property("title").toString().isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(printers_->Jobs().size(), qsizetype(1), 15000);

        // The seller logs in on the platform (the same cookie jar as the login window's), and prints again.
        QNetworkRequest login(QUrl(sim.Base() + QStringLiteral("/login")));
        login.setHeader(QNetworkRequest::ContentTypeHeader,
                        QByteArrayLiteral("application/x-www-form-urlencoded"));
        std::unique_ptr<QNetworkReply> reply(
            f.session.network.post(login, QByteArrayLiteral("loginId=seller1&password=pw1")));
        QTRY_VERIFY(reply->isFinished());
        f.messages.clear();
        f.answers = {0};  // the reprint question: Yes, print them all again
        print();
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages[0].title, QStringLiteral("重复打印提示"));
        const QJsonArray memos = sim.RequestsTo(memo_path);
        QCOMPARE(memos.size(), 6);
        QStringList sent;
        for (int i = 4; i < 6; ++i) {
            const QJsonObject params = memos[i][QStringLiteral("params")].toObject();
            sent.append(params[QStringLiteral("tradeId")].toString() + QLatin1Char(':') +
                        params[QStringLiteral("remark")].toString());
            QCOMPARE(params[QStringLiteral("remarkIcon")].toString(), QStringLiteral("3"));
        }
        sent.sort();
        QCOMPARE(sent[0].section(QLatin1Char(':'), 0, 0), QStringLiteral("550001"));
        QVERIFY2(sent[0].contains(QStringLiteral("老客户     已打印：")), qPrintable(sent[0]));
        QVERIFY(sent.join(QLatin1Char(' ')).contains(QStringLiteral(" YT900")));
        QVERIFY(sent.join(QLatin1Char(' ')).contains(QStringLiteral(" YT901")));
        QTRY_COMPARE_WITH_TIMEOUT(printers_->Jobs().size(), qsizetype(2), 15000);

        // The platform does not answer at all: the seller is told which memos did not go up.
        f.session.endpoints.trade_web = QStringLiteral("http://127.0.0.1:9");
        f.messages.clear();
        f.answers = {0};
        print();
        QCOMPARE(f.messages.count(), 2);
        QVERIFY2(f.messages[1].text.startsWith(QStringLiteral("以下订单的卖家备注没有改上")),
                 qPrintable(f.messages[1].text));
        QVERIFY(f.messages[1].text.contains(QStringLiteral("550001")));
        QTRY_COMPARE_WITH_TIMEOUT(printers_->Jobs().size(), qsizetype(3), 15000);
    }
    // A run that was killed: the main window checks the store and says so once, with the log's place; the
    // next main window of the same run says nothing.
    void aKilledRunIsToldOnceWithTheStoreChecked() {
        Fixture f;
        QFile mark(f.session.run_dir.ConfigDir() + QStringLiteral("运行中"));
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();
        const LastRun last_run(f.session.run_dir);
        f.session.last_run = &last_run;
        {
            MainWindow main(f.session);
            QCOMPARE(f.messages.size(), 1);
            QVERIFY(f.messages.front().text.contains(QStringLiteral("没有订单丢失")));
            QVERIFY(f.messages.front().text.contains(last_run.LogPath()));
        }
        MainWindow again(f.session);
        QCOMPARE(f.messages.size(), 1);
    }

    void statusEntriesMoveRows() {
        Fixture f;
        MainWindow main(f.session);
        QCOMPARE(f.Captions(main).mid(0, 5),
                 (QStringList{QStringLiteral("待发货(3)"), QStringLiteral("退款中(0)"),
                              QStringLiteral("已发货(0)"), QStringLiteral("暂时不发货(0)"),
                              QStringLiteral("交易成功(1)")}));
        QTableView* waiting = List(main, 1);
        QTest::mouseClick(waiting->viewport(), Qt::LeftButton, {},
                          waiting->visualRect(waiting->model()->index(0, 3)).center());
        Highlight(waiting, {0, 2});
        main.StatusMenu()->findChild<QAction*>(QStringLiteral("标注暂时不发货"))->trigger();
        QCOMPARE(f.Captions(main)[0], QStringLiteral("待发货(1)"));
        QCOMPARE(f.Captions(main)[3], QStringLiteral("暂时不发货(2)"));
        QCOMPARE(main.Lists().List(OrderListId::kWaiting).Cell(0, 17), QStringLiteral("w1"));
    }

    void menuStatesFollowThePage() {
        Fixture f;
        MainWindow main(f.session);
        auto enabled = [&main](const QString& entry) {
            return main.StatusMenu()->findChild<QAction*>(entry)->isEnabled();
        };
        for (const auto& [list, states] :
             QList<QPair<OrderListId, QList<bool>>>{{OrderListId::kSucceeded, {false, false, false}},
                                                    {OrderListId::kWaiting, {true, true, false}},
                                                    {OrderListId::kHeldBack, {true, false, true}}}) {
            QMetaObject::invokeMethod(&main, [&main, list = list] { main.SetCurrentOrderList(list); });
            // A right click sets the states; the popup itself is not needed here.
            QTableView* view = main.OrderList(list);
            emit view->customContextMenuRequested(QPoint(-1, -1));
            main.StatusMenu()->hide();
            QCOMPARE((QList<bool>{enabled(QStringLiteral("标注为已发货")),
                                  enabled(QStringLiteral("标注暂时不发货")),
                                  enabled(QStringLiteral("恢复待发货状态"))}),
                     states);
            QCOMPARE(main.CurrentOrderList(), list);
        }
    }

    // A click below the last row of a list still makes it the list the commands act on.
    void aClickBelowTheRowsChoosesTheList() {
        Fixture f;
        MainWindow main(f.session);
        main.show();
        main.findChild<QTabWidget*>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
        QTableView* refunding = List(main, 2);
        QCOMPARE(refunding->model()->rowCount(), 0);
        QTest::mouseClick(refunding->viewport(), Qt::LeftButton, {}, QPoint(20, 40));
        QCOMPARE(main.CurrentOrderList(), OrderListId::kRefunding);
    }

    void spaceTogglesChecks() {
        Fixture f;
        MainWindow main(f.session);
        main.show();
        QTableView* waiting = List(main, 1);
        OrderListModel& model = main.Lists().List(OrderListId::kWaiting);
        model.SetChecked(1, true);
        Highlight(waiting, {0, 1, 2});
        waiting->setFocus();
        QTest::keyClick(waiting, Qt::Key_Space);
        QCOMPARE((QList<bool>{model.IsChecked(0), model.IsChecked(1), model.IsChecked(2)}),
                 (QList<bool>{true, false, true}));
        QTest::keyClick(waiting, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE((QList<bool>{model.IsChecked(0), model.IsChecked(1), model.IsChecked(2)}),
                 (QList<bool>{false, false, false}));
        // Ctrl+D prints waybills: the reprint question for the printed rows, then the waybill window.
        QTest::keyClick(waiting, Qt::Key_O, Qt::ControlModifier);
        QString opened;
        const OnNextModal<QDialog> note([&opened](QDialog* window) {
            opened = window->windowTitle();
            window->reject();
        });
        QTest::keyClick(waiting, Qt::Key_D, Qt::ControlModifier);
        QTRY_COMPARE(opened, QStringLiteral("打印快递单"));
        QCOMPARE(f.messages.size(), qsizetype(1));
        QCOMPARE(f.messages[0].title, QStringLiteral("重复打印提示"));
    }

    void reprintQuestionsThroughTheWindow() {
        Fixture f;
        MainWindow main(f.session);
        OrderListModel& model = main.Lists().List(OrderListId::kWaiting);
        for (int row = 0; row < 3; ++row) model.SetChecked(row, true);
        f.answers = {1};  // No: skip the printed rows
        const OnNextModal<QDialog> close_print([](QDialog* window) { window->reject(); });
        main.RunDispatcher(QStringLiteral("打印快递单"));
        QVERIFY(close_print.Done());  // the waybill window opened on what was collected
        QCOMPARE(main.Selected().order_numbers, QStringList{QStringLiteral("w0")});
        QCOMPARE(f.messages.size(), qsizetype(1));
        QCOMPARE(f.messages.front().title, QStringLiteral("重复打印提示"));
        QCOMPARE(f.messages.front().buttons, MessageButtons::kYesNoCancel);
        // With nothing checked, the command says so.
        f.messages.clear();
        for (int row = 0; row < 3; ++row) model.SetChecked(row, false);
        main.RunDispatcher(QStringLiteral("打印发货单"));
        QCOMPARE(f.messages.front().text, QStringLiteral("未选择要打印的订单"));
    }

    void deletionAsksAndRemoves() {
        Fixture f;
        MainWindow main(f.session);
        main.Lists().List(OrderListId::kWaiting).SetChecked(0, true);
        f.answers = {1};  // No
        main.RunDispatcher(QStringLiteral("删除选中交易"));
        QCOMPARE(f.messages.back().default_button, 1);
        QCOMPARE(f.Captions(main)[0], QStringLiteral("待发货(3)"));
        f.answers = {0};
        main.RunDispatcher(QStringLiteral("删除选中交易"));
        QCOMPARE(f.Captions(main)[0], QStringLiteral("待发货(2)"));
    }

    // The short-name editor: Enter commits only a text and otherwise stays open; leaving it commits.
    void shortNameEditorCommitsOnEnterOnlyWithText() {
        Fixture f;
        MainWindow main(f.session);
        main.show();
        DetailPanel* detail = ShowWaitingOrder(main, 1);
        detail->setCurrentIndex(0);
        QTableView* line_list = detail->LineList();
        const QPoint cell = line_list->visualRect(detail->LineModel()->index(0, 1)).center();
        QTest::mouseClick(line_list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(line_list->viewport(), Qt::LeftButton, {}, cell);
        auto* editor = detail->findChild<QLineEdit*>(QStringLiteral("编辑框1"));
        QVERIFY(editor->isVisible());
        editor->clear();
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(editor->isVisible());
        QTest::keyClicks(editor, QStringLiteral("BW"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        QCOMPARE(detail->LineModel()->item(0, 1)->text(), QStringLiteral("BW"));
    }

    void quantityEditorUpdatesRowAndStore() {
        Fixture f;
        MainWindow main(f.session);
        main.show();
        DetailPanel* detail = ShowWaitingOrder(main, 1);
        QCOMPARE(detail->Text(QStringLiteral("订单号编辑框")), QStringLiteral("w1"));
        QStandardItemModel* lines = detail->LineModel();
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->item(1, 4)->text(), QStringLiteral("1"));
        detail->setCurrentIndex(0);
        QTableView* line_list = detail->LineList();
        const QPoint cell = line_list->visualRect(lines->index(1, 4)).center();
        QTest::mouseClick(line_list->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(line_list->viewport(), Qt::LeftButton, {}, cell);
        auto* editor = detail->findChild<QLineEdit*>(QStringLiteral("编辑框2"));
        QVERIFY(editor->isVisible());
        editor->clear();
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(editor->isVisible());  // Enter on an empty quantity keeps it open
        // Anything but a whole number of 0 or more is refused, and nothing is stored.
        for (const QString& bad : {QStringLiteral("abc-5"), QStringLiteral("-1"), QStringLiteral("1.5")}) {
            f.messages.clear();
            QTest::mouseDClick(line_list->viewport(), Qt::LeftButton, {}, cell);
            editor->setText(bad);
            QTest::keyClick(editor, Qt::Key_Return);
            QVERIFY(!editor->isVisible());
            QCOMPARE(f.messages.size(), qsizetype(1));
            QVERIFY(f.messages[0].text.startsWith(QStringLiteral("数量只能是0或正整数")));
            QCOMPARE(lines->item(1, 4)->text(), QStringLiteral("1"));
        }
        QTest::mouseDClick(line_list->viewport(), Qt::LeftButton, {}, cell);
        editor->clear();
        QTest::keyClicks(editor, QStringLiteral("3"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        const OrderListModel& model = main.Lists().List(OrderListId::kWaiting);
        QCOMPARE(model.Cell(1, 20), QStringLiteral("2 + 3"));
        QCOMPARE(model.Cell(1, 7), QStringLiteral("5"));
        RecordCursor stored =
            main.Store()->Query(QStringLiteral("SELECT 子数量, 数量 FROM 订单详表 WHERE 订单号='w1'"));
        QVERIFY(stored.Next());
        QCOMPARE(stored.Text(QStringLiteral("子数量")), QStringLiteral("2 + 3"));
        QCOMPARE(stored.Integer(QStringLiteral("数量")), qint64(5));
    }

    void detailSaveKeepsHostileTexts() {
        Fixture f;
        MainWindow main(f.session);
        DetailPanel* detail = ShowWaitingOrder(main, 0);
        const QString hostile =
            QStringLiteral("it's '; drop table 订单详表; -- 😀") + QString(10000, QLatin1Char('y'));
        for (const QString& box :
             {QStringLiteral("卖家备注编辑框"), QStringLiteral("买家留言编辑框"),
              QStringLiteral("运单号编辑框"), QStringLiteral("自定义1编辑框"), QStringLiteral("姓名编辑框")})
            detail->SetText(box, hostile);
        QTest::mouseClick(detail->findChild<QPushButton*>(QStringLiteral("修改按钮")), Qt::LeftButton);
        main.ApplyTimeFilter();
        const OrderListModel& model = main.Lists().List(OrderListId::kWaiting);
        QCOMPARE(model.Cell(0, 16), hostile);
        QCOMPARE(model.Cell(0, 15), hostile);
        QCOMPARE(model.Cell(0, 14), hostile);
        QCOMPARE(model.Cell(0, 22), hostile);
        QVERIFY(model.Cell(0, 4).startsWith(hostile + QStringLiteral(", ")));
        QVERIFY(f.messages.isEmpty());
    }

    void keywordThatMatchesNothingEmptiesTheLists() {
        Fixture f;
        MainWindow main(f.session);
        auto* keyword = main.findChild<QLineEdit*>(QStringLiteral("编辑框_查询"));
        keyword->setText(QStringLiteral("abc"));  // three bytes: no query, the lists stay
        QCOMPARE(f.Captions(main)[0], QStringLiteral("待发货(3)"));
        keyword->setText(QStringLiteral("zzzz"));
        for (const QString& caption : f.Captions(main))
            QVERIFY2(caption.endsWith(QStringLiteral("(0)")), qPrintable(caption));
        keyword->setText(QStringLiteral("w2"));
        keyword->setText(QStringLiteral("buyerw2"));
        QCOMPARE(f.Captions(main)[0], QStringLiteral("待发货(1)"));
        // Shortened or emptied, the box shows the time filter's orders again.
        keyword->setText(QStringLiteral("buy"));
        QCOMPARE(f.Captions(main)[0], QStringLiteral("待发货(3)"));
        keyword->setText(QStringLiteral("buyerw2"));
        keyword->clear();
        QCOMPARE(f.Captions(main)[0], QStringLiteral("待发货(3)"));
    }

    // Another station's change shows while the cursor rests in the keyword box: by F5 there, and by the
    // shared store's timer.
    void listsRefreshWhileTheKeywordBoxHasTheFocus() {
        Fixture f;
        MainWindow main(f.session);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* keyword = main.findChild<QLineEdit*>(QStringLiteral("编辑框_查询"));
        keyword->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), keyword);
        auto other = OrderStore::Open(f.session.run_dir.UserDatabase(QStringLiteral("seller")), nullptr);
        const auto state_of_w0 = [&main]() {
            const QAbstractItemModel* model = List(main, 1)->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->index(row, Col(OrderColumn::kOrderNumber)).data().toString() ==
                    QLatin1String("w0"))
                    return model->index(row, Col(OrderColumn::kWaybillPrintState)).data().toString();
            }
            return QString();
        };
        QCOMPARE(state_of_w0(), QStringLiteral("未打印"));
        QVERIFY(other->Execute(
            QStringLiteral("UPDATE 订单详表 SET 快递单打印状态='已打印 站点B' WHERE 订单号='w0'")));
        QTest::keyClick(keyword, Qt::Key_F5);
        QCOMPARE(state_of_w0(), QStringLiteral("已打印 站点B"));
        QVERIFY(other->Execute(
            QStringLiteral("UPDATE 订单详表 SET 快递单打印状态='已打印 站点C' WHERE 订单号='w0'")));
        auto* timer = main.findChild<QTimer*>(QStringLiteral("刷新时钟"));
        timer->setInterval(50);
        timer->start();
        QTRY_COMPARE(state_of_w0(), QStringLiteral("已打印 站点C"));
        QCOMPARE(QApplication::focusWidget(), keyword);
    }

    // The filter box says what the lists show after a forced download; the detail panel follows the page.
    void filterBoxAndDetailFollowTheLists() {
        Fixture f;
        MainWindow main(f.session);
        main.show();
        auto* filter = main.findChild<QComboBox*>(QStringLiteral("时间过滤组合框"));
        filter->setCurrentIndex(5);  // 所有时间
        const OnNextModal<QDialog> close_download([](QDialog* window) { window->reject(); });
        main.OpenOrderDownload(true);
        QCOMPARE(filter->currentText(), QStringLiteral("最近三天内"));
        DetailPanel* detail = ShowWaitingOrder(main, 0);
        QVERIFY(!detail->Text(QStringLiteral("订单号编辑框")).isEmpty());
        auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("高级选择夹1"));
        tabs->setCurrentIndex(4);  // 交易成功: no row chosen there
        QVERIFY(detail->Text(QStringLiteral("订单号编辑框")).isEmpty());
        tabs->setCurrentIndex(0);
        QCOMPARE(detail->Text(QStringLiteral("订单号编辑框")),
                 List(main, 1)->model()->index(0, 17).data().toString());
    }

    // An upload that gets no answer says it failed.
    void memoUploadWithoutAnAnswerSaysSo() {
        Fixture f;
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const int port = closed.serverPort();
        closed.close();
        f.session.endpoints.trade_web = QStringLiteral("http://127.0.0.1:%1").arg(port);
        MainWindow main(f.session);
        DetailPanel* detail = ShowWaitingOrder(main, 0);
        QTest::mouseClick(detail->findChild<QPushButton*>(QStringLiteral("上传按钮")), Qt::LeftButton);
        QCOMPARE(f.messages.size(), qsizetype(2));
        QVERIFY2(f.messages[1].text.startsWith(QStringLiteral("上传卖家备注失败")),
                 qPrintable(f.messages[1].text));
    }

    void memoUploadSendsTheChosenFlag() {
        PlatformSim sim;
        Fixture f;
        f.session.endpoints.trade_web = sim.Base();
        f.session.endpoints.work_bench = sim.Base() + QStringLiteral("/");
        MainWindow main(f.session);
        DetailPanel* detail = ShowWaitingOrder(main, 0);
        detail->findChild<QRadioButton*>(QStringLiteral("单选框2"))->setChecked(true);
        detail->SetText(QStringLiteral("卖家备注编辑框"), QStringLiteral("先发圆通"));
        f.answers = {1};  // Cancel: nothing is sent
        QTest::mouseClick(detail->findChild<QPushButton*>(QStringLiteral("上传按钮")), Qt::LeftButton);
        QVERIFY(sim.RequestsTo(QStringLiteral("/order/ajax_order_memo.do")).isEmpty());
        f.messages.clear();
        QTest::mouseClick(detail->findChild<QPushButton*>(QStringLiteral("上传按钮")), Qt::LeftButton);
        const QJsonArray posts = sim.RequestsTo(QStringLiteral("/order/ajax_order_memo.do"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0][QStringLiteral("params")][QStringLiteral("remarkIcon")].toString(),
                 QStringLiteral("2"));
        QCOMPARE(posts[0][QStringLiteral("params")][QStringLiteral("tradeId")].toString(),
                 QStringLiteral("w0"));
        // Not logged in on the platform: the message, and the login window comes up.
        QCOMPARE(f.messages.last().text, kMemoLoginNeededText);
        QTRY_VERIFY(ShownPlatformLogin());
        // The memo is kept locally whatever the platform said.
        RecordCursor stored =
            main.Store()->Query(QStringLiteral("SELECT 卖家备注 FROM 订单详表 WHERE 订单号='w0'"));
        QVERIFY(stored.Next());
        QCOMPARE(stored.Text(QStringLiteral("卖家备注")), QStringLiteral("先发圆通"));
    }

    void downloadWindowFillsTheLists() {
        QJsonArray orders;
        for (int i = 1; i <= 3; ++i)
            orders.append(
                WaitingOnPlatform(880000 + i, QStringLiteral("dl%1").arg(i), i, i, QStringLiteral("X")));
        PlatformSim sim(PlatformSim::Seed(orders));
        Fixture f;
        f.SignInAt(sim);
        MainWindow main(f.session);
        QCOMPARE(f.Captions(main)[0], QStringLiteral("待发货(3)"));
        const OnNextModal<OrderDownloadWindow> drive([](OrderDownloadWindow* window) {
            // Whatever the checks find, the modal window must close, or the test would wait for ever.
            const auto close = qScopeGuard([window] { window->accept(); });
            auto* button = window->findChild<QPushButton*>(QStringLiteral("按钮1"));
            QCOMPARE(button->text(), QStringLiteral("开始下载"));
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_COMPARE(button->text(), QStringLiteral("确定"));  // the run starts from the event loop
            QCOMPARE(window->findChild<QLabel*>(QStringLiteral("透明标签2"))->text(),
                     QStringLiteral("下载完成"));
            QCOMPARE(window->findChild<QLabel*>(QStringLiteral("透明标签1"))->text(),
                     QStringLiteral("共：3条，已下载：3条"));
            QCOMPARE(window->findChild<QLabel*>(QStringLiteral("透明标签2"))->text(),
                     QStringLiteral("下载完成"));
            QCOMPARE(button->text(), QStringLiteral("确定"));
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(!window->isVisible());  // "确定" closes the window
        });
        main.findChild<QToolBar*>(QStringLiteral("工具条1"))->actions()[0]->trigger();
        QTRY_VERIFY(drive.Done());
        QCOMPARE(f.Captions(main)[0], QStringLiteral("待发货(6)"));
    }

    // The download window on a store that cannot be opened says why at once, and its button starts nothing.
    void downloadWindowTellsAStoreThatCannotOpen() {
        Fixture f;
        QVERIFY(QFile::remove(f.session.run_dir.UserDatabase(QStringLiteral("seller"))));
        QVERIFY(QDir().mkpath(
            f.session.run_dir.UserDatabase(QStringLiteral("seller"))));  // a folder in its place
        OrderDownloadWindow window(f.session, false);
        auto* phase = window.findChild<QLabel*>(QStringLiteral("透明标签2"));
        QVERIFY2(phase->text().startsWith(QStringLiteral("订单数据库打不开：")), qPrintable(phase->text()));
    }

    // 设置's automatic download against the platform, with the interval cut short: new orders come into the
    // lists with a notice of their number; a run waits while a modal window (a print, a shipment, a
    // download) is open; a failing platform gives one message after three failures in a row, the reason in
    // the tray's tip; the setting off stops the timer.
    void automaticDownloadBringsNewOrdersAndKeepsOutOfTheWay() {
        QJsonArray orders;
        for (int i = 1; i <= 2; ++i)
            orders.append(WaitingOnPlatform(890000 + i, QStringLiteral("auto%1").arg(i), i, 70 + i,
                                            QStringLiteral("Y")));
        PlatformSim sim(PlatformSim::Seed(orders));
        Fixture f;
        f.SignInAt(sim);
        QVERIFY(DownloadSettings::SaveAutoMinutes(f.session.run_dir, 7));
        MainWindow main(f.session);
        AutoDownload& automatic = main.AutoDownloader();
        QVERIFY(automatic.Enabled());
        QCOMPARE(automatic.Timer().interval(), 7 * 60 * 1000);
        QCOMPARE(main.Tray().ToolTip(), QStringLiteral("订单助理：待发货 3 单"));
        QSignalSpy runs(&automatic, &AutoDownload::Finished);
        automatic.SetInterval(300);
        QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 1, 15000);
        QCOMPARE(main.Tray().LastNotice(), QStringLiteral("新订单 2 条"));
        QCOMPARE(f.Captions(main)[0], QStringLiteral("待发货(5)"));
        QCOMPARE(main.Tray().ToolTip(), QStringLiteral("订单助理：待发货 5 单"));
        QVERIFY(f.messages.isEmpty());

        // Three orders arrive while a modal window is open: nothing runs until it closes.
        automatic.SetInterval(0);
        QCOMPARE(sim.Control("GET", QStringLiteral("/__sim/arrive?count=3")), QByteArray("{\"arrived\":3}"));
        {
            QDialog print_window(&main);
            print_window.setModal(true);
            print_window.show();
            automatic.SetInterval(300);
            QTest::qWait(1500);
            QCOMPARE(runs.size(), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 2, 15000);
        QCOMPARE(main.Tray().LastNotice(), QStringLiteral("新订单 3 条"));
        QCOMPARE(main.Tray().ToolTip(), QStringLiteral("订单助理：待发货 8 单"));
        // The notice clicked: the window comes up on 待发货.
        auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("高级选择夹1"));
        tabs->setCurrentIndex(4);
        main.showMinimized();
        main.ShowWaiting();
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(!main.isMinimized());

        // The platform fails: the reason in the tip, one message after the third failure, none after the
        // fourth.
        sim.Fault(QStringLiteral("error"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 6, 60000);
        QVERIFY2(main.Tray().ToolTip().contains(QStringLiteral("自动下载失败：")),
                 qPrintable(main.Tray().ToolTip()));
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(f.messages.front().title, QStringLiteral("自动下载订单"));
        QVERIFY(f.messages.front().text.startsWith(QStringLiteral("自动下载订单已经连续失败3次：")));
        QCOMPARE(runs.last().front().value<AutoDownloadRun>().failures_in_a_row, 4);

        // Turned off in 设置: the timer stops.
        QVERIFY(DownloadSettings::SaveAutoMinutes(f.session.run_dir, 0));
        automatic.Apply();
        QVERIFY(!automatic.Timer().isActive());
        const qsizetype after = runs.size();
        QTest::qWait(1000);
        QCOMPARE(runs.size(), after);
    }

    void menuOpensTheDownloadWindows() {
        Fixture f;
        MainWindow main(f.session);
        const QList<QStringList> cases = {
            {QStringLiteral("强制下载待发货订单"), QStringLiteral("订单下载"), QStringLiteral("强制下载")},
            {QStringLiteral("下载所有退货订单"), QStringLiteral("退货订单下载"), QStringLiteral("开始下载")}};
        for (const QStringList& entry : cases) {
            QStringList opened;  // title and button of the window that opened
            const OnNextModal<QDialog> note([&opened](QDialog* window) {
                opened = {window->windowTitle(),
                          window->findChild<QPushButton*>(QStringLiteral("按钮1"))->text()};
                window->reject();
            });
            main.StatusMenu()->findChild<QAction*>(entry[0])->trigger();
            QTRY_VERIFY(!opened.isEmpty());
            QCOMPARE(opened, entry.mid(1));
        }
    }

    void doubleClickOpensTheOrderPage() {
        Fixture f;
        MainWindow main(f.session);
        main.show();
        QTableView* waiting = List(main, 1);
        const QPoint cell = waiting->visualRect(waiting->model()->index(2, 3)).center();
        QTest::mouseClick(waiting->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(waiting->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral(
                               "http://trade.example/order/unify_seller_detail.htm?orderId=w2"))});
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    OrderWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_order_window.moc"
