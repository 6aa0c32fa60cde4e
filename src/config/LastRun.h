#pragma once

#include <QString>

namespace oa {

class RunDirectory;

// Whether the last run of the program in a run directory ended as it should: a mark (配置文件/运行中) is
// laid down while the program runs and taken away when it ends cleanly; a mark found at the start means the
// last run was killed or crashed. The program's messages go to 配置文件/程序日志.txt meanwhile, so the seller
// is told where to look.
class LastRun {
  public:
    explicit LastRun(const RunDirectory& run_dir);
    // Takes the mark away: this run ended cleanly.
    ~LastRun();
    LastRun(const LastRun&) = delete;
    LastRun& operator=(const LastRun&) = delete;

    bool EndedUnexpectedly() const { return ended_unexpectedly_; }
    // The log of the runs, kept to its last megabyte or so.
    const QString& LogPath() const { return log_path_; }
    // What the seller is told at the next start; store_checked says whether the order store was found whole.
    QString Notice(bool store_checked, const QString& store_problem) const;

  private:
    QString mark_path_;
    QString log_path_;
    bool ended_unexpectedly_ = false;
};

// Sends the program's own warnings and errors to the log file, stamped with the time (thread-safe).
void LogMessagesTo(const QString& path);

}  // namespace oa
