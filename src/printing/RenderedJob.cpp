#include "printing/RenderedJob.h"

#include <QFile>
#include <QFileInfo>

#include "printing/library/PrintLibrary.h"
#include "printing/report/ReportDocument.h"

namespace oa {

bool RenderedJob::Render(ReportDocument& report, QString* error) {
    if (!dir_.isValid()) {
        *error = QStringLiteral("无法建立临时文件夹：") + dir_.errorString();
        return false;
    }
    pdf_ = dir_.filePath(QStringLiteral("job.pdf"));
    parts_ = 1;
    if (report.RenderToPdf(pdf_)) return true;
    *error = report.LastError();
    return false;
}

bool RenderedJob::Append(ReportDocument& report, QString* error) {
    if (parts_ == 0) return Render(report, error);
    const QString part = dir_.filePath(QStringLiteral("part-%1.pdf").arg(parts_++));
    if (!report.RenderToPdf(part)) {
        *error = report.LastError();
        return false;
    }
    const PrintLibrary* library = LoadPrintLibrary(error);
    const bool joined = library && library->join_pdfs({pdf_, part}, pdf_, error);
    QFile::remove(part);
    return joined;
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
