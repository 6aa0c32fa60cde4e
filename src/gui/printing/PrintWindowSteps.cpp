#include "gui/printing/PrintWindowSteps.h"

#include "store/OrderStore.h"

namespace oa {

std::optional<QList<int>> ClaimForPrint(OrderStore& store, bool waybill, const QList<PrintClaim>& orders,
                                        const QStringList& order_numbers, const QString& flag,
                                        MessageBoxes& boxes) {
    bool ok = false;
    const QList<int> taken = ClaimPrinted(store, waybill, orders, flag, &ok);
    if (!ok) {
        boxes.Notify(QStringLiteral("打印状态保存失败：") + store.LastError(), QStringLiteral("打印失败"));
        return std::nullopt;
    }
    if (taken.isEmpty()) return QList<int>();
    QStringList numbers;
    for (int i : taken) numbers.append(order_numbers.value(i));
    const int answer = boxes.IconMessageBox(
        QStringLiteral("以下订单刚刚在另一台电脑上打印过%1：\r\n")
                .arg(waybill ? QStringLiteral("快递单") : QStringLiteral("发货单")) +
            numbers.join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\n\r\n按是键照样打印，否键跳过这些订单。"),
        QStringLiteral("重复打印提示"), MessageButtons::kYesNo, MessageIcon::kQuestion, 1);
    if (answer != 0) return taken;
    // Printed again on purpose: they take this run's mark as well.
    const QString sql =
        QStringLiteral("UPDATE 订单详表 SET %1=? WHERE ID=?")
            .arg(waybill ? QStringLiteral("快递单打印状态") : QStringLiteral("发货单打印状态"));
    for (int i : taken) store.Execute(sql, {flag, orders[i].id});
    return QList<int>();
}

}  // namespace oa
