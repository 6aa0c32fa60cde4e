#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace oa {

class OrderListModel;

// The work the dispatcher collected from the checked rows, one entry per row in row order.
struct SelectedOrders {
    QList<int> rows;
    QStringList order_numbers;
    QStringList line_ids;
    QStringList carriers;
    QStringList waybill_numbers;
    QStringList merge_keys;  // not for command 5
    QStringList buyers;      // command 5 only

    void Clear() { *this = SelectedOrders(); }
    bool IsEmpty() const { return order_numbers.isEmpty(); }
};

// 买家会员名 + "☆  |@+@| " + 收货人信息: two rows with the same key go to the same buyer at the same address.
QString MergeKey(const QString& buyer, const QString& receiver);

enum class Command {
    kPrintWaybills = 3,
    kPrintDeliveryNotes = 4,
    kShip = 5,
    kEditLogistics = 6,
    kExportPicking = 11,
    kShortNames = 12,
    kSuppliers = 13,
    kDelete = 14,
    kBatchMemo = 15,
};

// The reprint question for a printed row: Yes (0) reprints all, No (1) skips all printed, Cancel (2) takes
// this one and asks again at the next.
using ReprintQuestion = std::function<int(const QString& text)>;

// Collects the checked rows of the list for the command. Rows skipped for commands 3, 4 and 5 are unchecked.
SelectedOrders CollectOrders(Command command, OrderListModel& list, const ReprintQuestion& ask);

// The message for a command that collected nothing; empty for commands that show none.
QString NothingSelectedMessage(Command command);

}  // namespace oa
