#pragma once

#include "printing/report/ReportDocument.h"

class QWidget;

namespace oa {

class Notifier;

// The report object the print windows use: the document plus printing through the system's printers
// and the preview window. Failures (a missing or broken template, a failed query, no records, no such
// printer) are told through the notifier and reported false, never printed as an empty job.
class ReportEngine : public ReportDocument {
  public:
    explicit ReportEngine(Notifier* notifier = nullptr, QWidget* parent = nullptr)
        : notifier_(notifier), parent_(parent) {}

    // Prints every record on Printer().printer_name (the system default when empty); with show_dialog
    // the user picks the printer first. Returns once the job is spooled.
    bool Print(bool show_dialog);
    // The preview window; with modal it returns when the window is closed.
    bool PrintPreview(bool modal);

  private:
    bool Fail();
    Notifier* notifier_;
    QWidget* parent_;
};

}  // namespace oa
