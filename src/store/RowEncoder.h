#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace oa {

// Rows of texts that a fill makes one at a time, handed on as UTF-8 in the store's form (a text holding a NUL
// as the store keeps it). A long list is made and encoded in batches on a thread of its own, ahead of the
// writer, so making a row and writing the one before run at once; a short one is made as it is asked for.
// fill is called for rows 0, 1, ... in turn, never twice at once; it fills texts with views that must hold
// until it is called again.
class RowEncoder {
  public:
    using Fill = std::function<void(qsizetype row, QList<QStringView>& texts)>;
    RowEncoder(qsizetype row_count, Fill fill);
    ~RowEncoder();  // stops the thread after the batch it is making
    RowEncoder(const RowEncoder&) = delete;
    RowEncoder& operator=(const RowEncoder&) = delete;

    // The next row's texts; false after the last row. They hold until the next call.
    bool Next(QList<QByteArrayView>& texts);

  private:
    struct Batch {
        QByteArray bytes;
        QList<qsizetype> text_ends;  // where each text ends in bytes
        QList<qsizetype> row_ends;   // where each row's texts end in text_ends
    };
    void Encode(qsizetype row, Batch& batch);
    void Make(qsizetype first_row, Batch& batch);
    void MakeAhead();

    const qsizetype row_count_;
    const Fill fill_;
    QList<QStringView> made_;  // the fill's views, on the making thread
    Batch current_;
    qsizetype next_row_ = 0;       // the next row the writer is handed
    qsizetype current_first_ = 0;  // the first row of current_

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;
    std::vector<Batch> spare_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace oa
