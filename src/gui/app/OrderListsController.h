#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include "orders/OrderStatus.h"

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QTableView;

namespace oa {

class AppSession;
class OrderListModel;
class OrderLists;
class OrderStore;

// The main window's seven order lists at work: filling and filtering them, their clicks, sorting and keys,
// the context menu's page states, and what the status entries do to the highlighted rows.
class OrderListsController : public QObject {
    Q_OBJECT
  public:
    OrderListsController(AppSession& session, OrderLists& lists, QList<QTableView*> views,
                         QComboBox* time_filter, QLineEdit* keyword_edit, QComboBox* shop_filter,
                         QObject* parent);

    // The store the lists read; with it the seller's shops: the 店铺 column and filter show while there
    // are several.
    void SetStore(OrderStore* store);
    // The shops read again (one added, renamed, paused or removed).
    void LoadShops();
    QTableView* View(OrderListId list) const { return views_.value(static_cast<int>(list)); }
    // CurrentOrderList: the list commands act on.
    OrderListId Current() const { return current_; }
    void SetCurrent(OrderListId list) { current_ = list; }
    OrderListModel& CurrentModel() const;
    // The list whose row the detail panel shows.
    OrderListId Shown() const { return shown_; }
    // The detail panel is to show the current row of this list (a page came on show).
    void Show(OrderListId list) {
        shown_ = list;
        emit showDetail(list);
    }

    void LoadPaidSince(int days);
    void ApplyTimeFilter();
    void KeywordSearch();
    // The lists read again with the same filter or keyword, to show what other stations sharing the store
    // changed; the checked orders and each list's current row stay as they were.
    void Refill();

    QList<int> HighlightedRows() const;
    void SelectAll();
    void CheckHighlighted(bool checked);
    void ToggleHighlighted();
    void MarkHighlighted(const QString& status);
    void SetHighlightedFlag(bool waybill, bool printed);

  signals:
    // A list asked for its context menu at that global point; it is the current list now.
    void contextMenuRequested(OrderListId list, const QPoint& at);
    // The detail panel should show the current row of this list.
    void showDetail(OrderListId list);

  private:
    void Connect(OrderListId id, QTableView* view);
    // The query narrowed to the chosen shop, when one is chosen.
    void LimitToChosenShop(QString* sql, QVariantList* values) const;

    AppSession& session_;
    OrderLists& lists_;
    QList<QTableView*> views_;
    QComboBox* time_filter_;
    QLineEdit* keyword_edit_;
    QComboBox* shop_filter_;
    OrderStore* store_ = nullptr;
    OrderListId current_ = OrderListId::kWaiting;
    OrderListId shown_ = OrderListId::kWaiting;
};

}  // namespace oa
