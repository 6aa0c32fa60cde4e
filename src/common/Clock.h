#pragma once

#include <QDateTime>

namespace oa {

// The one source of "now". Token ages, print times and filters all read it, so tests can set the time.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

class SystemClock final : public Clock {
  public:
    QDateTime Now() const override;
};

class ManualClock final : public Clock {
  public:
    explicit ManualClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }
    void Set(QDateTime now) { now_ = std::move(now); }
    void AdvanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }

  private:
    QDateTime now_;
};

}  // namespace oa
