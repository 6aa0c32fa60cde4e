#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "session/BackgroundRuns.h"

class QThread;

namespace oa {

class AppSession;

// "自动下载订单": the normal order download, and every fourth time the refund download, run by a timer
// without their windows, on a thread with transports and a store connection of its own (the window stays
// responsive; a renewed token comes back to the session when the run ends). A run never starts while `busy`
// says another download, a print run or a shipment is going; it waits and tries again shortly. The wait for
// the next run starts when a run ends, and again after a download by hand.
class AutoDownload : public QObject {
    Q_OBJECT
  public:
    AutoDownload(AppSession& session, std::function<bool()> busy, QObject* parent = nullptr);
    ~AutoDownload() override;

    // Reads the setting: starts the timer with its interval, or stops it when the setting is off.
    void Apply();
    // A download by hand: the wait starts again.
    void Reset();
    bool Enabled() const { return interval_ms_ > 0; }
    bool Running() const { return running_; }
    QTimer& Timer() { return timer_; }
    // The interval in force; a test shortens it (kept until the next Apply).
    void SetInterval(int ms);
    // The timer's tick: a run now, or a short wait while something else runs.
    void Tick();

  signals:
    void Finished(const AutoDownloadRun& run);

  private:
    void Ended(AutoDownloadRun run);

    AppSession& session_;
    QThread* worker_ = nullptr;
    std::function<bool()> busy_;
    QTimer timer_;
    int interval_ms_ = 0;
    bool running_ = false;
    int runs_ = 0;
    int failures_ = 0;
};

// How long a run waits for the work in its way before it looks again.
inline constexpr int kAutoDownloadBusyRetryMs = 5000;

}  // namespace oa

Q_DECLARE_METATYPE(oa::AutoDownloadRun)
