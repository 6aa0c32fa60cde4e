#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "printing/CupsQueue.h"

namespace oa {

class ReportDocument;

// A laid-out report rendered once as PDF by our engine (its text layer reads as printed), then handed to a
// print queue and, once the queue took it, kept as a copy where the caller wants one (the archive).
class RenderedJob {
  public:
    // False with the report's reason.
    bool Render(ReportDocument& report, QString* error);
    // One job of several laid-out parts: load(k, error) lays part k out in the report, each part is rendered
    // as it comes and the parts are joined once at the end. pages gets the pages of every part.
    bool RenderParts(ReportDocument& report, qsizetype count,
                     const std::function<bool(qsizetype, QString*)>& load, QString* error,
                     int* pages = nullptr);
    QueuedJob Submit(const QString& printer, const QString& title, const JobOptions& options = {}) const;
    // Copies the rendered PDF to path, replacing nothing: a name already taken gets a number.
    bool KeepCopy(const QString& path, QString* error) const;
    const QString& Pdf() const { return pdf_; }

  private:
    QTemporaryDir dir_;
    QString pdf_;
};

// Renders a laid-out report and hands it to the queue; false with the print system's reason.
bool SubmitReport(ReportDocument& report, const QString& printer, QString* error);

}  // namespace oa
