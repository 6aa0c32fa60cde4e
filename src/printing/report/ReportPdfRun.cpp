/*
 * Collects the pages of several prepared reports into one PDF. The writer and painter start with
 * the first report that has pages, which also fixes the page size. Each Add paints after the pages
 * already there, and Finish ends the painter and repairs the text layer once.
 */
#include "printing/report/ReportPdfRun.h"

#include <QPageLayout>
#include <QPageSize>

#include "printing/report/ReportDocument.h"

namespace oa {

ReportPdfRun::ReportPdfRun(const QString& path) : path_(path) {}

ReportPdfRun::~ReportPdfRun() {
    if (painter_.isActive()) painter_.end();
}

bool ReportPdfRun::Add(ReportDocument& report, QString* error) {
    if (!report.Prepare()) {
        *error = report.LastError();
        return false;
    }
    if (report.PageCount() == 0) return true;
    if (!writer_) {
        writer_ = std::make_unique<QPdfWriter>(path_);
        ReportDocument::SetUpPdf(*writer_);
        writer_->setPageLayout(QPageLayout(
            QPageSize(report.Template().paper_mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF()));
        if (!painter_.begin(writer_.get())) {
            *error = QStringLiteral("打印机无法开始打印");
            return false;
        }
    }
    for (int page = 0; page < report.PageCount(); ++page) {
        // pages_ counts across every Add, so only the file's very first page skips newPage.
        if (pages_++ > 0) writer_->newPage();
        report.RenderPage(painter_, page, false);
    }
    return true;
}

bool ReportPdfRun::Finish(ReportDocument& report, QString* error) {
    if (!writer_ || pages_ == 0) {
        *error = QStringLiteral("没有可打印的记录");
        return false;
    }
    if (!painter_.end()) {
        *error = QStringLiteral("无法写入打印文件：") + path_;
        return false;
    }
    // The writer is released after the painter ends and before the repair rewrites the file.
    writer_.reset();
    if (report.RepairPdfText(path_)) return true;
    *error = report.LastError();
    return false;
}

}  // namespace oa
