// The main window's command table: every toolbar button, menu entry, context-menu entry and hotkey, and the
// windows the dispatcher's commands open. A new window enters by its opener in Openers(); the entries that
// dispatch its command become available with it.
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

#include "gui/account/AboutWindow.h"
#include "gui/account/PasswordChangeWindow.h"
#include "gui/account/ServerProfileWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/app/OrderListsController.h"
#include "gui/app/UpdateFlow.h"
#include "gui/printing/DeliveryNotePrintWindow.h"
#include "gui/printing/PickingListWindow.h"
#include "gui/printing/SenderProfileWindow.h"
#include "gui/printing/TemplateWindows.h"
#include "gui/printing/WaybillPrintWindow.h"
#include "gui/refdata/ProductShortNameWindow.h"
#include "gui/refdata/SettingsWindow.h"
#include "gui/refdata/StoreChoiceWindow.h"
#include "gui/refdata/SupplierWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shipping/BatchLogisticsWindow.h"
#include "gui/shipping/BatchShipWindow.h"
#include "orders/OrderEdits.h"
#include "orders/OrderLists.h"
#include "orders/PrintClaim.h"
#include "platform/OpenApi.h"
#include "refdata/CarrierListUpdate.h"
#include "store/OrderStore.h"
#include "update/DesktopIntegration.h"

namespace oa {
namespace {

// A window over the current list and the dispatcher's selection.
template <typename Window>
std::function<void(const SelectedOrders&)> OnSelection(AppSession& session, MainWindow* main) {
    return [&session, main](const SelectedOrders& selected) {
        if (!main->Store()) return;
        Window window(session, *main->Store(), main->Lists().List(main->CurrentOrderList()), selected, main);
        window.exec();
    };
}

template <typename Window>
std::function<void()> OpenModal(AppSession& session, QWidget* parent) {
    return [&session, parent] {
        Window window(session, parent);
        window.exec();
    };
}

}  // namespace

std::map<Command, MainWindow::Opener> MainWindow::Openers() {
    return {
        {Command::kPrintWaybills, OnSelection<WaybillPrintWindow>(session_, this)},
        {Command::kPrintDeliveryNotes, OnSelection<DeliveryNotePrintWindow>(session_, this)},
        {Command::kExportPicking, OnSelection<PickingListWindow>(session_, this)},
        {Command::kEditLogistics, OnSelection<BatchLogisticsWindow>(session_, this)},
        {Command::kShip,
         [this](const SelectedOrders& selected) {
             if (!store_) return;
             BatchShipWindow window(
                 session_, *store_, selected, [this] { ApplyTimeFilter(); }, this);
             window.exec();
         }},
        {Command::kDelete, [this](const SelectedOrders& selected) { DeleteSelected(selected); }},
    };
}

std::function<void()> MainWindow::Dispatching(Command command) {
    if (!openers_.contains(command)) return {};
    return [this, command] { RunDispatcher(command); };
}

// Opened once the click or menu that asked for it is over: a modal loop inside it leaves the pointer grabbed
// on X11.
std::function<void()> MainWindow::Later(std::function<void()> run) {
    if (!run) return {};
    return [this, run] { QTimer::singleShot(0, this, run); };
}

// Toolbar commands act on the list of the page on show.
std::function<void()> MainWindow::OnShownPage(std::function<void()> run) {
    if (!run) return {};
    return [this, run] {
        SetCurrentOrderList(static_cast<OrderListId>(order_tabs_->currentIndex()));
        run();
    };
}

QList<CommandRow> MainWindow::Commands() {
    using P = CommandPlace;
    auto status = [this](const QString& code) { return [this, code] { MarkHighlighted(code); }; };
    auto flag = [this](bool waybill, bool printed) {
        return [this, waybill, printed] { SetHighlightedFlag(waybill, printed); };
    };
    const QList<OrderListId> all_but_shipped_and_succeeded = {OrderListId::kWaiting, OrderListId::kRefunding,
                                                              OrderListId::kHeldBack, OrderListId::kClosed,
                                                              OrderListId::kPartlyShipped};
    const QList<OrderListId> held_back_pages = {OrderListId::kWaiting, OrderListId::kShipped};
    const QList<OrderListId> back_to_waiting_pages = {OrderListId::kHeldBack, OrderListId::kClosed,
                                                      OrderListId::kPartlyShipped};
    return {
        {QStringLiteral("下载订单"), P::kToolBar, OnShownPage(Later([this] { OpenOrderDownload(false); })),
         QStringLiteral("下载订单详情中的宝贝名称、单价、收货人联系方式等。")},
        {QStringLiteral("发件人信息"), P::kToolBar,
         OnShownPage(Later(OpenModal<SenderProfileWindow>(session_, this))),
         QStringLiteral("编辑发件人信息。")},
        {QStringLiteral("模板管理"), P::kToolBar,
         OnShownPage(Later(OpenModal<TemplateDesignWindow>(session_, this))),
         QStringLiteral("提供简单的快递单管理功能。")},
        {QStringLiteral("打快递单"), P::kToolBar, OnShownPage(Later(Dispatching(Command::kPrintWaybills))),
         QStringLiteral("打印快递单功能。")},
        {QStringLiteral("打发货单"), P::kToolBar,
         OnShownPage(Later(Dispatching(Command::kPrintDeliveryNotes))), QStringLiteral("打印发货单功能。")},
        {QStringLiteral("批量发货"), P::kToolBar, OnShownPage(Later(Dispatching(Command::kShip))),
         QStringLiteral("批量发货功能。")},
        {QStringLiteral("批量好评"), P::kToolBar, {}, QStringLiteral("批量好评功能。"), {}, {}, false},
        {QStringLiteral("我的助理"), P::kToolBar, [this] { menu_->popup(QPoint(x() + 400, y() + 80)); },
         QStringLiteral("提供常用设置、网站快速登录入口。")},
        {QStringLiteral("切换用户"), P::kToolBar,
         [this] {
             emit switchUserRequested();
             close();
         },
         QStringLiteral("换其他用户名登陆")},
        {QStringLiteral("退出"), P::kToolBar, [this] { close(); }, QStringLiteral("退出订单管理。")},

        {QStringLiteral("导出货单"), P::kAssistantMenu, Dispatching(Command::kExportPicking)},
        {QStringLiteral("简称管理"), P::kAssistantMenu,
         [this] {
             if (!store_) return;
             ProductShortNameWindow window(session_, *store_, this);
             window.exec();
         }},
        {QStringLiteral("档口管理"), P::kAssistantMenu,
         [this] {
             if (!store_) return;
             SupplierWindow window(session_, *store_, this);
             window.exec();
         }},
        {QStringLiteral("导入模板"), P::kAssistantMenu, OpenModal<TemplateImportWindow>(session_, this)},
        {QStringLiteral("修改密码"), P::kAssistantMenu, OpenModal<PasswordChangeWindow>(session_, this)},
        {QStringLiteral("软件设置"), P::kAssistantMenu, OpenModal<SettingsWindow>(session_, this)},
        {QStringLiteral("订单库设置"), P::kAssistantMenu,
         [this] {
             StoreChoiceWindow window(session_, this);
             if (window.exec() == QDialog::Accepted) ReopenStore();
         }},
        // What other stations sharing the store changed, shown now; the lists also refill by themselves.
        {QStringLiteral("刷新订单列表"),
         P::kAssistantMenu,
         [this] { RefillLists(true); },
         {},
         {},
         Qt::Key_F5},
        // Hidden, and nothing shows it; it works when triggered all the same.
        {QStringLiteral("服务器设置"),
         P::kAssistantMenu,
         OpenModal<ServerProfileWindow>(session_, this),
         {},
         {},
         {},
         false},
        // The report engine is part of the program, so there is never anything to register.
        {QStringLiteral("注册打印组件"), P::kAssistantMenu,
         [this] {
             session_.message_boxes.OwnerMessageBox(QStringLiteral("报表组件已经注册，无需再次注册。"),
                                                    MessageButtons::kOk, QStringLiteral("提示"));
         }},
        {QStringLiteral("更新快递列表"), P::kAssistantMenu, [this] { UpdateCarriers(); }},
        {QStringLiteral("在线升级"), P::kAssistantMenu, [this] { CheckForUpdate(session_, true); }},
        {QStringLiteral("创建桌面快捷方式"), P::kAssistantMenu, [this] { CreateShortcut(); }},
        {QStringLiteral("联系售后旺旺"), P::kAssistantMenu,
         [this] { OpenUrl(SupportChatLink(session_.endpoints.support_account)); }},
        {QStringLiteral("浏览官方网站"), P::kAssistantMenu,
         [this] { OpenUrl(QUrl(session_.endpoints.web_site)); }},
        {QStringLiteral("关于Ordivo助理"), P::kAssistantMenu, OpenModal<AboutWindow>(session_, this)},

        {QStringLiteral("全选"),
         P::kStatusMenu,
         [this] { list_control_->SelectAll(); },
         {},
         {},
         Qt::ControlModifier | Qt::Key_A},
        {QStringLiteral("勾选"),
         P::kStatusMenu,
         [this] { list_control_->CheckHighlighted(true); },
         {},
         {},
         Qt::ControlModifier | Qt::Key_O},
        {QStringLiteral("取消勾选"),
         P::kStatusMenu,
         [this] { list_control_->CheckHighlighted(false); },
         {},
         {},
         Qt::ControlModifier | Qt::Key_U},
        {QStringLiteral("标注为已发货"),
         P::kStatusMenu,
         status(kStatusShipped),
         {},
         all_but_shipped_and_succeeded,
         {},
         true,
         true},
        {QStringLiteral("标注为部分已发货"), P::kStatusMenu, status(kStatusPartlyShipped)},
        {QStringLiteral("标注暂时不发货"), P::kStatusMenu, status(kStatusHeldBack), {}, held_back_pages},
        {QStringLiteral("恢复待发货状态"), P::kStatusMenu, status(kStatusWaiting), {}, back_to_waiting_pages},
        {QStringLiteral("强制下载待发货订单"),
         P::kStatusMenu,
         Later([this] { OpenOrderDownload(true); }),
         {},
         {},
         {},
         true,
         true},
        {QStringLiteral("下载所有退货订单"), P::kStatusMenu, Later([this] { OpenRefundDownload(); })},
        {QStringLiteral("快递单已打印"), P::kStatusFlags, flag(true, true), {}, {}, {}, true, true},
        {QStringLiteral("快递单未打印"), P::kStatusFlags, flag(true, false)},
        {QStringLiteral("发货单已打印"), P::kStatusFlags, flag(false, true)},
        {QStringLiteral("发货单未打印"), P::kStatusFlags, flag(false, false)},
        {QStringLiteral("打印快递单"),
         P::kStatusMenu,
         Later(Dispatching(Command::kPrintWaybills)),
         {},
         {},
         Qt::ControlModifier | Qt::Key_D},
        {QStringLiteral("打印发货单"), P::kStatusMenu, Later(Dispatching(Command::kPrintDeliveryNotes))},
        {QStringLiteral("批量发货"), P::kStatusMenu, Later(Dispatching(Command::kShip))},
        {QStringLiteral("物流公司和订单号"), P::kStatusBatch, Later(Dispatching(Command::kEditLogistics))},
        {QStringLiteral("批量修改备注"), P::kStatusBatch, [this] { RunDispatcher(Command::kBatchMemo); }},
        {QStringLiteral("删除选中交易"), P::kStatusMenu, Dispatching(Command::kDelete)},
    };
}

void MainWindow::RunDispatcher(Command command) {
    selected_.Clear();
    if (command == Command::kShortNames || command == Command::kSuppliers || command == Command::kBatchMemo)
        return;
    // The reprint question is asked on the print states the store holds now: another station sharing it may
    // have printed some of these orders since the list was filled.
    if (store_ && (command == Command::kPrintWaybills || command == Command::kPrintDeliveryNotes))
        RefreshPrintStates(*store_, list_control_->CurrentModel());
    selected_ = CollectOrders(command, list_control_->CurrentModel(), [this](const QString& text) {
        return session_.message_boxes.IconMessageBox(text, QStringLiteral("重复打印提示"),
                                                     MessageButtons::kYesNoCancel, MessageIcon::kQuestion);
    });
    if (selected_.IsEmpty()) {
        session_.message_boxes.OwnerMessageBox(NothingSelectedMessage(command), MessageButtons::kOkCancel,
                                               QStringLiteral("提示"));
        return;
    }
    if (const auto opener = openers_.find(command); opener != openers_.end()) opener->second(selected_);
}

void MainWindow::DeleteSelected(const SelectedOrders& selected) {
    if (!store_) return;
    const int answer = session_.message_boxes.IconMessageBox(
        QStringLiteral("确定要删除这条信息？"), QStringLiteral("删除信息"), MessageButtons::kYesNo,
        MessageIcon::kQuestion, 1);
    if (answer != 0) return;
    DeleteOrders(*store_, selected.order_numbers);
    ApplyTimeFilter();
}

// "更新快递列表": the platform's carriers into the carrier file; the open windows keep their lists until they
// are opened again.
void MainWindow::UpdateCarriers() {
    OpenApiClient api(session_.Http(), session_.endpoints);
    const CarrierUpdate update = UpdateCarrierList(api, session_.user, session_.run_dir);
    if (!update.ok) {
        session_.message_boxes.IconMessageBox(QStringLiteral("快递公司信息没有更新：") + update.error,
                                              QStringLiteral("提示"), MessageButtons::kOk,
                                              MessageIcon::kWarning);
        return;
    }
    session_.message_boxes.OwnerMessageBox(QStringLiteral("快递公司信息更新完毕"), MessageButtons::kOk,
                                           QStringLiteral("提示"));
}

void MainWindow::OpenUrl(const QUrl& url) {
    if (session_.open_url) session_.open_url(url);
}

// "创建桌面快捷方式": a launcher on the desktop, replacing an older one; a launcher that cannot be written is
// said, not passed over.
void MainWindow::CreateShortcut() {
    const QString program = session_.program_dir.isEmpty()
                                ? QApplication::applicationFilePath()
                                : session_.program_dir + QStringLiteral("/orderassistant");
    QString why;
    if (!CreateDesktopShortcut(session_.desktop_folder.isEmpty() ? DesktopFolder() : session_.desktop_folder,
                               program, session_.run_dir.IconFile(), &why))
        session_.message_boxes.OwnerMessageBox(QStringLiteral("桌面快捷方式没有建成：") + why,
                                               MessageButtons::kOk, QStringLiteral("提示"));
}

}  // namespace oa
