#pragma once

#include <QProgressDialog>
#include <QString>

#include "common/RunWatch.h"
#include "sync/OrderDownload.h"

class QLabel;
class QProgressBar;

namespace oa {

// Long work in a window: a progress with counts and 取消 comes up once the work has lasted half a second,
// and the watch hands the work its progress and the seller's 取消. The window stays responsive between
// the steps the work tells of.
class ProgressRun {
  public:
    // The label reads "<what>：<done> / <total> <unit>".
    ProgressRun(QWidget* parent, QString what, QString unit);
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    const RunWatch& Watch() const { return watch_; }
    bool Cancelled() const { return dialog_.wasCanceled(); }

  private:
    QProgressDialog dialog_;
    QString what_;
    QString unit_;
    RunWatch watch_;
};

// Progress of a download in a window: the phase as the caller shows it, the counter and the bar. The window
// repaints as the bar moves, since the run holds the event loop between its network waits.
DownloadProgress WindowProgress(std::function<void(const QString&)> phase, QLabel* counter,
                                QProgressBar* bar);

}  // namespace oa
