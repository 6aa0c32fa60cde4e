/*
 * Drives the detail panel for the order on the current row of the order lists. The panel's buttons
 * and line double-clicks arrive as signals and are handled here, while ShowDetail is called from
 * outside. Each handler reads the row from the list view, changes the list model and, once
 * SetStore has given an OrderStore, writes the same change to the store. The two in-place line
 * editors share the panel's line model, and each keeps its own edit row and a Return flag to tell
 * a fresh edit from the editingFinished that follows Return.
 */
#include "gui/app/DetailEditController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "config/ShortNameFile.h"
#include "gui/app/DetailPanel.h"
#include "gui/app/OrderListsController.h"
#include "gui/shell/AppSession.h"
#include "orders/OrderEdits.h"
#include "orders/OrderLists.h"
#include "platform/HttpClient.h"
#include "platform/OpenApi.h"
#include "printing/SellerMemo.h"
#include "session/ShopSession.h"
#include "store/OrderStore.h"
#include "sync/OrderDetail.h"

namespace oa {

// The panel only turns button clicks and line double-clicks into these signals; every handler here
// reads the row from the current list's view when it runs.
DetailEditController::DetailEditController(AppSession& session, OrderLists& lists,
                                           OrderListsController& list_control, DetailPanel& panel,
                                           QObject* parent)
    : QObject(parent), session_(session), lists_(lists), list_control_(list_control), panel_(panel) {
    connect(&panel_, &DetailPanel::saveRequested, this, &DetailEditController::SaveDetail);
    connect(&panel_, &DetailPanel::uploadRequested, this, &DetailEditController::UploadMemo);
    connect(&panel_, &DetailPanel::reloadRequested, this, &DetailEditController::ReloadRemarks);
    connect(&panel_, &DetailPanel::lineDoubleClicked, this, &DetailEditController::OpenLineEditor);
}

// An invalid current index gives row -1, so every caller checks for row < 0 before touching the
// model.
int DetailEditController::CurrentRow() const {
    return list_control_.View(list_control_.Current())->currentIndex().row();
}

// Rows outside the model (including -1 when nothing is selected) empty the panel and disable its
// buttons instead of reading cells.
void DetailEditController::ShowDetail(OrderListId id) {
    const OrderListModel& model = lists_.List(id);
    const int row = list_control_.View(id)->currentIndex().row();
    if (row < 0 || row >= model.rowCount()) {
        panel_.Clear();
        return;
    }
    // The short-name file is read again for each shown order, so names saved by CommitShortName
    // appear on the next ShowDetail without a reload.
    const ShortNameFile short_names =
        ShortNameFile::Load(session_.run_dir.ShortNameIni(session_.user.user_name));
    // The six per-line columns of the order row are split into one OrderLine per line, and the
    // callback fills each line's short name from the file by product name.
    const QList<OrderLine> lines = SplitOrderLines(
        model.Cell(row, Col(OrderColumn::kProductName)), model.Cell(row, Col(OrderColumn::kLinePrices)),
        model.Cell(row, Col(OrderColumn::kLineQuantities)), model.Cell(row, Col(OrderColumn::kLineDiscounts)),
        model.Cell(row, Col(OrderColumn::kAttributes)), model.Cell(row, Col(OrderColumn::kLineIds)),
        [&short_names](const QString& name) { return short_names.ShortName(name); });
    panel_.Fill(model, row, lines);
}

void DetailEditController::SaveDetail() {
    OrderListModel& model = list_control_.CurrentModel();
    const int row = CurrentRow();
    // Without a store nothing is changed, not even the list model, so the list never shows edits
    // the store does not have.
    if (!store_ || row < 0) return;
    // The panel's boxes are copied into eight list cells first, so the list shows them even if the
    // store write below fails.
    const OrderEdit edit = panel_.Edits();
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

void DetailEditController::UploadMemo() {
    const int row = CurrentRow();
    if (row < 0) return;
    MessageBoxes& boxes = session_.message_boxes;
    // Only a box answer of 0 goes on to the upload; any other answer ends the method before
    // anything is sent or stored.
    if (boxes.OwnerMessageBox(QStringLiteral("注意！即将上传修改卖家备注！确定键继续..."),
                              MessageButtons::kOkCancel, QStringLiteral("提示")) != 0)
        return;
    const QString memo = panel_.Text(QStringLiteral("卖家备注编辑框"));
    // Written on the order's own shop's pages, under that shop's login.
    ShopSession& shop_session = session_.Shop();
    // With a store the store's own market object is used; without one, the shop session's default
    // market is used.
    Marketplace& market = store_ ? shop_session.OrdersMarket(*store_) : shop_session.Market();
    const QString shop = list_control_.CurrentModel().Cell(row, OrderColumn::kShop);
    // The order number and the flag ("1" to "4", or empty when no flag is checked) are taken from
    // the panel, not from the list row.
    const MemoAnswer answer =
        market.SetSellerMemo(panel_.Text(QStringLiteral("订单号编辑框")), panel_.MemoFlag(), memo);
    if (answer == MemoAnswer::kDone) {
        boxes.OwnerMessageBox(QStringLiteral("修改卖家备注成功！"), MessageButtons::kOk,
                              QStringLiteral("提示："));
    } else if (answer == MemoAnswer::kNotLoggedIn) {
        // The box text is built for the row's shop, and the platform login for that same shop is
        // opened after the box closes.
        boxes.OwnerMessageBox(shop_session.MemoLoginText(shop), MessageButtons::kOk,
                              QStringLiteral("提示："));
        session_.ShowPlatformLogin(shop);
    } else {
        // No answer at all (no network): the seller must not believe the platform has the memo.
        QString text = QStringLiteral("上传卖家备注失败：没有收到平台的回答，请检查网络后重新上传。");
        // The HTTP client's last failure text, when it has one, is appended on a new line to give
        // the network reason.
        if (!session_.Http().LastFailure().isEmpty())
            text += QStringLiteral("\r\n") + session_.Http().LastFailure();
        boxes.OwnerMessageBox(text, MessageButtons::kOk, QStringLiteral("提示："));
    }
    list_control_.CurrentModel().SetCell(row, Col(OrderColumn::kSellerMemo), memo);
    if (store_) SaveSellerMemo(*store_, list_control_.CurrentModel().RowId(row), memo);
}

void DetailEditController::ReloadRemarks() {
    const int row = CurrentRow();
    if (!store_ || row < 0) return;
    // The button stays disabled while the fetch below runs and is re-enabled at the end of the
    // method.
    panel_.findChild<QPushButton*>(QStringLiteral("重新下载按钮"))->setEnabled(false);
    // Only the one shown order number is asked for; value(0) yields a default OrderDetail when the
    // answer list is empty.
    const OrderDetail detail = session_.Shop()
                                   .OrdersMarket(*store_)
                                   .Details({panel_.Text(QStringLiteral("订单号编辑框"))}, 1)
                                   .value(0);
    OrderListModel& model = list_control_.CurrentModel();
    const qint64 id = model.RowId(row);
    // The store is updated before the list model, and its outcome decides below whether the row is
    // removed and what message is shown.
    const ReloadOutcome outcome = ApplyReloadedRemarks(*store_, id, detail);
    // Unfetched details change neither the model nor the panel; the seller memo is copied only
    // when the platform reported it.
    if (detail.Fetched()) {
        model.SetCell(row, Col(OrderColumn::kBuyerMessage), detail.message);
        panel_.SetText(QStringLiteral("买家留言编辑框"), detail.message);
        if (detail.memo_known) {
            model.SetCell(row, Col(OrderColumn::kSellerMemo), detail.memo);
            panel_.SetText(QStringLiteral("卖家备注编辑框"), detail.memo);
        }
    }
    // The row is removed after its cells are set, so with kDeleted the updated cells go away with
    // the row.
    if (outcome == ReloadOutcome::kDeleted) model.RemoveRowAt(row);
    QString title;
    const QString message = ReloadOutcomeMessage(outcome, &title);
    // An outcome with an empty message shows no box.
    if (!message.isEmpty()) session_.message_boxes.OwnerMessageBox(message, MessageButtons::kOk, title);
    if (QPushButton* button = panel_.findChild<QPushButton*>(QStringLiteral("重新下载按钮")))
        button->setEnabled(true);
}

void DetailEditController::OpenLineEditor(const QModelIndex& index) {
    // The two editors are the hidden line edits DetailPanel places on the line list's viewport, so
    // visualRect coordinates fit them directly.
    auto* short_editor = panel_.findChild<QLineEdit*>(QStringLiteral("编辑框1"));
    auto* quantity_editor = panel_.findChild<QLineEdit*>(QStringLiteral("编辑框2"));
    // The short-name editor is emptied on every double-click, even on a column that opens no
    // editor.
    short_editor->clear();
    if (!index.isValid()) return;
    QTableView* lines = panel_.LineList();
    const QRect cell = lines->visualRect(index);
    QLineEdit* editor = nullptr;
    // Column 1 is the short-name column and column 4 the quantity column of the panel's line
    // model; double-clicks on other columns open nothing.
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
    // The editor is laid exactly over the clicked cell and starts with the cell's text.
    editor->setGeometry(cell);
    editor->setText(index.data().toString());
    editor->show();
    editor->raise();
    editor->setFocus();
    // The dynamic property marks an editor whose signals are already wired, so repeated
    // double-clicks do not add duplicate connections that would commit one edit several times.
    if (!editor->property("connected").toBool()) {
        editor->setProperty("connected", true);
        if (editor == short_editor) {
            connect(editor, &QLineEdit::returnPressed, this, [this] { CommitShortName(true); });
            connect(editor, &QLineEdit::editingFinished, this, [this] { CommitShortName(false); });
        } else {
            connect(editor, &QLineEdit::returnPressed, this, [this] { CommitQuantity(true); });
            connect(editor, &QLineEdit::editingFinished, this, [this] { CommitQuantity(false); });
        }
    }
}

void DetailEditController::CommitShortName(bool by_enter) {
    auto* editor = panel_.findChild<QLineEdit*>(QStringLiteral("编辑框1"));
    // Return is reported twice (returnPressed, then editingFinished): the second is the same edit.
    if (!by_enter && short_name_enter_seen_) {
        short_name_enter_seen_ = false;
        return;
    }
    short_name_enter_seen_ = by_enter;
    // Hidden editors and a reset row mean the edit was already committed, so a late
    // editingFinished does nothing.
    if (!editor->isVisible() || short_name_edit_row_ < 0) return;
    // Enter commits only a text; leaving the editor commits whatever it holds.
    if (by_enter && editor->text().isEmpty()) return;
    const int line = short_name_edit_row_;
    // The row is reset before hide(), so an editingFinished caused by hiding sees -1 and returns.
    short_name_edit_row_ = -1;
    editor->hide();
    QStandardItemModel* lines = panel_.LineModel();
    const QString text = editor->text();
    const QString product = lines->item(line, 0)->text();
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    // A text that is blank after removing spaces leaves the short-name cell as it was; the store
    // call below still runs with the typed text.
    if (!compact.isEmpty()) lines->item(line, 1)->setText(text);
    if (store_) SaveShortName(*store_, session_.run_dir.ShortNameIni(session_.user.user_name), product, text);
}

void DetailEditController::CommitQuantity(bool by_enter) {
    auto* editor = panel_.findChild<QLineEdit*>(QStringLiteral("编辑框2"));
    // Same Return de-duplication as CommitShortName, with the quantity editor's own flag.
    if (!by_enter && quantity_enter_seen_) {
        quantity_enter_seen_ = false;
        return;
    }
    quantity_enter_seen_ = by_enter;
    if (!editor->isVisible() || quantity_edit_row_ < 0) return;
    QString text = editor->text();
    // Spaces are removed before the checks, so " 3 " is stored as "3".
    text.remove(QLatin1Char(' '));
    // Enter on a blank quantity keeps the editor open; leaving it closes without a change.
    if (text.isEmpty()) {
        if (!by_enter) {
            editor->hide();
            quantity_edit_row_ = -1;
        }
        return;
    }
    // Only a whole number of 0 or more is a quantity; anything else is refused and nothing is stored.
    bool whole = false;
    // Example: "12a" and "-3" are refused; "007" passes as 7, but the text "007" is what goes into
    // the line cell.
    const qlonglong value = text.toLongLong(&whole);
    if (!whole || value < 0) {
        editor->hide();
        editor->clear();
        quantity_edit_row_ = -1;
        session_.message_boxes.OwnerMessageBox(QStringLiteral("数量只能是0或正整数：") + text,
                                               MessageButtons::kOk, QStringLiteral("提示"));
        return;
    }
    const int line = quantity_edit_row_;
    quantity_edit_row_ = -1;
    editor->hide();
    editor->clear();
    QStandardItemModel* lines = panel_.LineModel();
    lines->item(line, 4)->setText(text);
    QStringList quantities;
    // Every line's quantity cell is gathered in line order, so the joined text and total reflect
    // the whole order, not only the edited line.
    for (int i = 0; i < lines->rowCount(); ++i) quantities.append(lines->item(i, 4)->text());
    qint64 total = 0;
    const QString joined = JoinQuantities(quantities, &total);
    OrderListModel& model = lists_.List(list_control_.Shown());
    // The row is taken from the list that is shown; with no current row the line cell keeps the
    // new text but no order cell or store is written.
    const int row = list_control_.View(list_control_.Shown())->currentIndex().row();
    if (row < 0) return;
    model.SetCell(row, Col(OrderColumn::kLineQuantities), joined);
    model.SetCell(row, Col(OrderColumn::kQuantity), total);
    if (store_) SaveQuantities(*store_, model.RowId(row), joined, total);
}

}  // namespace oa
