#pragma once

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "gui/printing/InteractiveReport.h"
#include "gui/shell/MessageBoxes.h"
#include "printing/PrintRun.h"
#include "printing/WaybillList.h"

namespace oa {

// The steps the print windows share.

// A print needs a printer chosen in the window; without one the seller is told, not left guessing.
inline bool PrinterChosen(const QComboBox* printers, MessageBoxes& boxes) {
    if (printers->currentIndex() >= 0) return true;
    boxes.IconMessageBox(QStringLiteral("请先选择打印机"), QStringLiteral("提示"), MessageButtons::kOk,
                         MessageIcon::kWarning);
    return false;
}

// A parcel sent to half an address costs the seller: the orders without a phone, a province or city, or a
// street are named before anything is printed, with question after them; true to go on.
bool AddressesConfirmed(const QList<WaybillOrder>& orders, MessageBoxes& boxes, const QString& question);

// Fills the printer box with the system's printers and chooses the one the window last printed on; when none
// was ever chosen, the system's default, else the only one there is.
void FillPrinters(QComboBox* printers, const QString& remembered);

// The modal preview of a loaded job; a failure is told. With print, the preview's 打印 runs it (the
// window's own print run) instead of printing the pages it shows.
inline void ShowPreview(InteractiveReport& report, MessageBoxes& boxes, std::function<bool()> print = {}) {
    if (!report.PrintPreview(true, std::move(print)))
        boxes.Notify(report.LastError(), QStringLiteral("预览失败"));
}

// The questions for orders another station printed since the reprint check, or holds now: Yes prints
// them (takes them over), No leaves them out.
PrintRunHooks PrintAgainQuestion(bool waybill, MessageBoxes& boxes);

// Orders another station took over while this one was stopped (a run's lost text): told, when there were.
void TellLost(const QString& lost, MessageBoxes& boxes);

// While a run goes, its button is disabled and the flag set, so a queued click starts nothing.
class RunGuard {
  public:
    RunGuard(bool& running, QPushButton* button) : running_(running), button_(button) {
        running_ = true;
        if (button_) button_->setEnabled(false);
    }
    ~RunGuard() {
        running_ = false;
        if (button_) button_->setEnabled(true);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

  private:
    bool& running_;
    QPointer<QPushButton> button_;
};

}  // namespace oa
