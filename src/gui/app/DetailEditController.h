#pragma once

#include <QObject>

#include "orders/OrderStatus.h"

class QModelIndex;

namespace oa {

class AppSession;
class DetailPanel;
class OrderListsController;
class OrderLists;
class OrderStore;

// The detail panel at work: showing the order of the list's current row, "修改", "上传备注",
// "重新下载", and the two in-place editors over the line list (short name and quantity).
class DetailEditController : public QObject {
    Q_OBJECT
  public:
    DetailEditController(AppSession& session, OrderLists& lists, OrderListsController& list_control,
                         DetailPanel& panel, QObject* parent);

    void SetStore(OrderStore* store) { store_ = store; }
    // Shows the current row of the list, or empties the panel.
    void ShowDetail(OrderListId list);

  private:
    int CurrentRow() const;
    void SaveDetail();
    void UploadMemo();
    void ReloadRemarks();
    void OpenLineEditor(const QModelIndex& index);
    void CommitShortName(bool by_enter);
    void CommitQuantity(bool by_enter);

    AppSession& session_;
    OrderLists& lists_;
    OrderListsController& list_control_;
    DetailPanel& panel_;
    OrderStore* store_ = nullptr;
    int quantity_edit_row_ = -1;  // the row of the shown order whose quantity editor is open
    int short_name_edit_row_ = -1;
    bool quantity_enter_seen_ = false;
    bool short_name_enter_seen_ =
        false;  // Return already handled the edit that editingFinished reports again
};

}  // namespace oa
