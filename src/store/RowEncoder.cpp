/*
 * Turns the rows a fill makes into UTF-8 byte views for a writer, encoded in batches of up to
 * kBatchRows rows. A list of more than kBatchRows rows gets its batches from MakeAhead on a
 * background thread, which keeps up to kBatchesAhead of them queued in ready_. Shorter lists are
 * encoded by Next on the caller's thread. Next hands out one row at a time and sends each used-up
 * batch to spare_ for reuse. The views it returns point into current_, so they last only until
 * that batch is replaced.
 */
#include "store/RowEncoder.h"

#include <QStringEncoder>
#include <cstring>

#include "store/OrderStore.h"

namespace oa {
namespace {

// Rows per batch, and batches made ahead of the writer at most: enough to keep both threads busy, little
// enough that a short list is never split and a long one holds few rows at once.
constexpr qsizetype kBatchRows = 64;
constexpr size_t kBatchesAhead = 3;

}  // namespace

RowEncoder::RowEncoder(qsizetype row_count, Fill fill) : row_count_(row_count), fill_(std::move(fill)) {
    // With kBatchRows rows or fewer there is no thread, and Next makes the single batch on its
    // first call.
    if (row_count_ > kBatchRows) thread_ = std::thread([this] { MakeAhead(); });
}

RowEncoder::~RowEncoder() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so the wait predicate in MakeAhead sees it; the thread returns at its
        // next wait, after the batch in hand.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RowEncoder::Encode(qsizetype row, Batch& batch) {
    fill_(row, made_);
    const qsizetype row_start = batch.bytes.size();
    qsizetype units = 0;
    for (QStringView text : made_) units += text.size();
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // Sized for the worst case over all UTF-16 units, then cut back to what was written.
    batch.bytes.resize(row_start + utf8.requiredSpace(units));
    char* end = batch.bytes.data() + row_start;
    const qsizetype texts_start = batch.text_ends.size();
    for (QStringView text : made_) {
        if (!text.isEmpty()) end = utf8.appendToBuffer(end, text);
        // Offsets count from the batch start, so an empty text repeats the previous end.
        batch.text_ends.append(end - batch.bytes.constData());
    }
    batch.bytes.truncate(end - batch.bytes.constData());
    // In UTF-8 only U+0000 gives a zero byte: a row that holds one is encoded again from the stored forms.
    if (std::memchr(batch.bytes.constData() + row_start, 0, batch.bytes.size() - row_start)) {
        batch.bytes.truncate(row_start);
        batch.text_ends.resize(texts_start);
        for (QStringView text : made_) {
            batch.bytes += StoredValue(text.toString()).toString().toUtf8();
            batch.text_ends.append(batch.bytes.size());
        }
    }
    // For example, with row_ends [3, 5], row 1's texts are text_ends entries 3 and 4.
    batch.row_ends.append(batch.text_ends.size());
}

void RowEncoder::Make(qsizetype first_row, Batch& batch) {
    batch.bytes.truncate(0);
    batch.text_ends.resize(0);
    batch.row_ends.resize(0);
    // The last batch may be short: 150 rows give batches at 0, 64 and 128, and the last covers
    // rows 128 to 149.
    const qsizetype end = std::min(first_row + kBatchRows, row_count_);
    for (qsizetype row = first_row; row < end; ++row) Encode(row, batch);
}

void RowEncoder::MakeAhead() {
    for (qsizetype first = 0; first < row_count_; first += kBatchRows) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || ready_.size() < kBatchesAhead; });
            if (stopping_) return;
            if (!spare_.empty()) {
                batch = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        // Made outside the lock, so Next can take ready batches meanwhile.
        Make(first, batch);
        {
            const std::lock_guard lock(mutex_);
            ready_.push_back(std::move(batch));
        }
        changed_.notify_all();
    }
}

bool RowEncoder::Next(QList<QByteArrayView>& texts) {
    if (next_row_ >= row_count_) return false;
    // current_ starts empty, so the first call also lands here and loads a batch.
    if (next_row_ - current_first_ == current_.row_ends.size()) {
        if (thread_.joinable()) {
            std::unique_lock lock(mutex_);
            // Handing back current_ here invalidates the views from its rows.
            spare_.push_back(std::move(current_));
            changed_.wait(lock, [this] { return !ready_.empty(); });
            current_ = std::move(ready_.front());
            ready_.pop_front();
            lock.unlock();
            changed_.notify_all();
        } else {
            Make(next_row_, current_);
        }
        current_first_ = next_row_;
    }
    const qsizetype in_batch = next_row_ - current_first_;
    const qsizetype first_text = in_batch == 0 ? 0 : current_.row_ends[in_batch - 1];
    const qsizetype end_text = current_.row_ends[in_batch];
    texts.resize(end_text - first_text);
    qsizetype start = first_text == 0 ? 0 : current_.text_ends[first_text - 1];
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const qsizetype end = current_.text_ends[first_text + i];
        texts[i] = QByteArrayView(current_.bytes.constData() + start, end - start);
        start = end;
    }
    ++next_row_;
    return true;
}

}  // namespace oa
