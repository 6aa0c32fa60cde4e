#pragma once

#include <QComboBox>

#include "gui/printing/ReportEngine.h"
#include "gui/shell/MessageBoxes.h"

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

}  // namespace oa
