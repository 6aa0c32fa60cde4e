// The main window's order lists and command layer: filling and filtering the lists, their events,
// shortcuts and context menu, the dispatcher, and the detail panel's edits.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "config/IniFile.h"
#include "gui/app/AppSession.h"
#include "gui/app/DetailPanel.h"
#include "gui/app/MainWindow.h"
#include "gui/sync/DownloadWindows.h"
#include "orders/OrderEdits.h"
#include "orders/OrderLists.h"
#include "platform/HttpClient.h"
#include "platform/OpenApi.h"
#include "platform/TokenService.h"
#include "printing/SellerMemo.h"
#include "store/OrderStore.h"
#include "sync/OrderDetail.h"

namespace oa {
namespace {

// The sort kind of each order-list column: date-times, integers, decimals, text.
int SortKind(int column) {
    // The kind is handed to OrderListModel::SortByColumn: paid and shipped times get 2, quantity
    // and line count 3, total and freight 4, and every other column falls to 1.
    switch (static_cast<OrderColumn>(column)) {
        case OrderColumn::kPaidTime:
        case OrderColumn::kShippedTime:
            return 2;
        case OrderColumn::kQuantity:
        case OrderColumn::kLineCount:
            return 3;
        case OrderColumn::kTotal:
        case OrderColumn::kFreight:
            return 4;
        default:
            return 1;
    }
}

// One status entry of the context menu: text is both the menu caption and the action's object
// name, and status is the value MarkHighlighted writes to the store.
struct StatusEntry {
    QString text;
    QString status;
};

// Built once, on the first call, as a function-local static, so the returned reference stays valid
// for the life of the program.
const QList<StatusEntry>& StatusEntries() {
    static const QList<StatusEntry> entries = {
        {QStringLiteral("标注为已发货"), QStringLiteral("waitbuyerreceive")},
        {QStringLiteral("标注为部分已发货"), QStringLiteral("部分已发货")},
        {QStringLiteral("标注暂时不发货"), QStringLiteral("暂不发货")},
        {QStringLiteral("恢复待发货状态"), QStringLiteral("waitsellersend")}};
    return entries;
}

}  // namespace

// The list the commands act on is chosen by current_list_, which changes only through
// SetCurrentOrderList: on a press in a list, or when its context menu opens.
OrderListModel& MainWindow::CurrentModel() const {
    return lists_->List(current_list_);
}

void MainWindow::SetCurrentOrderList(OrderListId list) {
    current_list_ = list;
}

// Tab i is captioned from OrderListId i, so the tabs must be in the enum's order. The detail panel
// is then refilled for the list it last showed.
void MainWindow::UpdateCaptions() {
    for (int i = 0; i < kOrderListCount; ++i)
        order_tabs_->setTabText(i, lists_->Caption(static_cast<OrderListId>(i)));
    ShowDetail(detail_list_);
}

// Without an open store nothing is loaded. The query's values come from the session clock's now
// and the day count, so LoadPaidSince(3) asks for the last three days.
void MainWindow::LoadPaidSince(int days) {
    if (!store_) return;
    lists_->Fill(*store_, PaidSinceSql(), PaidSinceValues(session_.clock->Now(), days));
}

void MainWindow::ApplyTimeFilter() {
    // currentIndex is -1 when the combo box has no current item, and then the lists are left as
    // they are.
    const int item = time_filter_->currentIndex();
    if (item >= 0) LoadPaidSince(TimeFilterDays(item));
}

void MainWindow::KeywordSearch() {
    const QString keyword = keyword_edit_->text();
    // A keyword that KeywordSearchAllowed refuses leaves the lists untouched. Otherwise
    // KeywordQuery writes the SQL and its values through the two out pointers, also using the days
    // of the current time filter.
    if (!store_ || !KeywordSearchAllowed(keyword)) return;
    QString sql;
    QVariantList values;
    KeywordQuery(keyword, session_.clock->Now(), TimeFilterDays(time_filter_->currentIndex()), &sql, &values);
    lists_->Fill(*store_, sql, values);
}

// Filters go on both the view and its viewport so that key events and mouse events inside the
// cells reach this window's eventFilter.
void MainWindow::ConnectList(OrderListId id, QTableView* view) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // Moving the current row, for example with the arrow keys, shows the detail of that list but
    // leaves current_list_ unchanged; only a press makes the list current.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, id] { ShowDetail(id); });
    connect(view, &QTableView::pressed, this, [this, id] {
        SetCurrentOrderList(id);
        ShowDetail(id);
    });
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, id, view](const QPoint& at) { ShowStatusMenu(id, view->viewport()->mapToGlobal(at)); });
    view->horizontalHeader()->setSectionsClickable(true);
    // A header click sorts this list's model, then reads the sort state back from lists_ to draw
    // the arrow: arrow 0 shows ascending, any other value descending.
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, id, view](int column) {
        OrderListModel& model = lists_->List(id);
        model.SortByColumn(column, SortKind(column));
        const SortState& sort = lists_->Sort();
        view->horizontalHeader()->setSortIndicatorShown(true);
        view->horizontalHeader()->setSortIndicator(
            sort.last_column, sort.arrow == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    // Opens the order's seller detail page on the trade web site, using the order number from the
    // double-clicked row. Nothing happens when the session has no open_url handler.
    connect(view, &QTableView::doubleClicked, this, [this, id](const QModelIndex& index) {
        if (!index.isValid()) return;
        const QString order = lists_->List(id).Cell(index.row(), Col(OrderColumn::kOrderNumber));
        if (session_.open_url)
            session_.open_url(QUrl(session_.endpoints.trade_web +
                                   QStringLiteral("/order/unify_seller_detail.htm?orderId=") + order));
    });
}

void MainWindow::BuildStatusMenu() {
    status_menu_ = new QMenu(this);
    status_menu_->setObjectName(QStringLiteral("状态改变"));
    // Each action's object name is set to its text, so ShowStatusMenu can look the action up by
    // its caption.
    auto add = [this](QMenu* menu, const QString& text, auto slot, bool enabled = true) {
        QAction* action = menu->addAction(text, this, slot);
        action->setObjectName(text);
        action->setEnabled(enabled);
        return action;
    };
    // Highlights every row of the current list. Checking is a separate state, set by the next two
    // entries.
    add(status_menu_, QStringLiteral("全选"), [this] { OrderList(current_list_)->selectAll(); });
    add(status_menu_, QStringLiteral("勾选"), [this] { CheckHighlighted(true); });
    add(status_menu_, QStringLiteral("取消勾选"), [this] { CheckHighlighted(false); });
    status_menu_->addSeparator();
    for (const StatusEntry& entry : StatusEntries()) {
        // Copied by value so that each lambda keeps its own status after the loop ends.
        const QString status = entry.status;
        add(status_menu_, entry.text, [this, status] { MarkHighlighted(status); });
    }
    status_menu_->addSeparator();
    // Opened once the menu has closed, like the toolbar's download.
    add(status_menu_, QStringLiteral("强制下载待发货订单"),
        [this] { QTimer::singleShot(0, this, [this] { OpenOrderDownload(true); }); });
    add(status_menu_, QStringLiteral("下载所有退货订单"),
        [this] { QTimer::singleShot(0, this, [this] { OpenRefundDownload(); }); });
    status_menu_->addSeparator();
    QMenu* flags = status_menu_->addMenu(QStringLiteral("设置订单状态"));
    flags->setObjectName(QStringLiteral("设置订单状态"));
    add(flags, QStringLiteral("快递单已打印"), [this] { SetHighlightedFlag(true, true); });
    add(flags, QStringLiteral("快递单未打印"), [this] { SetHighlightedFlag(true, false); });
    add(flags, QStringLiteral("发货单已打印"), [this] { SetHighlightedFlag(false, true); });
    add(flags, QStringLiteral("发货单未打印"), [this] { SetHighlightedFlag(false, false); });
    // The printing and shipping windows come with their own subsystems.
    add(
        status_menu_, QStringLiteral("打印快递单"), [] {}, false);
    add(
        status_menu_, QStringLiteral("打印发货单"), [] {}, false);
    add(
        status_menu_, QStringLiteral("批量发货"), [] {}, false);
    QMenu* batch = status_menu_->addMenu(QStringLiteral("批量修改订单信息"));
    batch->setObjectName(QStringLiteral("批量修改订单信息"));
    add(
        batch, QStringLiteral("物流公司和订单号"), [] {}, false);
    add(batch, QStringLiteral("批量修改备注"), [this] { RunDispatcher(Command::kBatchMemo); });
    add(status_menu_, QStringLiteral("删除选中交易"), [this] { RunDispatcher(Command::kDelete); });
}

// exec blocks until the window closes, so the lists are reloaded only after the download has
// finished.
void MainWindow::OpenOrderDownload(bool forced) {
    OrderDownloadWindow window(session_, forced, this);
    window.exec();
    // A forced run shows the last three days; a normal one the period chosen in the filter.
    if (forced) {
        LoadPaidSince(3);
    } else {
        ApplyTimeFilter();
    }
}

void MainWindow::OpenRefundDownload() {
    // The window receives every row of the refunding list, as a pair of row id and order number.
    if (!store_) return;
    const OrderListModel& refunds = lists_->List(OrderListId::kRefunding);
    QList<RefundDownloader::Row> rows;
    for (int row = 0; row < refunds.rowCount(); ++row)
        rows.append({refunds.RowId(row), refunds.Cell(row, Col(OrderColumn::kOrderNumber))});
    RefundDownloadWindow window(session_, *store_, rows, this);
    window.exec();
    // Rows the refund window reports as removed are taken out of the refunding list before all
    // lists are refilled from the time filter.
    for (int row : window.RemovedRows()) lists_->List(OrderListId::kRefunding).RemoveRowAt(row);
    ApplyTimeFilter();
}

void MainWindow::ShowStatusMenu(OrderListId id, const QPoint& at) {
    // Rows are indexed by OrderListId, so the table must hold kOrderListCount rows in enum order.
    // Columns are the shipped, hold-back and back-to-waiting entries; for example, list 2 enables
    // only hold-back. The partial-shipment entry is never changed here.
    SetCurrentOrderList(id);
    // Which status entries make sense on which page: shipped, held back, back to waiting.
    static const bool enabled[kOrderListCount][3] = {
        {true, true, false},   {true, false, false}, {false, true, false}, {true, false, true},
        {false, false, false}, {true, false, true},  {true, false, true}};
    const auto& row = enabled[static_cast<int>(id)];
    // These lookups depend on the captions in StatusEntries; if a caption changes, findChild finds
    // nothing here.
    status_menu_->findChild<QAction*>(QStringLiteral("标注为已发货"))->setEnabled(row[0]);
    status_menu_->findChild<QAction*>(QStringLiteral("标注暂时不发货"))->setEnabled(row[1]);
    status_menu_->findChild<QAction*>(QStringLiteral("恢复待发货状态"))->setEnabled(row[2]);
    // Passing (-1, -1) only updates which entries are enabled, without showing the menu.
    if (at != QPoint(-1, -1)) status_menu_->popup(at);
}

// Only fully selected rows count, and they are sorted ascending: a selection made on rows 5 and
// then 2 gives {2, 5}.
QList<int> MainWindow::HighlightedRows() const {
    QList<int> rows;
    const QTableView* view = OrderList(current_list_);
    for (const QModelIndex& index : view->selectionModel()->selectedRows()) rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Changes the check mark of the highlighted rows in the current model, not the highlight itself.
void MainWindow::CheckHighlighted(bool checked) {
    for (int row : HighlightedRows()) CurrentModel().SetChecked(row, checked);
}

bool MainWindow::HandleListKey(QKeyEvent* event) {
    // Only Ctrl, Shift and Alt are compared, so other modifier flags such as the keypad flag do
    // not stop a shortcut from matching.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // Space flips each highlighted row's check mark, whatever modifiers are held.
    if (event->key() == Qt::Key_Space) {
        for (int row : HighlightedRows()) CurrentModel().SetChecked(row, !CurrentModel().IsChecked(row));
        return true;
    }
    // The letter shortcuts need Ctrl alone: Ctrl+Shift+A returns false and the key is left to Qt.
    if (modifiers != Qt::ControlModifier) return false;
    switch (event->key()) {
        case Qt::Key_A:
            OrderList(current_list_)->selectAll();
            return true;
        case Qt::Key_O:
            CheckHighlighted(true);
            return true;
        case Qt::Key_U:
            CheckHighlighted(false);
            return true;
        case Qt::Key_D:
            RunDispatcher(Command::kPrintWaybills);
            return true;
        default:
            return false;
    }
}

void MainWindow::RunDispatcher(Command command) {
    // Cleared first, so every early return leaves Selected() empty rather than holding the
    // previous run's orders.
    selected_.Clear();
    if (command == Command::kShortNames || command == Command::kSuppliers || command == Command::kBatchMemo)
        return;
    // CollectOrders uses the callback when it needs to ask about reprinting, and gets back the
    // button chosen from Yes, No and Cancel.
    selected_ = CollectOrders(command, CurrentModel(), [this](const QString& text) {
        return session_.message_boxes.IconMessageBox(text, QStringLiteral("重复打印提示"),
                                                     MessageButtons::kYesNoCancel, MessageIcon::kQuestion);
    });
    if (selected_.IsEmpty()) {
        session_.message_boxes.OwnerMessageBox(NothingSelectedMessage(command), MessageButtons::kOkCancel,
                                               QStringLiteral("提示"));
        return;
    }
    // After collection, only kDelete goes on, and only with an open store.
    if (command != Command::kDelete || !store_) return;
    const int answer = session_.message_boxes.IconMessageBox(
        QStringLiteral("确定要删除这条信息？"), QStringLiteral("删除信息"), MessageButtons::kYesNo,
        MessageIcon::kQuestion, 1);
    // Only the first button confirms. The orders are deleted by order number and the lists are
    // refilled from the store.
    if (answer != 0) return;
    DeleteOrders(*store_, selected_.order_numbers);
    ApplyTimeFilter();
}

void MainWindow::MarkHighlighted(const QString& status) {
    if (!store_) return;
    QList<qint64> ids;
    // The store is addressed by row id here, not by order number. The lists are refilled
    // afterwards so they match the new status.
    for (int row : HighlightedRows()) ids.append(CurrentModel().RowId(row));
    MarkStatus(*store_, ids, status);
    ApplyTimeFilter();
}

void MainWindow::SetHighlightedFlag(bool waybill, bool printed) {
    if (!store_) return;
    OrderListModel& model = CurrentModel();
    for (int row : HighlightedRows()) {
        // The clock is read again for each row, so each row's printed text carries its own time.
        const QDateTime now = session_.clock->Now();
        const QString text = !printed  ? kNotPrinted
                             : waybill ? PrintedWaybillText(now)
                                       : PrintedDeliveryNoteText(now);
        const QString order = model.Cell(row, Col(OrderColumn::kOrderNumber));
        model.SetCell(
            row, Col(waybill ? OrderColumn::kWaybillPrintState : OrderColumn::kDeliveryNotePrintState), text);
        if (waybill) {
            // Both the model cell and the store are updated, keyed by order number; the lists are
            // not refilled.
            SetWaybillFlag(*store_, order, text);
        } else {
            SetDeliveryNoteFlag(*store_, order, text);
        }
    }
}

void MainWindow::ShowDetail(OrderListId id) {
    // Recorded before any check, so that CommitQuantity and UpdateCaptions follow the list whose
    // order is shown, even when its row is invalid.
    detail_list_ = id;
    const OrderListModel& model = lists_->List(id);
    const int row = OrderList(id)->currentIndex().row();
    if (row < 0 || row >= model.rowCount()) {
        detail_panel_->Clear();
        return;
    }
    // The short-name file is read again on every call, so names saved by CommitShortName show up
    // on the next detail refresh.
    const IniDocument short_names = IniDocument::Load(session_.run_dir.ShortNameIni(session_.user.user_name));
    // The product, price, quantity, discount, attribute and line-id cells are handed over together
    // and split into one OrderLine per item. Each product's short name is looked up in the 宝贝简称
    // section.
    const QList<OrderLine> lines = SplitOrderLines(
        model.Cell(row, Col(OrderColumn::kProductName)), model.Cell(row, Col(OrderColumn::kLinePrices)),
        model.Cell(row, Col(OrderColumn::kLineQuantities)), model.Cell(row, Col(OrderColumn::kLineDiscounts)),
        model.Cell(row, Col(OrderColumn::kAttributes)), model.Cell(row, Col(OrderColumn::kLineIds)),
        [&short_names](const QString& name) { return short_names.Value(QStringLiteral("宝贝简称"), name); });
    detail_panel_->Fill(model, row, lines);
}

void MainWindow::SaveDetail() {
    // Uses the current list's current row, which can differ from the list shown in the detail
    // panel.
    OrderListModel& model = CurrentModel();
    const int row = OrderList(current_list_)->currentIndex().row();
    if (!store_ || row < 0) return;
    const OrderEdit edit = detail_panel_->Edits();
    model.SetCell(row, Col(OrderColumn::kSellerMemo), edit.seller_memo);
    model.SetCell(row, Col(OrderColumn::kBuyerMessage), edit.buyer_message);
    model.SetCell(row, Col(OrderColumn::kCarrier), edit.carrier);
    model.SetCell(row, Col(OrderColumn::kWaybillNumber), edit.waybill_number);
    model.SetCell(row, Col(OrderColumn::kReceiver), edit.receiver);
    model.SetCell(row, Col(OrderColumn::kCustom1), edit.custom1);
    model.SetCell(row, Col(OrderColumn::kCustom2), edit.custom2);
    model.SetCell(row, Col(OrderColumn::kCustom3), edit.custom3);
    // A failed save is said, not passed over.
    if (!SaveOrderEdit(*store_, model.RowId(row), edit))
        session_.message_boxes.OwnerMessageBox(QStringLiteral("保存失败"), MessageButtons::kOk,
                                               QStringLiteral("提示"));
}

void MainWindow::UploadMemo() {
    const int row = OrderList(current_list_)->currentIndex().row();
    if (row < 0) return;
    MessageBoxes& boxes = session_.message_boxes;
    // Button index 0 is OK; anything else leaves the memo untouched.
    if (boxes.OwnerMessageBox(QStringLiteral("注意！即将上传修改卖家备注！确定键继续..."),
                              MessageButtons::kOkCancel, QStringLiteral("提示")) != 0)
        return;
    const QString memo = detail_panel_->Text(QStringLiteral("卖家备注编辑框"));
    SellerMemoClient client(session_.Http(), session_.endpoints);
    const QString answer = client.PlatformMemoUpdate(detail_panel_->Text(QStringLiteral("订单号编辑框")),
                                                     detail_panel_->MemoFlag(), memo);
    // The answer is tested for "true" before "false". An answer holding neither shows no message.
    if (answer.contains(QLatin1String("true"))) {
        boxes.OwnerMessageBox(QStringLiteral("修改卖家备注成功！"), MessageButtons::kOk,
                              QStringLiteral("提示："));
    } else if (answer.contains(QLatin1String("false"))) {
        boxes.OwnerMessageBox(kMemoLoginNeededText, MessageButtons::kOk, QStringLiteral("提示："));
        session_.ShowPlatformLogin();
    }
    // The shown cell and the local store take the edited memo after the upload call, whatever the
    // answer was.
    CurrentModel().SetCell(row, Col(OrderColumn::kSellerMemo), memo);
    if (store_) SaveSellerMemo(*store_, CurrentModel().RowId(row), memo);
}

void MainWindow::ReloadRemarks() {
    const int row = OrderList(current_list_)->currentIndex().row();
    if (!store_ || row < 0) return;
    // Disabled while the order detail is fetched by the order number in the panel, and enabled
    // again at the end.
    detail_panel_->findChild<QPushButton*>(QStringLiteral("重新下载按钮"))->setEnabled(false);
    OpenApiClient api(session_.Http(), session_.endpoints);
    const OrderDetail detail = FetchOrderDetail(api, session_.Tokens(), session_.user,
                                                detail_panel_->Text(QStringLiteral("订单号编辑框")));
    OrderListModel& model = CurrentModel();
    const qint64 id = model.RowId(row);
    // The outcome is worked out even when nothing was fetched. The cells and editors change only
    // when detail.Fetched() holds.
    const ReloadOutcome outcome = ApplyReloadedRemarks(*store_, id, detail);
    if (detail.Fetched()) {
        model.SetCell(row, Col(OrderColumn::kBuyerMessage), detail.message);
        model.SetCell(row, Col(OrderColumn::kSellerMemo), detail.memo);
        detail_panel_->SetText(QStringLiteral("买家留言编辑框"), detail.message);
        detail_panel_->SetText(QStringLiteral("卖家备注编辑框"), detail.memo);
    }
    // A kDeleted outcome removes the row from the current list. An empty outcome message shows no
    // box.
    if (outcome == ReloadOutcome::kDeleted) model.RemoveRowAt(row);
    QString title;
    const QString message = ReloadOutcomeMessage(outcome, &title);
    if (!message.isEmpty()) session_.message_boxes.OwnerMessageBox(message, MessageButtons::kOk, title);
    if (QPushButton* button = detail_panel_->findChild<QPushButton*>(QStringLiteral("重新下载按钮")))
        button->setEnabled(true);
}

void MainWindow::OpenLineEditor(const QModelIndex& index) {
    auto* short_editor = detail_panel_->findChild<QLineEdit*>(QStringLiteral("编辑框1"));
    auto* quantity_editor = detail_panel_->findChild<QLineEdit*>(QStringLiteral("编辑框2"));
    // Cleared on every call, even when the clicked cell opens no editor.
    short_editor->clear();
    if (!index.isValid()) return;
    QTableView* lines = detail_panel_->LineList();
    const QRect cell = lines->visualRect(index);
    QLineEdit* editor = nullptr;
    // Column 1 edits the short name and column 4 the quantity; clicks on other columns open
    // nothing.
    if (index.column() == 1) {
        editor = short_editor;
        short_name_edit_row_ = index.row();
    } else if (index.column() == 4) {
        // The quantity lands on the order that is shown, whichever list it came from.
        editor = quantity_editor;
        quantity_edit_row_ = index.row();
    } else {
        return;
    }
    // The editor is placed over the clicked cell's rectangle, so it looks like editing in place.
    editor->setGeometry(cell);
    editor->setText(index.data().toString());
    editor->show();
    editor->raise();
    editor->setFocus();
    // The two editors are reused for every line, and the connected property makes sure their
    // signals are connected only once. Without it each opening would add another connection, and
    // one edit would be committed several times.
    if (!editor->property("connected").toBool()) {
        editor->setProperty("connected", true);
        if (editor == short_editor) {
            connect(editor, &QLineEdit::editingFinished, this, &MainWindow::CommitShortName);
        } else {
            connect(editor, &QLineEdit::returnPressed, this, [this] { CommitQuantity(true); });
            connect(editor, &QLineEdit::editingFinished, this, [this] { CommitQuantity(false); });
        }
    }
}

void MainWindow::CommitShortName() {
    auto* editor = detail_panel_->findChild<QLineEdit*>(QStringLiteral("编辑框1"));
    if (!editor->isVisible() || short_name_edit_row_ < 0) return;
    // The row is reset before hide, so an editingFinished emitted when focus leaves the hidden
    // editor finds -1 and returns.
    const int line = short_name_edit_row_;
    short_name_edit_row_ = -1;
    editor->hide();
    QStandardItemModel* lines = detail_panel_->LineModel();
    const QString text = editor->text();
    const QString product = lines->item(line, 0)->text();
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    // Text that is blank once spaces are removed leaves the cell as it was, yet the text is still
    // saved to the store for the product in column 0.
    if (!compact.isEmpty()) lines->item(line, 1)->setText(text);
    if (store_) SaveShortName(*store_, session_.run_dir.ShortNameIni(session_.user.user_name), product, text);
}

void MainWindow::CommitQuantity(bool by_enter) {
    auto* editor = detail_panel_->findChild<QLineEdit*>(QStringLiteral("编辑框2"));
    // Enter emits returnPressed and then editingFinished. The flag set by the Enter call makes the
    // following editingFinished call clear the flag and return, so one Enter commits once.
    if (!by_enter && quantity_enter_seen_) {
        quantity_enter_seen_ = false;
        return;
    }
    quantity_enter_seen_ = by_enter;
    if (!editor->isVisible() || quantity_edit_row_ < 0) return;
    QString text = editor->text();
    text.remove(QLatin1Char(' '));
    // Enter on a blank quantity keeps the editor open; leaving it closes without a change.
    if (text.isEmpty()) {
        if (!by_enter) {
            editor->hide();
            quantity_edit_row_ = -1;
        }
        return;
    }
    const int line = quantity_edit_row_;
    quantity_edit_row_ = -1;
    editor->hide();
    editor->clear();
    QStandardItemModel* lines = detail_panel_->LineModel();
    lines->item(line, 4)->setText(text);
    QStringList quantities;
    // Every line's quantity is joined, and JoinQuantities also writes the total through the out
    // pointer. Both go to the order list's cells and to the store.
    for (int i = 0; i < lines->rowCount(); ++i) quantities.append(lines->item(i, 4)->text());
    qint64 total = 0;
    const QString joined = JoinQuantities(quantities, &total);
    OrderListModel& model = lists_->List(detail_list_);
    // The row comes from detail_list_, the list whose order the panel shows, not from
    // current_list_.
    const int row = OrderList(detail_list_)->currentIndex().row();
    if (row < 0) return;
    model.SetCell(row, Col(OrderColumn::kLineQuantities), joined);
    model.SetCell(row, Col(OrderColumn::kQuantity), total);
    if (store_) SaveQuantities(*store_, model.RowId(row), joined, total);
}

}  // namespace oa
