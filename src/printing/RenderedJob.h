#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "printing/CupsQueue.h"

namespace oa {

class ReportDocument;
class ReportPdfRun;

// A laid-out report rendered once as PDF by our engine (its text layer reads as printed), then handed to a
// print queue and, once the queue took it, kept as a copy where the caller wants one (the archive).
class RenderedJob {
  public:
    RenderedJob();
    ~RenderedJob();
    // False with the report's reason.
    bool Render(ReportDocument& report, QString* error);
    // One job of several laid-out parts: load(k, error) lays part k out in the report, each part is rendered
    // as it comes and the parts are joined once at the end. pages gets the pages of every part.
    bool RenderParts(ReportDocument& report, qsizetype count,
                     const std::function<bool(qsizetype, QString*)>& load, QString* error,
                     int* pages = nullptr);
    // The job laid out piece by piece into one file, for a run whose data comes in while it lays out:
    // AddPages paints the report as it is laid out now after what is painted; FinishPages makes the job
    // of it; DropPages forgets it.
    bool AddPages(ReportDocument& report, QString* error);
    bool FinishPages(ReportDocument& report, QString* error);
    void DropPages();
    int PagesAdded() const;
    QueuedJob Submit(const QString& printer, const QString& title, const JobOptions& options = {}) const;
    // Copies the rendered PDF to path, replacing nothing: a name already taken gets a number.
    bool KeepCopy(const QString& path, QString* error) const;
    const QString& Pdf() const { return pdf_; }

  private:
    QTemporaryDir dir_;
    QString pdf_;
    std::unique_ptr<ReportPdfRun> pages_;
    int runs_ = 0;
};

// Renders a laid-out report and hands it to the queue; false with the print system's reason.
bool SubmitReport(ReportDocument& report, const QString& printer, QString* error);

}  // namespace oa
