#include <cups/cups.h>

#include <QFile>

#include "printing/library/PrintLibrary.h"

namespace oa {
namespace {

// The print system's last refusal in the seller's words, its own text after it.
QString LastCupsError() {
    const QString own = QString::fromUtf8(cupsLastErrorString());
    QString said;
    switch (cupsLastError()) {
        case IPP_STATUS_ERROR_NOT_FOUND:
            said = QStringLiteral("没有这台打印机");
            break;
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            said = QStringLiteral("打印机暂停接收打印任务");
            break;
        case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        case IPP_STATUS_ERROR_FORBIDDEN:
            said = QStringLiteral("没有权限使用这台打印机");
            break;
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        case IPP_STATUS_ERROR_INTERNAL:
            said = QStringLiteral("连不上打印服务");
            break;
        default:
            said = QStringLiteral("打印系统没有接受这个任务");
            break;
    }
    return own.isEmpty() ? said : said + QStringLiteral("（") + own + QStringLiteral("）");
}

// The job's state as the scheduler holds it now; 0 when it cannot be read.
int JobState(int job_id, QString* message) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                     "/jobs/%d", job_id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const kWanted[] = {"job-state", "job-state-message", "job-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");  // frees the request
    int state = 0;
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* attr = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            state = ippGetInteger(attr, 0);
        if (ipp_attribute_t* attr = ippFindAttribute(response, "job-state-message", IPP_TAG_TEXT))
            *message = QString::fromUtf8(ippGetString(attr, 0, nullptr));
        if (message->isEmpty()) {
            if (ipp_attribute_t* attr = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
                *message = QString::fromUtf8(ippGetString(attr, 0, nullptr));
        }
    }
    ippDelete(response);
    return state;
}

}  // namespace

namespace print_library {

QueuedJob SubmitToQueue(const QString& printer, const QString& file, const QString& title,
                        const QString& format, const JobOptions& options) {
    QueuedJob job;
    QFile document(file);
    if (!document.open(QIODevice::ReadOnly)) {
        job.error = QStringLiteral("读不到要打印的文件：") + document.errorString();
        return job;
    }
    const QByteArray queue = printer.toUtf8();
    const QByteArray name = title.toUtf8();
    const QByteArray mime = format.toUtf8();
    cups_option_t* cups_options = nullptr;
    int count = 0;
    for (const auto& [option, value] : options)
        count = cupsAddOption(option.toUtf8().constData(), value.toUtf8().constData(), count, &cups_options);
    job.job_id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), name.constData(), count, cups_options);
    cupsFreeOptions(count, cups_options);
    if (job.job_id <= 0) {
        job.error = LastCupsError();
        return job;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job.job_id, name.constData(),
                          mime.constData(), 1) != HTTP_STATUS_CONTINUE) {
        job.error = LastCupsError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job.job_id, 0);
        return job;
    }
    bool written = true;
    while (written && !document.atEnd()) {
        const QByteArray chunk = document.read(64 * 1024);
        written = !chunk.isEmpty() &&
                  cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.constData(),
                                       static_cast<size_t>(chunk.size())) == HTTP_STATUS_CONTINUE;
    }
    const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
    if (!written || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        job.error = LastCupsError();
        if (job.error.isEmpty()) job.error = QStringLiteral("打印系统没有收下整个文件");
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job.job_id, 0);
        return job;
    }
    QString message;
    const int state = JobState(job.job_id, &message);
    switch (state) {
        case IPP_JSTATE_PENDING:
        case IPP_JSTATE_HELD:
        case IPP_JSTATE_PROCESSING:
        case IPP_JSTATE_STOPPED:  // the queue is paused; the job waits in it
        case IPP_JSTATE_COMPLETED:
            job.taken = true;
            break;
        case 0:
            job.error = QStringLiteral("读不到打印任务的状态：") + LastCupsError();
            break;
        default:
            job.error = message.isEmpty() ? QStringLiteral("打印任务被中止") : message;
            break;
    }
    return job;
}

QString DefaultQueue() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const cups_dest_t* found = cupsGetDest(nullptr, nullptr, count, dests);
    const QString name = found ? QString::fromUtf8(found->name) : QString();
    cupsFreeDests(count, dests);
    return name;
}

}  // namespace print_library
}  // namespace oa
