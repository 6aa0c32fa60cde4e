#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "orders/OrderColumns.h"

namespace oa {

class OrderListModel;

// The work the dispatcher collected from the checked rows, one entry per row in row order.
struct SelectedOrders {
    QList<int> rows;
    QStringList order_numbers;
    QStringList line_ids;
    QStringList carriers;
    QStringList waybill_numbers;
    QStringList merge_keys;
    QStringList buyers;

    void Clear() { *this = SelectedOrders(); }
    bool IsEmpty() const { return order_numbers.isEmpty(); }
};

// 买家会员名 + kMergeKeySeparator + 收货人信息: two rows with the same key go to the same buyer at the same
// address. An order of an added shop ends its key with kShopKeySeparator + the shop, so orders of two shops
// never share a parcel, whoever bought them.
inline const QString kMergeKeySeparator = QStringLiteral("☆  |@+@| ");
inline const QString kShopKeySeparator =
    QStringLiteral("\x1e");  // a control character: never in the receiver
QString MergeKey(const QString& buyer, const QString& receiver, const QString& shop = {});

// How a command over the checked rows collects them.
struct SelectionRule {
    // The print state whose printed rows bring the reprint question, and the question after the order number;
    // none asks nothing.
    std::optional<OrderColumn> reprint_state = std::nullopt;
    QString reprint_text = {};
    // Rows without a carrier are unchecked and left out.
    bool needs_carrier = false;
    // Said when nothing was collected.
    QString nothing_selected = {};
};

// The rules of the dispatcher's commands.
namespace selection {
const SelectionRule& PrintWaybills();
const SelectionRule& PrintDeliveryNotes();
const SelectionRule& Ship();
const SelectionRule& EditLogistics();
const SelectionRule& ExportPicking();
const SelectionRule& Delete();
const SelectionRule& RecycleEwaybills();
}  // namespace selection

// The reprint question for a printed row: Yes (0) reprints all, No (1) skips all printed, Cancel (2) takes
// this one and asks again at the next.
using ReprintQuestion = std::function<int(const QString& text)>;

// Collects the checked rows of the list by the rule; rows the rule leaves out are unchecked.
SelectedOrders CollectOrders(const SelectionRule& rule, OrderListModel& list, const ReprintQuestion& ask);

// The same rule where nobody can be asked (the command line, a scheduled job): rows without a carrier are
// taken out when the rule needs one, and printed rows unless `reprint` takes them all (the answer Yes) or
// not (No). Returns the order numbers of the printed rows left out.
QStringList ApplyRuleUnasked(const SelectionRule& rule, const OrderListModel& list, QList<int>* rows,
                             bool reprint);

}  // namespace oa
