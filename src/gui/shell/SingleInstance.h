#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace oa {

class RunDirectory;

// One program per run directory: the first start holds a lock in it and listens; a second start finds the
// lock held, asks the first to come to the front and ends. A lock left by a crashed start is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(const RunDirectory& run_dir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this start is the first: it holds the lock and hears later starts. False when another start
    // holds the run directory (it has been asked to show itself).
    bool First();

  signals:
    // A later start asked this one to show its window.
    void showRequested();

  private:
    QString name_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace oa
