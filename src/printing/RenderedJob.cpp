#include "printing/RenderedJob.h"

#include <QFile>
#include <QFileInfo>

#include "printing/library/PrintLibrary.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportPdfRun.h"

namespace oa {

bool RenderedJob::Render(ReportDocument& report, QString* error) {
    if (!dir_.isValid()) {
        *error = QStringLiteral("无法建立临时文件夹：") + dir_.errorString();
        return false;
    }
    pdf_ = dir_.filePath(QStringLiteral("job.pdf"));
    if (report.RenderToPdf(pdf_)) return true;
    *error = report.LastError();
    return false;
}

bool RenderedJob::RenderParts(ReportDocument& report, qsizetype count,
                              const std::function<bool(qsizetype, QString*)>& load, QString* error,
                              int* pages) {
    if (pages) *pages = 0;
    QStringList parts;
    const auto remove_parts = [&parts] {
        for (qsizetype k = 1; k < parts.size(); ++k) QFile::remove(parts[k]);
    };
    for (qsizetype k = 0; k < count; ++k) {
        if (!load(k, error)) {
            remove_parts();
            return false;
        }
        if (k == 0) {
            if (!Render(report, error)) return false;
            parts.append(pdf_);
        } else {
            const QString part = dir_.filePath(QStringLiteral("part-%1.pdf").arg(k));
            parts.append(part);
            if (!report.RenderToPdf(part)) {
                *error = report.LastError();
                remove_parts();
                return false;
            }
        }
        if (pages) *pages += report.PageCount();
    }
    if (parts.size() < 2) return !parts.isEmpty();
    const PrintLibrary* library = LoadPrintLibrary(error);
    const bool joined = library && library->join_pdfs(parts, pdf_, error);
    remove_parts();
    return joined;
}

RenderedJob::RenderedJob() = default;
RenderedJob::~RenderedJob() = default;

bool RenderedJob::AddPages(ReportDocument& report, QString* error) {
    if (!dir_.isValid()) {
        *error = QStringLiteral("无法建立临时文件夹：") + dir_.errorString();
        return false;
    }
    if (!pages_)
        pages_ = std::make_unique<ReportPdfRun>(dir_.filePath(QStringLiteral("pages-%1.pdf").arg(++runs_)));
    return pages_->Add(report, error);
}

bool RenderedJob::FinishPages(ReportDocument& report, QString* error) {
    if (!pages_) {
        *error = QStringLiteral("没有可打印的记录");
        return false;
    }
    const bool finished = pages_->Finish(report, error);
    if (finished) pdf_ = pages_->Path();
    pages_.reset();
    return finished;
}

void RenderedJob::DropPages() {
    if (!pages_) return;
    const QString path = pages_->Path();
    pages_.reset();
    QFile::remove(path);
}

int RenderedJob::PagesAdded() const {
    return pages_ ? pages_->PageCount() : 0;
}

QueuedJob RenderedJob::Submit(const QString& printer, const QString& title, const JobOptions& options) const {
    return SubmitToQueue(printer, pdf_, title, QStringLiteral("application/pdf"), options);
}

bool RenderedJob::KeepCopy(const QString& path, QString* error) const {
    QString target = path;
    const QFileInfo info(path);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(" (%1).").arg(n) +
                 info.suffix();
    QFile source(pdf_);
    if (source.copy(target)) return true;
    *error = source.errorString();
    return false;
}

bool SubmitReport(ReportDocument& report, const QString& printer, QString* error) {
    RenderedJob job;
    if (!job.Render(report, error)) return false;
    const QueuedJob queued = job.Submit(printer, QFileInfo(report.FilePath()).completeBaseName());
    if (!queued.taken) *error = queued.error;
    return queued.taken;
}

}  // namespace oa
