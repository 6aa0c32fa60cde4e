#include "orders/CommandDispatcher.h"

#include "orders/OrderColumns.h"
#include "orders/OrderEdits.h"
#include "orders/OrderListModel.h"

namespace oa {

QString MergeKey(const QString& buyer, const QString& receiver, const QString& shop) {
    // Stored and printed text drops control characters, so a receiver never holds the separator.
    if (shop.isEmpty()) return buyer + kMergeKeySeparator + receiver;
    return buyer + kMergeKeySeparator + receiver + kShopKeySeparator + shop;
}

namespace selection {

const SelectionRule& PrintWaybills() {
    static const SelectionRule rule{
        OrderColumn::kWaybillPrintState,
        QStringLiteral(
            "已经打印过快递单，按是键打印全部勾选订单，否键跳过已打印订单，取消键忽略当前订单提示。"),
        false, QStringLiteral("未选择要打印的订单")};
    return rule;
}

const SelectionRule& PrintDeliveryNotes() {
    static const SelectionRule rule{
        OrderColumn::kDeliveryNotePrintState,
        QStringLiteral(
            "已经打印过发货单，按是键打印全部勾选订单，否键跳过已打印订单，取消键忽略当前订单提示。"),
        false, QStringLiteral("未选择要打印的订单")};
    return rule;
}

const SelectionRule& Ship() {
    static const SelectionRule rule{
        std::nullopt, {}, true, QStringLiteral("未选择要发货的订单，或者所选订单没有填写快递单号码。")};
    return rule;
}

const SelectionRule& EditLogistics() {
    static const SelectionRule rule{std::nullopt, {}, false, QStringLiteral("未选择要修改物流的订单")};
    return rule;
}

const SelectionRule& ExportPicking() {
    static const SelectionRule rule{std::nullopt, {}, false, QStringLiteral("未选择要导出的订单")};
    return rule;
}

const SelectionRule& RecycleEwaybills() {
    static const SelectionRule rule{std::nullopt, {}, false, QStringLiteral("未选择要回收单号的订单")};
    return rule;
}

const SelectionRule& Delete() {
    static const SelectionRule rule{std::nullopt, {}, false, QStringLiteral("未选择要删除的订单")};
    return rule;
}

}  // namespace selection

namespace {

bool MissesCarrier(const SelectionRule& rule, const OrderListModel& list, int row) {
    return rule.needs_carrier && list.Cell(row, Col(OrderColumn::kCarrier)).isEmpty();
}

bool PrintedBefore(const SelectionRule& rule, const OrderListModel& list, int row) {
    return rule.reprint_state && list.Cell(row, Col(*rule.reprint_state)) != kNotPrinted;
}

}  // namespace

QStringList ApplyRuleUnasked(const SelectionRule& rule, const OrderListModel& list, QList<int>* rows,
                             bool reprint) {
    QStringList printed;
    rows->removeIf([&](int row) {
        if (MissesCarrier(rule, list, row)) return true;
        if (reprint || !PrintedBefore(rule, list, row)) return false;
        printed.append(list.Cell(row, Col(OrderColumn::kOrderNumber)));
        return true;
    });
    return printed;
}

SelectedOrders CollectOrders(const SelectionRule& rule, OrderListModel& list, const ReprintQuestion& ask) {
    SelectedOrders selected;
    enum class Reprint { kAsk, kAll, kNone } mode = Reprint::kAsk;
    auto collect = [&](int row) {
        selected.rows.append(row);
        selected.order_numbers.append(list.Cell(row, Col(OrderColumn::kOrderNumber)));
        selected.line_ids.append(list.Cell(row, Col(OrderColumn::kLineIds)));
        selected.carriers.append(list.Cell(row, Col(OrderColumn::kCarrier)));
        selected.waybill_numbers.append(list.Cell(row, Col(OrderColumn::kWaybillNumber)));
        selected.buyers.append(list.Cell(row, Col(OrderColumn::kBuyer)));
        selected.merge_keys.append(MergeKey(list.Cell(row, Col(OrderColumn::kBuyer)),
                                            list.Cell(row, Col(OrderColumn::kReceiver)),
                                            list.Cell(row, Col(OrderColumn::kShop))));
    };
    for (int row = 0; row < list.rowCount(); ++row) {
        if (!list.IsChecked(row)) continue;
        if (MissesCarrier(rule, list, row)) {
            list.SetChecked(row, false);
            continue;
        }
        if (!PrintedBefore(rule, list, row) || mode == Reprint::kAll) {
            collect(row);
            continue;
        }
        if (mode == Reprint::kNone) {
            list.SetChecked(row, false);
            continue;
        }
        const int answer = ask(QStringLiteral("订单号：") + list.Cell(row, Col(OrderColumn::kOrderNumber)) +
                               rule.reprint_text);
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
    return selected;
}

}  // namespace oa
