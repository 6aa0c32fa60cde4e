#include "orders/CommandDispatcher.h"

#include "orders/OrderColumns.h"
#include "orders/OrderEdits.h"
#include "orders/OrderListModel.h"

namespace oa {

QString MergeKey(const QString& buyer, const QString& receiver) {
    return buyer + QStringLiteral("☆  |@+@| ") + receiver;
}

SelectedOrders CollectOrders(Command command, OrderListModel& list, const ReprintQuestion& ask) {
    SelectedOrders selected;
    enum class Reprint { kAsk, kAll, kNone } mode = Reprint::kAsk;
    auto collect = [&](int row) {
        selected.rows.append(row);
        selected.order_numbers.append(list.Cell(row, Col(OrderColumn::kOrderNumber)));
        selected.line_ids.append(list.Cell(row, Col(OrderColumn::kLineIds)));
        selected.carriers.append(list.Cell(row, Col(OrderColumn::kCarrier)));
        selected.waybill_numbers.append(list.Cell(row, Col(OrderColumn::kWaybillNumber)));
        if (command == Command::kShip) {
            selected.buyers.append(list.Cell(row, Col(OrderColumn::kBuyer)));
        } else {
            selected.merge_keys.append(MergeKey(list.Cell(row, Col(OrderColumn::kBuyer)),
                                                list.Cell(row, Col(OrderColumn::kReceiver))));
        }
    };
    for (int row = 0; row < list.rowCount(); ++row) {
        if (!list.IsChecked(row)) continue;
        switch (command) {
            case Command::kPrintWaybills:
            case Command::kPrintDeliveryNotes: {
                const bool waybill = command == Command::kPrintWaybills;
                const QString flag = list.Cell(row, Col(waybill ? OrderColumn::kWaybillPrintState
                                                                : OrderColumn::kDeliveryNotePrintState));
                if (flag == kNotPrinted || mode == Reprint::kAll) {
                    collect(row);
                } else if (mode == Reprint::kNone) {
                    list.SetChecked(row, false);
                } else {
                    const QString printed = waybill ? QStringLiteral(
                                                          "已经打印过快递单，按是键打印全部勾选订单，否键跳过"
                                                          "已打印订单，取消键忽略当前订单提示。")
                                                    : QStringLiteral(
                                                          "已经打印过发货单，按是键打印全部勾选订单，否键跳过"
                                                          "已打印订单，取消键忽略当前订单提示。");
                    const int answer = ask(QStringLiteral("订单号：") +
                                           list.Cell(row, Col(OrderColumn::kOrderNumber)) + printed);
                    if (answer == 0) {
                        mode = Reprint::kAll;
                        collect(row);
                    } else if (answer == 1) {
                        mode = Reprint::kNone;
                        list.SetChecked(row, false);
                    } else {
                        collect(row);
                    }
                }
                break;
            }
            case Command::kShip:
                if (!list.Cell(row, Col(OrderColumn::kCarrier)).isEmpty()) {
                    collect(row);
                } else {
                    list.SetChecked(row, false);
                }
                break;
            case Command::kEditLogistics:
            case Command::kExportPicking:
            case Command::kDelete:
                collect(row);
                break;
            default:
                break;
        }
    }
    return selected;
}

QString NothingSelectedMessage(Command command) {
    switch (command) {
        case Command::kPrintWaybills:
        case Command::kPrintDeliveryNotes:
            return QStringLiteral("未选择要打印的订单");
        case Command::kShip:
            return QStringLiteral("未选择要发货的订单，或者所选订单没有填写快递单号码。");
        case Command::kEditLogistics:
            return QStringLiteral("未选择要修改物流的订单");
        case Command::kExportPicking:
            return QStringLiteral("未选择要导出的订单");
        case Command::kDelete:
            return QStringLiteral("未选择要删除的订单");
        default:
            return {};
    }
}

}  // namespace oa
