#include "orders/PrintStates.h"

#include "orders/OrderColumns.h"
#include "orders/OrderListModel.h"
#include "store/OrderStore.h"

namespace oa {

bool RefreshPrintStates(OrderStore& store, OrderListModel& list) {
    for (int row = 0; row < list.rowCount(); ++row) {
        if (!list.IsChecked(row)) continue;
        RecordCursor cursor =
            store.Query(QStringLiteral("SELECT 快递单打印状态, 发货单打印状态 FROM 订单详表 WHERE ID=?"),
                        {list.RowId(row)});
        if (!cursor.Ok()) return false;
        if (!cursor.Next()) continue;  // deleted elsewhere: the print run finds it gone
        list.SetCell(row, Col(OrderColumn::kWaybillPrintState),
                     cursor.Text(QStringLiteral("快递单打印状态")));
        list.SetCell(row, Col(OrderColumn::kDeliveryNotePrintState),
                     cursor.Text(QStringLiteral("发货单打印状态")));
        cursor.Close();
    }
    return true;
}

}  // namespace oa
