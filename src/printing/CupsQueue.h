#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace oa {

// A document handed to a print queue through libcups. Qt's own printer reports success even when the queue
// refuses the job, so a job counts as printed only when CUPS answered without error and the job it made is
// pending, held, processing or completed, not aborted or canceled.
struct QueuedJob {
    bool taken = false;
    int job_id = 0;
    QString error;  // the print system's own reason when not taken
};

// A job option as CUPS names it (PageSize=Custom.76x130mm, Resolution=203dpi).
using JobOptions = QList<QPair<QString, QString>>;

// Sends the file (a PDF unless format says otherwise) to the queue named printer, titled title, with the
// options.
QueuedJob SubmitToQueue(const QString& printer, const QString& file, const QString& title,
                        const QString& format = QStringLiteral("application/pdf"),
                        const JobOptions& options = {});

// The system's default queue; empty when there is none.
QString DefaultQueue();

}  // namespace oa
