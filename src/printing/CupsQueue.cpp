/*
 * Wrappers that load the print library on demand and forward to it; when it will not load,
 * submission returns the loader's reason untaken and the default queue reads empty.
 */
#include "printing/CupsQueue.h"

#include "printing/library/PrintLibrary.h"

namespace oa {

QueuedJob SubmitToQueue(const QString& printer, const QString& file, const QString& title,
                        const QString& format, const JobOptions& options) {
    QString why;
    const PrintLibrary* library = LoadPrintLibrary(&why);
    if (!library) return {false, 0, why};
    return library->submit_to_queue(printer, file, title, format, options);
}

QString DefaultQueue() {
    const PrintLibrary* library = LoadPrintLibrary(nullptr);
    return library ? library->default_queue() : QString();
}

}  // namespace oa
