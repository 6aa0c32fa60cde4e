#include "gui/printing/InteractiveReport.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include "common/Notifier.h"
#include "gui/printing/ReportPreviewWindow.h"
#include "gui/shell/Dialogs.h"
#include "printing/RenderedJob.h"

namespace oa {

const Dialogs& InteractiveReport::DialogHooks() const {
    static const Dialogs system_dialogs;  // no answerers: it only ever shows the system's dialogs
    return dialogs_ ? *dialogs_ : system_dialogs;
}

bool InteractiveReport::Fail() {
    if (notifier_) notifier_->Notify(LastError(), QStringLiteral("打印失败"));
    return false;
}

bool InteractiveReport::Print(bool show_dialog) {
    // A name the system does not know would quietly become a PDF printer with no file: nothing would
    // come out, and the user would not know.
    const QString& name = Printer().printer_name;
    const QPrinterInfo target =
        name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (target.isNull() && !show_dialog) {
        error_ =
            name.isEmpty() ? QStringLiteral("没有可用的打印机") : QStringLiteral("找不到打印机：") + name;
        return Fail();
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!target.isNull()) printer.setPrinterName(target.printerName());
    // Offsets are the template's business: the page starts at the paper's corner, not the margin.
    printer.setFullPage(true);
    printer.setDocName(QFileInfo(FilePath()).completeBaseName());
    if (show_dialog && !DialogHooks().AskPrinter(printer, parent_)) return false;
    // Printed to a file: the file is read as well as looked at.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return (Render(printer) && RepairPdfText(printer.outputFileName())) || Fail();
    return SubmitReport(*this, printer.printerName(), &error_) || Fail();
}

bool InteractiveReport::PrintPreview(bool modal, std::function<bool()> print) {
    if (!Prepare()) return Fail();
    auto* window = new ReportPreviewWindow(*this, notifier_, parent_, std::move(print));
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        window->exec();
    } else {
        window->show();
    }
    return true;
}

}  // namespace oa
