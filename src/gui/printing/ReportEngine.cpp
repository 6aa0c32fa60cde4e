/*
 * Prints the engine's report on a system printer or opens it in the preview window; each failure
 * path ends in Fail, which tells the notifier, when one was given, the LastError() text and
 * returns false.
 */
#include "gui/printing/ReportEngine.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include "common/Notifier.h"
#include "gui/printing/ReportPreviewWindow.h"

namespace oa {

bool ReportEngine::Fail() {
    if (notifier_) notifier_->Notify(LastError(), QStringLiteral("打印失败"));
    return false;
}

bool ReportEngine::Print(bool show_dialog) {
    QPrinter printer(QPrinter::HighResolution);
    if (!Printer().printer_name.isEmpty()) {
        printer.setPrinterName(Printer().printer_name);
        // A printer name the system does not know is refused before any dialog opens, with error_
        // set so Fail has the message to show.
        if (!printer.isValid()) {
            error_ = QStringLiteral("找不到打印机：") + Printer().printer_name;
            return Fail();
        }
    }
    // Offsets are the template's business: the page starts at the paper's corner, not the margin.
    printer.setFullPage(true);
    printer.setDocName(QFileInfo(FilePath()).completeBaseName());
    if (show_dialog) {
        QPrintDialog dialog(&printer, parent_);
        // A cancelled dialog returns false without any notification.
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    // Fail runs only when Render returns false.
    return Render(printer) || Fail();
}

bool ReportEngine::PrintPreview(bool modal) {
    // The preview opens only once Prepare succeeds; in both modes the window deletes itself when
    // closed.
    if (!Prepare()) return Fail();
    auto* window = new ReportPreviewWindow(*this, notifier_, parent_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        window->exec();
    } else {
        window->show();
    }
    return true;
}

}  // namespace oa
