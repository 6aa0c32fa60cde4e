/*
 * Binds each order list's table view, plus the time filter, keyword box and shop filter, to the
 * shared OrderLists. Actions on a view change which list is current for commands and which one the
 * detail panel shows, and they emit signals. The filters build an SQL query and its values, narrow
 * them to the chosen shop, and have OrderLists fill from the store. SetStore must come first:
 * until a store is set, every path that queries or writes the store returns without doing
 * anything. Refill reruns the filter in force, then restores checked orders and current rows by
 * order number.
 */
#include "gui/app/OrderListsController.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QTableView>

#include "gui/shell/AppSession.h"
#include "gui/shell/ShopChoice.h"
#include "orders/OrderColumns.h"
#include "orders/OrderEdits.h"
#include "orders/OrderLists.h"
#include "session/ShopSession.h"
#include "session/Shops.h"
#include "store/OrderStore.h"

namespace oa {

OrderListsController::OrderListsController(AppSession& session, OrderLists& lists, QList<QTableView*> views,
                                           QComboBox* time_filter, QLineEdit* keyword_edit,
                                           QComboBox* shop_filter, QObject* parent)
    : QObject(parent),
      session_(session),
      lists_(lists),
      views_(std::move(views)),
      time_filter_(time_filter),
      keyword_edit_(keyword_edit),
      shop_filter_(shop_filter) {
    // A view's position in the list is taken as its OrderListId, so the views must be passed in
    // the enum's order.
    for (int i = 0; i < views_.size(); ++i) Connect(static_cast<OrderListId>(i), views_[i]);
    connect(time_filter_, &QComboBox::activated, this, &OrderListsController::ApplyTimeFilter);
    connect(keyword_edit_, &QLineEdit::textChanged, this, &OrderListsController::KeywordSearch);
    // A new shop choice goes through Refill, which reruns whichever filter is in force (keyword or
    // time) and keeps checks and current rows.
    connect(shop_filter_, &QComboBox::activated, this, &OrderListsController::Refill);
}

void OrderListsController::SetStore(OrderStore* store) {
    store_ = store;
    LoadShops();
}

void OrderListsController::LoadShops() {
    // Without a store, an empty shop list is passed on instead of reading the store.
    const QList<Shop> shops = store_ ? session_.Shop().Shops(*store_) : QList<Shop>();
    const bool several = FillShopChoice(shop_filter_, shops);
    QHash<QString, QString> names;
    QHash<QString, QString> colours;
    for (const Shop& shop : shops) {
        names.insert(shop.key, shop.name);
        // Shops with no colour get no entry, so the colour map holds only the shops that set one.
        if (!shop.colour.isEmpty()) colours.insert(shop.key, shop.colour);
    }
    lists_.SetShops(names, several, colours);
    // Every widget named "店铺过滤标签" under the shop filter's parent follows the same visibility as
    // the shop column.
    for (QWidget* label :
         shop_filter_->parentWidget()->findChildren<QWidget*>(QStringLiteral("店铺过滤标签")))
        label->setVisible(several);
    // With one shop or none, the columns are left as they are: this code only unhides the shop
    // column and never hides it.
    if (!several) return;
    for (int i = 0; i < views_.size(); ++i) {
        // The shop column is taken to be each model's last column, so its index follows each
        // list's own column count.
        const int column = lists_.List(static_cast<OrderListId>(i)).columnCount() - 1;
        views_[i]->setColumnHidden(column, false);
        views_[i]->setColumnWidth(column, OrderColumnAt(Col(OrderColumn::kShop)).designed_width);
        // Seen first, beside the product and its check box, though it is the model's last column.
        QHeaderView* header = views_[i]->horizontalHeader();
        // moveSection works on visual positions. The check skips the move when the column already
        // sits at position 1, so calling LoadShops again changes nothing. For example, with 12
        // columns, column 11 moves from visual 11 to visual 1 once and then stays.
        if (header->visualIndex(column) != 1) header->moveSection(header->visualIndex(column), 1);
    }
}

// A chosen shop is expected to carry exactly two strings as its item data. Any other size leaves
// the query and values unchanged.
void OrderListsController::LimitToChosenShop(QString* sql, QVariantList* values) const {
    const QStringList shop = shop_filter_->currentData().toStringList();
    if (shop.size() == 2) LimitToShop(shop[0], shop[1], sql, values);
}

OrderListModel& OrderListsController::CurrentModel() const {
    return lists_.List(current_);
}

void OrderListsController::Connect(OrderListId id, QTableView* view) {
    // A current-row change, whether from keys or from code, only changes which list the detail
    // panel shows. A mouse press (below) also makes that list the current one for commands.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, id] {
        shown_ = id;
        emit showDetail(id);
    });
    connect(view, &QTableView::pressed, this, [this, id] {
        SetCurrent(id);
        shown_ = id;
        emit showDetail(id);
    });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, id, view](const QPoint& at) {
        SetCurrent(id);
        // (-1, -1) asks for the page states alone, without a popup.
        emit contextMenuRequested(id, at == QPoint(-1, -1) ? at : view->viewport()->mapToGlobal(at));
    });
    view->horizontalHeader()->setSectionsClickable(true);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, id, view](int column) {
        // The model sorts with the column's sort kind. The arrow is then drawn from OrderLists'
        // shared sort state (arrow 0 means ascending), so it follows that state's last column
        // rather than the click alone.
        lists_.List(id).SortByColumn(column, OrderColumnAt(column).sort_kind);
        const SortState& sort = lists_.Sort();
        view->horizontalHeader()->setSortIndicatorShown(true);
        view->horizontalHeader()->setSortIndicator(
            sort.last_column, sort.arrow == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    connect(view, &QTableView::doubleClicked, this, [this, id](const QModelIndex& index) {
        if (!index.isValid()) return;
        // The order number is read from the double-clicked row whatever column was hit, then
        // appended to the trade site's detail path. Without an open_url hook nothing happens.
        const QString order = lists_.List(id).Cell(index.row(), OrderColumn::kOrderNumber);
        if (session_.open_url)
            session_.open_url(QUrl(session_.endpoints.trade_web +
                                   QStringLiteral("/order/unify_seller_detail.htm?orderId=") + order));
    });
}

void OrderListsController::LoadPaidSince(int days) {
    if (!store_) return;
    QString sql = PaidSinceSql();
    // The window is measured back from the session clock's current time, not from the system time
    // directly.
    QVariantList values = PaidSinceValues(session_.clock->Now(), days);
    LimitToChosenShop(&sql, &values);
    lists_.Fill(*store_, sql, values);
}

void OrderListsController::ApplyTimeFilter() {
    const int item = time_filter_->currentIndex();
    // currentIndex is -1 when the combo has no item, and then nothing reloads.
    if (item >= 0) LoadPaidSince(TimeFilterDays(item));
}

void OrderListsController::KeywordSearch() {
    const QString keyword = keyword_edit_->text();
    if (!store_) return;
    // What the box holds is now the filter in force: a refresh may run again while it keeps the focus.
    keyword_edit_->setModified(false);
    // An emptied or short keyword shows the time filter's orders again, not the last search's.
    if (!KeywordSearchAllowed(keyword)) {
        ApplyTimeFilter();
        return;
    }
    QString sql;
    QVariantList values;
    // The keyword query also receives the time filter's days, alongside the keyword and the
    // current time.
    KeywordQuery(*store_, keyword, session_.clock->Now(), TimeFilterDays(time_filter_->currentIndex()), &sql,
                 &values);
    LimitToChosenShop(&sql, &values);
    lists_.Fill(*store_, sql, values);
}

void OrderListsController::Refill() {
    if (!store_) return;
    // Checks and current rows are recorded by order number, not by row, because the reload can
    // reorder, add or drop rows.
    QList<QSet<QString>> checked(views_.size());
    QStringList current;
    for (int i = 0; i < views_.size(); ++i) {
        const OrderListModel& model = lists_.List(static_cast<OrderListId>(i));
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.IsChecked(row)) checked[i].insert(model.Cell(row, OrderColumn::kOrderNumber));
        const int row = views_[i]->currentIndex().row();
        // An empty string stands for "no current row". The empty-number test further down keeps it
        // from matching a blank cell.
        current.append(row >= 0 ? model.Cell(row, OrderColumn::kOrderNumber) : QString());
    }
    if (KeywordSearchAllowed(keyword_edit_->text())) {
        KeywordSearch();
    } else {
        ApplyTimeFilter();
    }
    for (int i = 0; i < views_.size(); ++i) {
        OrderListModel& model = lists_.List(static_cast<OrderListId>(i));
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString number = model.Cell(row, OrderColumn::kOrderNumber);
            if (checked[i].contains(number)) model.SetChecked(row, true);
            // The current column is kept as the view has it after the reload, or 0 when it has
            // none. For example, if an order was current at row 5 and is now at row 2 with column
            // 3 current, the index becomes (2, 3).
            if (!number.isEmpty() && number == current[i])
                views_[i]->setCurrentIndex(model.index(
                    row, views_[i]->currentIndex().column() < 0 ? 0 : views_[i]->currentIndex().column()));
        }
    }
}

// selectedRows reports only rows selected across every column, in selection order; the sort makes
// callers work through them top to bottom.
QList<int> OrderListsController::HighlightedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : View(current_)->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void OrderListsController::SelectAll() {
    View(current_)->selectAll();
}

void OrderListsController::CheckHighlighted(bool checked) {
    for (int row : HighlightedRows()) CurrentModel().SetChecked(row, checked);
}

void OrderListsController::ToggleHighlighted() {
    // Each row flips from its own state, so a mix of checked and unchecked rows swaps row by row.
    for (int row : HighlightedRows()) CurrentModel().SetChecked(row, !CurrentModel().IsChecked(row));
}

void OrderListsController::MarkHighlighted(const QString& status) {
    if (!store_) return;
    QList<qint64> ids;
    for (int row : HighlightedRows()) ids.append(CurrentModel().RowId(row));
    // After the status is written, the lists reload by the time filter, even if a keyword search
    // was showing.
    MarkStatus(*store_, ids, status);
    ApplyTimeFilter();
}

void OrderListsController::SetHighlightedFlag(bool waybill, bool printed) {
    if (!store_) return;
    OrderListModel& model = CurrentModel();
    for (int row : HighlightedRows()) {
        // The clock is read for each row, so each row's printed text carries its own time.
        const QDateTime now = session_.clock->Now();
        // When printed is false, both kinds get kNotPrinted; only a printed mark depends on
        // waybill.
        const QString text = !printed  ? kNotPrinted
                             : waybill ? PrintedWaybillText(now)
                                       : PrintedDeliveryNoteText(now);
        const QString order = model.Cell(row, OrderColumn::kOrderNumber);
        // The model cell and the store are updated separately, with no refill, so the row keeps
        // its place.
        model.SetCell(
            row, Col(waybill ? OrderColumn::kWaybillPrintState : OrderColumn::kDeliveryNotePrintState), text);
        if (waybill) {
            SetWaybillFlag(*store_, order, text);
        } else {
            SetDeliveryNoteFlag(*store_, order, text);
        }
    }
}

}  // namespace oa
