#include "gui/printing/PrintWindowSteps.h"

#include <QPrinterInfo>

namespace oa {

void FillPrinters(QComboBox* printers, const QString& remembered) {
    printers->addItems(QPrinterInfo::availablePrinterNames());
    int chosen = printers->findText(remembered);
    // A printer chosen before and since removed leaves the choice to the seller ("请先选择打印机"): a job
    // must not go to another printer unasked. One who never chose gets the default.
    if (chosen < 0 && remembered.isEmpty()) {
        chosen = printers->findText(QPrinterInfo::defaultPrinterName());
        if (chosen < 0 && printers->count() == 1) chosen = 0;
    }
    printers->setCurrentIndex(chosen);
}

bool AddressesConfirmed(const QList<WaybillOrder>& orders, MessageBoxes& boxes, const QString& question) {
    const QStringList incomplete = IncompleteAddresses(orders);
    if (incomplete.isEmpty()) return true;
    return boxes.IconMessageBox(
               QStringLiteral("以下订单的收件地址不完整（没有电话、省市或街道）：\r\n") +
                   incomplete.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") + question,
               QStringLiteral("地址不完整"), MessageButtons::kYesNo, MessageIcon::kWarning, 1) == 0;
}

void TellLost(const QString& lost, MessageBoxes& boxes) {
    if (lost.isEmpty()) return;
    boxes.IconMessageBox(lost + QStringLiteral("，本站没有打印这些订单。"), QStringLiteral("重复打印提示"),
                         MessageButtons::kOk, MessageIcon::kWarning);
}

PrintRunHooks PrintAgainQuestion(bool waybill, MessageBoxes& boxes) {
    PrintRunHooks hooks;
    hooks.print_again = [waybill, &boxes](const QStringList& numbers) {
        return boxes.IconMessageBox(
                   QStringLiteral("以下订单刚刚在另一台电脑上打印过%1：\r\n")
                           .arg(waybill ? QStringLiteral("快递单") : QStringLiteral("发货单")) +
                       numbers.join(QStringLiteral("\r\n")) +
                       QStringLiteral("\r\n\r\n按是键照样打印，否键跳过这些订单。"),
                   QStringLiteral("重复打印提示"), MessageButtons::kYesNo, MessageIcon::kQuestion, 1) == 0;
    };
    // Another station's claim lapses by itself after its lease; taking it over now is for a station the
    // seller knows is gone.
    hooks.take_over = [&boxes](const QString& held_elsewhere) {
        return boxes.IconMessageBox(
                   held_elsewhere + QStringLiteral("。\r\n\r\n那台电脑已经关掉或死机时按是键接过来打印，"
                                                   "否键跳过这些订单。"),
                   QStringLiteral("重复打印提示"), MessageButtons::kYesNo, MessageIcon::kQuestion, 1) == 0;
    };
    return hooks;
}

}  // namespace oa
