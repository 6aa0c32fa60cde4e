#pragma once

#include <QComboBox>
#include <optional>

#include "gui/printing/ReportEngine.h"
#include "gui/shell/MessageBoxes.h"
#include "orders/PrintClaim.h"

namespace oa {

// The steps the print windows share.

// A print needs a printer chosen in the window; without one the seller is told, not left guessing.
inline bool PrinterChosen(const QComboBox* printers, MessageBoxes& boxes) {
    if (printers->currentIndex() >= 0) return true;
    boxes.IconMessageBox(QStringLiteral("请先选择打印机"), QStringLiteral("提示"), MessageButtons::kOk,
                         MessageIcon::kWarning);
    return false;
}

// The modal preview of a loaded job; a failure is told.
inline void ShowPreview(ReportEngine& report, MessageBoxes& boxes) {
    if (!report.PrintPreview(true)) boxes.Notify(report.LastError(), QStringLiteral("预览失败"));
}

// Claims the run's orders (see PrintClaim). Orders another station printed since the reprint check are asked
// about once: Yes prints them again, No leaves them out. The positions to leave out; nullopt when the store
// failed and nothing may print.
std::optional<QList<int>> ClaimForPrint(OrderStore& store, bool waybill, const QList<PrintClaim>& orders,
                                        const QStringList& order_numbers, const QString& flag,
                                        MessageBoxes& boxes);

// Drops the positions (ascending) from each list given.
template <typename... Lists>
void DropPositions(const QList<int>& positions, Lists&... lists) {
    for (qsizetype k = positions.size() - 1; k >= 0; --k) (lists.removeAt(positions[k]), ...);
}

}  // namespace oa
