// The main window's command table: every toolbar button, menu entry, context-menu entry and hotkey. A
// command over the checked rows names its selection rule and the window it opens in its row.
#include <QApplication>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "ewaybill/EwaybillAccount.h"
#include "gui/account/PasswordChangeWindow.h"
#include "gui/account/ServerProfileWindow.h"
#include "gui/app/AboutWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/app/OrderListsController.h"
#include "gui/app/UpdateFlow.h"
#include "gui/packing/PackingStationWindow.h"
#include "gui/printing/DeliveryNotePrintWindow.h"
#include "gui/printing/EwaybillPrintWindow.h"
#include "gui/printing/PickingListWindow.h"
#include "gui/printing/SenderProfileWindow.h"
#include "gui/printing/TemplateWindows.h"
#include "gui/printing/WaybillPrintWindow.h"
#include "gui/refdata/ProductShortNameWindow.h"
#include "gui/refdata/SupplierWindow.h"
#include "gui/settings/SettingsWindow.h"
#include "gui/settings/StoreChoiceWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shipping/BatchLogisticsWindow.h"
#include "gui/shipping/BatchShipWindow.h"
#include "gui/shops/ShopManagerWindow.h"
#include "gui/stats/SalesStatisticsWindow.h"
#include "gui/sync/AutoDownload.h"
#include "orders/OrderEdits.h"
#include "orders/OrderLists.h"
#include "orders/PrintStates.h"
#include "platform/OpenApi.h"
#include "refdata/CarrierListUpdate.h"
#include "session/ShopSession.h"
#include "store/OrderStore.h"
#include "update/DesktopIntegration.h"

namespace oa {
namespace {

// A window over the current list and the dispatcher's selection.
template <typename Window>
std::function<void(const SelectedOrders&)> OnSelection(AppSession& session, MainWindow* main) {
    // The lambda keeps the session by reference and the window by pointer, so both must outlive
    // the returned function. It does nothing while no store is open. The window gets the list the
    // controller currently holds as current, so callers that care about the page on show must set
    // it first, as DispatchLater does for toolbar rows.
    return [&session, main](const SelectedOrders& selected) {
        if (!main->Store()) return;
        // The window lives on this stack frame and runs its own modal loop. It is destroyed as
        // soon as exec() returns, so nothing of it survives the command.
        Window window(session, *main->Store(), main->Lists().List(main->CurrentOrderList()), selected, main);
        window.exec();
    };
}

// The signed-in seller's electronic waybill accounts.
EwaybillAccounts EwaybillsOf(AppSession& session, OrderStore& store) {
    // A new accounts object is built from the session's fields on every call, so no account state
    // is kept between two commands.
    return EwaybillAccounts(store, session.run_dir, session.user.user_name, session.Http(), session.endpoints,
                            *session.clock);
}

// What a recycling says: its outcome, then the orders that kept their numbers and why.
QString RecycledText(const QString& outcome, const QStringList& kept) {
    // With nothing kept, the outcome line stands alone. Otherwise a header line follows it, then
    // each kept entry on its own line, all joined with CRLF. For example, outcome "…3…" and kept
    // {"a", "b"} give outcome, CRLF, header, CRLF, "a", CRLF, "b".
    if (kept.isEmpty()) return outcome;
    return outcome + QStringLiteral("\r\n以下订单的单号没有回收：\r\n") + kept.join(QStringLiteral("\r\n"));
}

// This is for window types whose constructor takes only the session and a parent. Each call of the
// returned function builds a new window, runs it modally and destroys it.
template <typename Window>
std::function<void()> OpenModal(AppSession& session, QWidget* parent) {
    return [&session, parent] {
        Window window(session, parent);
        window.exec();
    };
}

}  // namespace

// Opened once the click or menu that asked for it is over: a modal loop inside it leaves the pointer grabbed
// on X11.
std::function<void()> MainWindow::Later(std::function<void()> run) {
    // An empty function passes through as empty, so a row with no run stays without one. Otherwise
    // the returned function posts the run through a zero-millisecond single-shot timer parented to
    // this window. It therefore starts only after the current click or menu event has gone back to
    // the event loop, and the timer is dropped if the window is destroyed first.
    if (!run) return {};
    return [this, run] { QTimer::singleShot(0, this, [this, run] { RunOrWait(run); }); };
}

// While an automatic download runs, a command waits for the run to end: nothing starts across it.
void MainWindow::RunOrWait(const std::function<void()>& run) {
    // With no automatic download object, or none running, the command runs at once on this stack.
    if (!auto_download_ || !auto_download_->Running()) {
        run();
        return;
    }
    // The command is queued instead. AutoDownloaded replays the queue in the order it was filled.
    // The status bar hint stays for 5000 ms.
    after_download_.append(run);
    statusBar()->showMessage(QStringLiteral("正在自动下载订单，下载完成后继续…"), 5000);
}

// Toolbar commands act on the list of the page on show.
std::function<void()> MainWindow::OnShownPage(std::function<void()> run) {
    // An empty function again stays empty, so wrapping never creates a row's run.
    if (!run) return {};
    return [this, run] {
        // The tab index is cast straight to OrderListId. This works only because BuildOrderLists
        // adds one page per list in OrderListId order.
        SetCurrentOrderList(static_cast<OrderListId>(order_tabs_->currentIndex()));
        run();
    };
}

// Returns the rows in the order written here, grouped by place. Rows with .run are called
// directly. Rows with .open receive a SelectedOrders through the dispatcher, and RunDispatcher
// calls them only when the row also carries a selection rule. The .pages lists restrict where a
// status-menu entry applies and are used by EnableForPage.
QList<CommandRow> MainWindow::Commands() {
    using P = CommandPlace;
    // Builds a run that gives every highlighted row of the current list the given status code.
    auto status = [this](const QString& code) { return [this, code] { MarkHighlighted(code); }; };
    // The waybill argument picks the flag: true for the express waybill, false for the delivery
    // note. Printed is the value to set. The four kStatusFlags rows below use all four
    // combinations.
    auto flag = [this](bool waybill, bool printed) {
        return [this, waybill, printed] { SetHighlightedFlag(waybill, printed); };
    };
    // These are the five pages on which "标注为已发货" is offered. The shipped list and the succeeded
    // list are left out of it.
    const QList<OrderListId> all_but_shipped_and_succeeded = {OrderListId::kWaiting, OrderListId::kRefunding,
                                                              OrderListId::kHeldBack, OrderListId::kClosed,
                                                              OrderListId::kPartlyShipped};
    const QList<OrderListId> held_back_pages = {OrderListId::kWaiting, OrderListId::kShipped};
    const QList<OrderListId> back_to_waiting_pages = {OrderListId::kHeldBack, OrderListId::kClosed,
                                                      OrderListId::kPartlyShipped};
    // Each of these dispatch functions is built once and shared, so a toolbar button and its
    // status-menu twin open the same window the same way.
    const auto print_waybills = OnSelection<WaybillPrintWindow>(session_, this);
    const auto print_notes = OnSelection<DeliveryNotePrintWindow>(session_, this);
    const auto print_ewaybills = OnSelection<EwaybillPrintWindow>(session_, this);
    const auto statistics = [this] {
        if (!store_) return;
        SalesStatisticsWindow window(session_, *store_, this);
        window.exec();
    };
    // The callback lets the ship window make the main window reload its lists through
    // ApplyTimeFilter.
    const auto ship = [this](const SelectedOrders& selected) {
        if (!store_) return;
        BatchShipWindow window(
            session_, *store_, selected, [this] { ApplyTimeFilter(); }, this);
        window.exec();
    };
    return {
        {.name = QStringLiteral("下载订单"),
         .place = P::kToolBar,
         .run = OnShownPage(Later([this] { OpenOrderDownload(false); })),
         .tip = QStringLiteral("下载订单详情中的宝贝名称、单价、收货人联系方式等。")},
        {.name = QStringLiteral("发件人信息"),
         .place = P::kToolBar,
         .run = OnShownPage(Later(OpenModal<SenderProfileWindow>(session_, this))),
         .tip = QStringLiteral("编辑发件人信息。")},
        {.name = QStringLiteral("模板管理"),
         .place = P::kToolBar,
         .run = OnShownPage(Later(OpenModal<TemplateDesignWindow>(session_, this))),
         .tip = QStringLiteral("提供简单的快递单管理功能。")},
        {.name = QStringLiteral("打快递单"),
         .place = P::kToolBar,
         .open = print_waybills,
         .tip = QStringLiteral("打印快递单功能。")},
        {.name = QStringLiteral("打发货单"),
         .place = P::kToolBar,
         .open = print_notes,
         .tip = QStringLiteral("打印发货单功能。")},
        {.name = QStringLiteral("批量发货"),
         .place = P::kToolBar,
         .open = ship,
         .tip = QStringLiteral("批量发货功能。")},
        {.name = QStringLiteral("批量好评"),
         .place = P::kToolBar,
         .tip = QStringLiteral("批量好评功能。"),
         .visible = false},
        {.name = QStringLiteral("销售统计"),
         .place = P::kToolBar,
         .run = Later(statistics),
         .tip = QStringLiteral("按日期查看订单、金额、热销商品、档口和省份的统计图。")},
        {.name = QStringLiteral("我的助理"),
         .place = P::kToolBar,
         .run = [this] { menu_->popup(QPoint(x() + 400, y() + 80)); },
         .tip = QStringLiteral("提供常用设置、网站快速登录入口。")},
        {.name = QStringLiteral("切换用户"),
         .place = P::kToolBar,
         .run =
             [this] {
                 // The signal goes out before close(), so receivers handle it while this window
                 // still exists.
                 emit switchUserRequested();
                 close();
             },
         .tip = QStringLiteral("换其他用户名登陆")},
        {.name = QStringLiteral("退出"),
         .place = P::kToolBar,
         .run = [this] { close(); },
         .tip = QStringLiteral("退出订单管理。")},

        {.name = QStringLiteral("导出货单"),
         .place = P::kAssistantMenu,
         .open = OnSelection<PickingListWindow>(session_, this)},
        {.name = QStringLiteral("简称管理"),
         .place = P::kAssistantMenu,
         .run =
             [this] {
                 // Each reference-data window opens only with a store, because it is constructed
                 // on it.
                 if (!store_) return;
                 ProductShortNameWindow window(session_, *store_, this);
                 window.exec();
             }},
        {.name = QStringLiteral("档口管理"),
         .place = P::kAssistantMenu,
         .run =
             [this] {
                 if (!store_) return;
                 SupplierWindow window(session_, *store_, this);
                 window.exec();
             }},
        {.name = QStringLiteral("店铺管理"),
         .place = P::kAssistantMenu,
         .run =
             [this] {
                 if (!store_) return;
                 ShopManagerWindow window(session_, *store_, this);
                 window.exec();
                 // After the shop manager closes, the controller reloads its shops. The lists are
                 // then refilled with asked=true, so the refill is not skipped because of where
                 // the focus sits.
                 list_control_->LoadShops();
                 RefillLists(true);
             },
         .tip = QStringLiteral("添加、授权、暂停或删除店铺；所有店铺的订单在一个列表里。")},
        {.name = QStringLiteral("导入模板"),
         .place = P::kAssistantMenu,
         .run = OpenModal<TemplateImportWindow>(session_, this)},
        {.name = QStringLiteral("扫描验货发货"),
         .place = P::kAssistantMenu,
         .run = [this] { OpenPackingStation(); },
         .tip = QStringLiteral("扫描快递单验货，验完的包裹在后台发货。")},
        {.name = QStringLiteral("销售统计"), .place = P::kAssistantMenu, .run = Later(statistics)},
        {.name = QStringLiteral("修改密码"),
         .place = P::kAssistantMenu,
         .run = OpenModal<PasswordChangeWindow>(session_, this)},
        {.name = QStringLiteral("软件设置"),
         .place = P::kAssistantMenu,
         .run =
             [this] {
                 // With no store, the settings window gets an empty shop list instead of the
                 // session's shops.
                 SettingsWindow window(session_, Store() ? session_.Shop().Shops(*Store()) : QList<Shop>{},
                                       this);
                 window.exec();
                 auto_download_->Apply();  // the automatic download as now set
             }},
        {.name = QStringLiteral("订单库设置"),
         .place = P::kAssistantMenu,
         .run =
             [this] {
                 StoreChoiceWindow window(session_, this);
                 // The store is closed and opened again only when the dialog was accepted;
                 // cancelling keeps the current one.
                 if (window.exec() == QDialog::Accepted) ReopenStore();
             }},
        // What other stations sharing the store changed, shown now; the lists also refill by themselves.
        {.name = QStringLiteral("刷新订单列表"),
         .place = P::kAssistantMenu,
         .run = [this] { RefillLists(true); },
         .key = Qt::Key_F5},
        // Hidden, and nothing shows it; it works when triggered all the same.
        {.name = QStringLiteral("服务器设置"),
         .place = P::kAssistantMenu,
         .run = OpenModal<ServerProfileWindow>(session_, this),
         .visible = false},
        // The report engine is part of the program, so there is never anything to register.
        {.name = QStringLiteral("注册打印组件"),
         .place = P::kAssistantMenu,
         .run =
             [this] {
                 // Nothing is registered here; the command only shows the message.
                 session_.message_boxes.OwnerMessageBox(QStringLiteral("报表组件已经注册，无需再次注册。"),
                                                        MessageButtons::kOk, QStringLiteral("提示"));
             }},
        {.name = QStringLiteral("更新快递列表"),
         .place = P::kAssistantMenu,
         .run = [this] { UpdateCarriers(); }},
        {.name = QStringLiteral("在线升级"),
         .place = P::kAssistantMenu,
         .run = [this] { CheckForUpdate(session_, true); }},
        {.name = QStringLiteral("创建桌面快捷方式"),
         .place = P::kAssistantMenu,
         .run = [this] { CreateShortcut(); }},
        {.name = QStringLiteral("联系售后旺旺"),
         .place = P::kAssistantMenu,
         .run = [this] { OpenUrl(SupportChatLink(session_.endpoints.support_account)); }},
        {.name = QStringLiteral("浏览官方网站"),
         .place = P::kAssistantMenu,
         .run = [this] { OpenUrl(QUrl(session_.endpoints.web_site)); }},
        {.name = QStringLiteral("关于Ordivo助理"),
         .place = P::kAssistantMenu,
         .run = OpenModal<AboutWindow>(session_, this)},

        {.name = QStringLiteral("全选"),
         .place = P::kStatusMenu,
         .run = [this] { list_control_->SelectAll(); },
         .key = Qt::ControlModifier | Qt::Key_A},
        {.name = QStringLiteral("勾选"),
         .place = P::kStatusMenu,
         .run = [this] { list_control_->CheckHighlighted(true); },
         .key = Qt::ControlModifier | Qt::Key_O},
        {.name = QStringLiteral("取消勾选"),
         .place = P::kStatusMenu,
         .run = [this] { list_control_->CheckHighlighted(false); },
         .key = Qt::ControlModifier | Qt::Key_U},
        {.name = QStringLiteral("标注为已发货"),
         .place = P::kStatusMenu,
         .run = status(kStatusShipped),
         .pages = all_but_shipped_and_succeeded,
         .separator_before = true},
        {.name = QStringLiteral("标注为部分已发货"),
         .place = P::kStatusMenu,
         .run = status(kStatusPartlyShipped)},
        {.name = QStringLiteral("标注暂时不发货"),
         .place = P::kStatusMenu,
         .run = status(kStatusHeldBack),
         .pages = held_back_pages},
        {.name = QStringLiteral("恢复待发货状态"),
         .place = P::kStatusMenu,
         .run = status(kStatusWaiting),
         .pages = back_to_waiting_pages},
        {.name = QStringLiteral("强制下载待发货订单"),
         .place = P::kStatusMenu,
         .run = Later([this] { OpenOrderDownload(true); }),
         .separator_before = true},
        {.name = QStringLiteral("下载所有退货订单"), .place = P::kStatusMenu, .run = Later([this] {
                                                                                  // This runs through Later like the forced download,
                                                                                  // so the refund window's modal loop starts outside
                                                                                  // the menu click.
                                                                                  OpenRefundDownload();
                                                                              })},
        {.name = QStringLiteral("快递单已打印"),
         .place = P::kStatusFlags,
         .run = flag(true, true),
         .separator_before = true},
        {.name = QStringLiteral("快递单未打印"), .place = P::kStatusFlags, .run = flag(true, false)},
        {.name = QStringLiteral("发货单已打印"), .place = P::kStatusFlags, .run = flag(false, true)},
        {.name = QStringLiteral("发货单未打印"), .place = P::kStatusFlags, .run = flag(false, false)},
        {.name = QStringLiteral("打印快递单"),
         .place = P::kStatusMenu,
         .open = print_waybills,
         .key = Qt::ControlModifier | Qt::Key_D},
        {.name = QStringLiteral("打印电子面单"), .place = P::kStatusMenu, .open = print_ewaybills},
        {.name = QStringLiteral("回收单号"),
         .place = P::kStatusMenu,
         .open = [this](const SelectedOrders& selected) { RecycleEwaybills(selected); }},
        {.name = QStringLiteral("打印发货单"), .place = P::kStatusMenu, .open = print_notes},
        {.name = QStringLiteral("批量发货"), .place = P::kStatusMenu, .open = ship},
        {.name = QStringLiteral("物流公司和订单号"),
         .place = P::kStatusBatch,
         .open = OnSelection<BatchLogisticsWindow>(session_, this)},
        {.name = QStringLiteral("批量修改备注"),
         .place = P::kStatusBatch,
         .run = [this] { selected_.Clear(); }},
        {.name = QStringLiteral("删除选中交易"),
         .place = P::kStatusMenu,
         .open = [this](const SelectedOrders& selected) { DeleteSelected(selected); }},
    };
}

// A row over the checked rows, from its entry: later (its window's modal loop must not run inside the click),
// and from the toolbar on the list of the page on show.
void MainWindow::DispatchLater(const CommandRow& row) {
    // Only the row's name and whether it sits on the toolbar are copied, not the row itself. When
    // the timer fires, RunDispatcher looks the row up again by name.
    QTimer::singleShot(0, this, [this, name = row.name, toolbar = row.place == CommandPlace::kToolBar] {
        RunOrWait([this, name, toolbar] {
            // Menu rows act on the list ShowStatusMenu or a click already made current. Only
            // toolbar rows take the page on show.
            if (toolbar) SetCurrentOrderList(static_cast<OrderListId>(order_tabs_->currentIndex()));
            RunDispatcher(name);
        });
    });
}

void MainWindow::RunDispatcher(const QString& entry) {
    // The previous selection is cleared first, so an early return below leaves nothing selected.
    selected_.Clear();
    const CommandRow* row = commands_.Find(entry);
    // A row found without a selection rule or an open function does nothing, silently.
    if (!row || !row->selection || !row->open) return;
    const SelectionRule& rule = *row->selection;
    // The reprint question is asked on the print states the store holds now: another station sharing it may
    // have printed some of these orders since the list was filled.
    if (store_ && rule.reprint_state) RefreshPrintStates(*store_, list_control_->CurrentModel());
    // CollectOrders gets a question function that returns the index of the button picked in a
    // yes/no/cancel box. How each index affects the collection is decided inside CollectOrders.
    selected_ = CollectOrders(rule, list_control_->CurrentModel(), [this](const QString& text) {
        return session_.message_boxes.IconMessageBox(text, QStringLiteral("重复打印提示"),
                                                     MessageButtons::kYesNoCancel, MessageIcon::kQuestion);
    });
    // When nothing was collected, the rule's own nothing_selected text is shown and no window
    // opens.
    if (selected_.IsEmpty()) {
        session_.message_boxes.OwnerMessageBox(rule.nothing_selected, MessageButtons::kOkCancel,
                                               QStringLiteral("提示"));
        return;
    }
    // The member selected_ is passed by reference and stays filled until the next dispatch clears
    // it.
    row->open(selected_);
}

void MainWindow::DeleteSelected(const SelectedOrders& selected) {
    if (!store_) return;
    // Only an answer of 0 goes on to delete; any other answer returns with the store untouched.
    const int answer = session_.message_boxes.IconMessageBox(
        QStringLiteral("确定要删除这条信息？"), QStringLiteral("删除信息"), MessageButtons::kYesNo,
        MessageIcon::kQuestion, 1);
    if (answer != 0) return;
    // The orders are deleted by order number, and the lists are then reloaded through the time
    // filter.
    DeleteOrders(*store_, selected.order_numbers);
    ApplyTimeFilter();
}

// "回收单号": the electronic waybill numbers of the checked orders go back to the carrier (the balance
// rises); shipped orders keep theirs.
void MainWindow::OpenPackingStation() {
    // The bench needs a store; without one, the command does nothing.
    if (!store_) return;
    // One bench window per main window; closed, it only hides, and the shipper keeps sending its queue.
    if (!packing_window_)
        packing_window_ = new PackingStationWindow(session_, *store_, *packing_shipper_, this);
    // The today list is filled on every opening, including when an existing hidden window is
    // reused.
    packing_window_->FillToday();
    packing_window_->show();
    // These calls bring the window forward when it already exists behind others.
    packing_window_->raise();
    packing_window_->activateWindow();
}

void MainWindow::RecycleEwaybills(const SelectedOrders& selected) {
    if (!store_) return;
    QList<qint64> ids;
    // Selected row indices are mapped to store ids through the current model. The rows must
    // therefore index the same model that CollectOrders read, and the dispatcher runs the two back
    // to back.
    for (int row : selected.rows) ids.append(list_control_->CurrentModel().RowId(row));
    int recycled = 0;
    const QStringList kept =
        EwaybillsOf(session_, *store_).Recycle(ids, &recycled, [this](const QStringList& printed) {
            return session_.message_boxes.IconMessageBox(
                       QStringLiteral("这些面单已经打印，可能已经贴在包裹上：\r\n") +
                           printed.join(QStringLiteral("\r\n")) +
                           QStringLiteral("\r\n\r\n按是键照样回收单号，否键保留这些单号。"),
                       QStringLiteral("回收单号"), MessageButtons::kYesNo, MessageIcon::kQuestion, 1) == 0;
        });
    // The summary is shown even when no number was recycled.
    session_.message_boxes.OwnerMessageBox(
        RecycledText(QStringLiteral("回收了 %1 个电子面单号。").arg(recycled), kept), MessageButtons::kOk,
        QStringLiteral("回收单号"));
    // The lists are reloaded so the rows show the numbers after recycling.
    ApplyTimeFilter();
}

// Never wasted, never printed; said only when there was something to recycle.
void MainWindow::ReportRefundRecycling(int recycled, const QStringList& kept) {
    // Nothing is shown when no number was recycled and none was kept.
    if (recycled > 0 || !kept.isEmpty())
        session_.message_boxes.Notify(
            RecycledText(QStringLiteral("退款订单的 %1 个电子面单号已回收。").arg(recycled), kept),
            QStringLiteral("回收单号"));
}

// "更新快递列表": the platform's carriers into the carrier file; the open windows keep their lists until they
// are opened again.
void MainWindow::UpdateCarriers() {
    const CarrierUpdate update = session_.Shop().UpdateCarriers();
    // On failure, the warning box carries the error text. On success, the update's own text is
    // shown.
    if (!update.ok) {
        session_.message_boxes.IconMessageBox(QStringLiteral("快递公司信息没有更新：") + update.error,
                                              QStringLiteral("提示"), MessageButtons::kOk,
                                              MessageIcon::kWarning);
        return;
    }
    session_.message_boxes.OwnerMessageBox(update.Text(), MessageButtons::kOk, QStringLiteral("提示"));
}

void MainWindow::OpenUrl(const QUrl& url) {
    // This does nothing when the session has no URL handler.
    if (session_.open_url) session_.open_url(url);
}

// "创建桌面快捷方式": a launcher on the desktop, replacing an older one; a launcher that cannot be written is
// said, not passed over.
void MainWindow::CreateShortcut() {
    // With no program_dir set, the running executable is the launcher's target. Otherwise the
    // target is "orderassistant" inside program_dir.
    const QString program = session_.program_dir.isEmpty()
                                ? QApplication::applicationFilePath()
                                : session_.program_dir + QStringLiteral("/orderassistant");
    QString why;
    // The desktop folder comes from the session unless that is empty, in which case
    // DesktopFolder() is used. When creation fails, the reason returned in why goes into the
    // message.
    if (!CreateDesktopShortcut(session_.desktop_folder.isEmpty() ? DesktopFolder() : session_.desktop_folder,
                               program, session_.run_dir.IconFile(), &why))
        session_.message_boxes.OwnerMessageBox(QStringLiteral("桌面快捷方式没有建成：") + why,
                                               MessageButtons::kOk, QStringLiteral("提示"));
}

}  // namespace oa
