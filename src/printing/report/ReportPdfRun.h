#pragma once

#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <memory>

namespace oa {

class ReportDocument;

// One PDF painted in pieces: each Add paints the pages of the report as it is laid out now (its rows and
// parameters of the moment, the template's paper), after those already painted; Finish ends the file and
// repairs its text once. A run that lays its job out as its data comes in pays the file's fonts and repair
// once, not once a piece.
class ReportPdfRun {
  public:
    explicit ReportPdfRun(const QString& path);
    ~ReportPdfRun();
    ReportPdfRun(const ReportPdfRun&) = delete;
    ReportPdfRun& operator=(const ReportPdfRun&) = delete;

    // False with the report's reason.
    bool Add(ReportDocument& report, QString* error);
    // False with the reason; report is the last one added (its template's fonts make the text layer).
    bool Finish(ReportDocument& report, QString* error);
    int PageCount() const { return pages_; }
    const QString& Path() const { return path_; }

  private:
    QString path_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    int pages_ = 0;
};

}  // namespace oa
