#pragma once

#include <functional>

#include "printing/report/ReportDocument.h"

class QWidget;

namespace oa {

class Dialogs;
class Notifier;

// The report object the print windows use: the document plus printing through the system's printers
// and the preview window. Failures (a missing or broken template, a failed query, no records, no such
// printer) are told through the notifier and reported false, never printed as an empty job.
class InteractiveReport : public ReportDocument {
  public:
    // Without dialog hooks, the print and file dialogs are the system's own.
    explicit InteractiveReport(Notifier* notifier = nullptr, QWidget* parent = nullptr,
                               const Dialogs* dialogs = nullptr)
        : notifier_(notifier), parent_(parent), dialogs_(dialogs) {}

    // Prints every record on Printer().printer_name (the system default when empty); with show_dialog
    // the user picks the printer, or a file, first. True once the print system took the job (or the file
    // is written); a queue that refuses it is told with the print system's reason.
    bool Print(bool show_dialog);
    // The preview window; with modal it returns when the window is closed. With print, the preview's 打印
    // runs that (a print window's own run) rather than printing the pages shown.
    bool PrintPreview(bool modal, std::function<bool()> print = {});
    // The file and print dialogs of the session; a default when none was given.
    const Dialogs& DialogHooks() const;

  private:
    bool Fail();
    Notifier* notifier_;
    QWidget* parent_;
    const Dialogs* dialogs_;
};

}  // namespace oa
