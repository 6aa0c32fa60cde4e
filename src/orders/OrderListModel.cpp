/*
 * Serves the order lists from rows packed by OrderRowTexts: each row holds the cumulative end
 * offsets of its columns, followed by the UTF-8 bytes of every column. OrderListModel never
 * changes those bytes. It keeps the shown order (order_), the checks (checked_) and edits made in
 * place (edited_), all by stored position, so a sort or a removal only moves ints. Cells are
 * decoded and formatted through FormatCell only when asked for, and a shown shop column is added
 * after the designed columns. SetRows keeps the rows it replaces in retired_, and a later fill
 * takes them back through TakeRetired and ReuseBlocks to refill their memory.
 */
#include "orders/OrderListModel.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "common/DateTimeText.h"
#include "common/NumberText.h"
#include "common/TextUtil.h"

namespace oa {
namespace {

// A shipped time at or before this midnight counts as no shipment.
const QDateTime kNoShipment(QDate(2000, 1, 1), QTime(0, 0));

// The whole number a sort key text stands for.
qint64 WholeNumber(const QString& text) {
    // Truncates toward zero: "12.9" gives 12 and "-3.7" gives -3; unparsable text gives 0.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? static_cast<qint64>(std::trunc(value)) : 0;
}

}  // namespace

// A row needing more bytes than this gets an allocation of its own in large_.
constexpr qsizetype kBlockBytes = 64 * 1024;

void OrderRowTexts::ReuseBlocks(OrderRowTexts&& old) {
    // The old rows' blocks become spares. old is reset to empty, so none of its row pointers
    // outlive the move; its large blocks and any previous spares of this object are freed.
    spare_ = std::move(old.blocks_);
    old = OrderRowTexts(old.columns_);
}

// Worked through: with 3 columns and texts "ab", "", "xyz", the head is 12 bytes and the row 17,
// rounded up to 20, with ends 2, 2 and 5. Texts past columns_ are ignored, and missing ones are
// stored empty.
void OrderRowTexts::Append(const QList<QByteArrayView>& texts) {
    const qsizetype head = qsizetype(sizeof(quint32)) * columns_;
    qsizetype bytes = head;
    for (int c = 0; c < columns_; ++c) bytes += c < texts.size() ? texts[c].size() : 0;
    bytes = (bytes + 3) & ~qsizetype(3);  // the next row's ends stay aligned
    char* row = nullptr;
    if (bytes > kBlockBytes) {
        large_.emplace_back(new char[static_cast<size_t>(bytes)]);
        row = large_.back().get();
    } else {
        // The first row always lands here, because free_bytes_ starts at 0. Whatever is left of
        // the current block is abandoned, and a spare is used before a new block is allocated.
        if (bytes > free_bytes_) {
            if (spare_.empty()) {
                blocks_.emplace_back(new char[static_cast<size_t>(kBlockBytes)]);
            } else {
                blocks_.push_back(std::move(spare_.back()));
                spare_.pop_back();
            }
            free_ = blocks_.back().get();
            free_bytes_ = kBlockBytes;
        }
        row = free_;
        free_ += bytes;
        free_bytes_ -= bytes;
    }
    char* text = row + head;
    quint32 end = 0;
    for (int c = 0; c < columns_; ++c) {
        const QByteArrayView cell = c < texts.size() ? texts[c] : QByteArrayView();
        if (!cell.isEmpty()) std::memcpy(text + end, cell.data(), static_cast<size_t>(cell.size()));
        end += static_cast<quint32>(cell.size());
        // memcpy writes the end without relying on the byte pointer's alignment or type.
        std::memcpy(row + c * sizeof(quint32), &end, sizeof end);
    }
    rows_.append(row);
}

// A column starts where the one before ends (column 0 at 0): in the example above, column 2 spans
// bytes 2 to 5, "xyz". The view points into the blocks and is valid only while this object keeps
// them.
QByteArrayView OrderRowTexts::Cell(qsizetype row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_) return {};
    const char* base = rows_[row];
    quint32 start = 0;
    quint32 end = 0;
    if (column > 0) std::memcpy(&start, base + (column - 1) * sizeof(quint32), sizeof start);
    std::memcpy(&end, base + column * sizeof(quint32), sizeof end);
    return QByteArrayView(base + sizeof(quint32) * columns_ + start, static_cast<qsizetype>(end - start));
}

OrderListModel::OrderListModel(int column_count, SortState& sort_state, QObject* parent)
    : QAbstractTableModel(parent), column_count_(column_count), sort_state_(sort_state) {}

int OrderListModel::rowCount(const QModelIndex& parent) const {
    // Counts shown rows, which after RemoveRowAt are fewer than the stored ones.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int OrderListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count_ + (show_shop_ ? 1 : 0);
}

int OrderListModel::Field(int column) const {
    // Only the extra column, at index column_count_, maps to the shop field; every designed column
    // is its own field.
    return show_shop_ && column == column_count_ ? Col(OrderColumn::kShop) : column;
}

void OrderListModel::SetShops(const QHash<QString, QString>& names, bool shown,
                              const QHash<QString, QString>& colours) {
    // Unchanged settings return early, so views are not reset. Otherwise there is a full reset,
    // since the column count can change.
    if (shown == show_shop_ && names == shop_names_ && colours == shop_colours_) return;
    beginResetModel();
    shop_names_ = names;
    shop_colours_ = colours;
    show_shop_ = shown;
    endResetModel();
}

QString OrderListModel::FormatCell(int column, const QVariant& value) {
    switch (static_cast<OrderColumn>(column)) {
        case OrderColumn::kTradeType:
        case OrderColumn::kShippingMethod:
            return {};
        // A paid time that cannot be parsed is shown as stored.
        case OrderColumn::kPaidTime: {
            const QDateTime time = ReadDateTimeText(value.toString());
            return time.isValid() ? DateTimeText(time) : value.toString();
        }
        case OrderColumn::kShippedTime: {
            // The store's empty date is earlier than 2000: no shipment, no text.
            const QDateTime time = ReadDateTimeText(value.toString());
            return time.isValid() && time > kNoShipment ? DateTimeText(time) : QString();
        }
        case OrderColumn::kQuantity:
        case OrderColumn::kLineCount:
        case OrderColumn::kId:
            return QString::number(value.toLongLong());
        case OrderColumn::kTotal:
        case OrderColumn::kFreight:
            return NumberText(value.toDouble());
        default:
            return WithoutFormatControls(value.toString());
    }
}

QString OrderListModel::ShopName(int row) const {
    // A key with no name is shown as the key itself.
    const QString key = Cell(row, OrderColumn::kShop);
    return WithoutFormatControls(shop_names_.value(key, key));
}

QMap<QString, int> OrderListModel::ShopCounts() const {
    // Rows are first counted per key, then merged by shown name, so two keys with the same name
    // sum into one entry. Only rows still in order_ are counted.
    QHash<QString, int> by_key;
    for (int row = 0; row < order_.size(); ++row) ++by_key[Cell(row, OrderColumn::kShop)];
    QMap<QString, int> counts;
    for (auto it = by_key.cbegin(); it != by_key.cend(); ++it)
        counts[WithoutFormatControls(shop_names_.value(it.key(), it.key()))] += it.value();
    return counts;
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= order_.size() || index.column() >= columnCount()) return {};
    // Checks and edits are keyed by this stored position, so they follow a row through sorting.
    const int stored = order_[index.row()];
    const int field = Field(index.column());
    if (role == Qt::DisplayRole && field == Col(OrderColumn::kShop)) return ShopName(index.row());
    if (role == Qt::DecorationRole && field == Col(OrderColumn::kShop)) {
        // A missing or unparsable colour gives no decoration.
        const QColor colour = QColor::fromString(shop_colours_.value(Cell(index.row(), OrderColumn::kShop)));
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    // The shop column was answered above, so index.column() here is a designed column, and equal
    // to its field.
    if (role == Qt::DisplayRole) return FormatCell(index.column(), Text(stored, index.column()));
    if (role == Qt::CheckStateRole && index.column() == 0)
        return checked_[stored] ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole)
        return OrderColumnAt(field).centred ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

bool OrderListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Any checked value other than Qt::Checked unchecks, and the call reports success even when
    // nothing changed.
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != 0) return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags OrderListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return OrderColumnAt(Field(section)).header;
}

void OrderListModel::SetRows(OrderRowTexts rows, bool last_first) {
    beginResetModel();
    // The previously retired rows are freed here when no fill took them. The replaced rows stay in
    // retired_ for the next fill.
    retired_ = std::exchange(rows_, std::move(rows));
    const int count = static_cast<int>(rows_.Count());
    order_.resize(count);
    // last_first reverses: 3 rows give order_ 2, 1, 0.
    for (int i = 0; i < count; ++i) order_[i] = last_first ? count - 1 - i : i;
    // Checks and edits are keyed by position in the replaced rows, so they are cleared.
    checked_.fill(false, count);
    edited_.clear();
    endResetModel();
}

QString OrderListModel::Text(int stored, int column) const {
    if (!edited_.isEmpty()) {
        // Key example: with 5 stored columns, stored row 2 and column 3 give 13.
        const auto edit = edited_.constFind(qint64(stored) * rows_.Columns() + column);
        if (edit != edited_.cend()) return *edit;
    }
    return QString::fromUtf8(rows_.Cell(stored, column));
}

QString OrderListModel::Cell(int row, int column) const {
    // The shop key is read raw even when its column is not shown, because its field can lie past
    // column_count_.
    if (row >= 0 && row < order_.size() && column == Col(OrderColumn::kShop))
        return Text(order_[row], column);
    if (row < 0 || row >= order_.size() || column < 0 || column >= column_count_) return {};
    return FormatCell(column, Text(order_[row], column));
}

void OrderListModel::SetCell(int row, int column, const QVariant& value) {
    // A column at or past rows_.Columns() would alias another row's key: column 5 of 5 equals the
    // next row's column 0.
    if (row < 0 || row >= order_.size() || column < 0 || column >= column_count_ || column >= rows_.Columns())
        return;
    edited_.insert(qint64(order_[row]) * rows_.Columns() + column, value.toString());
    emit dataChanged(index(row, column), index(row, column));
}

qint64 OrderListModel::RowId(int row) const {
    // -1 for a row out of range; an ID text that is not a number gives 0.
    return row < 0 || row >= order_.size() ? -1 : Text(order_[row], Col(OrderColumn::kId)).toLongLong();
}

bool OrderListModel::IsChecked(int row) const {
    return row >= 0 && row < order_.size() && checked_[order_[row]];
}

void OrderListModel::SetChecked(int row, bool checked) {
    // No signal is emitted when the state does not change.
    if (row < 0 || row >= order_.size() || checked_[order_[row]] == checked) return;
    checked_[order_[row]] = checked;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

void OrderListModel::RemoveRowAt(int row) {
    if (row < 0 || row >= order_.size()) return;
    // Only the shown position goes; the stored row, its check and its edits stay in rows_
    // unreachable.
    beginRemoveRows({}, row, row);
    order_.removeAt(row);
    endRemoveRows();
}

void OrderListModel::SortByColumn(int column, int kind) {
    if (column < 0 || column >= columnCount()) return;
    const int field = Field(column);
    if (kind < 1 || kind > 4) kind = 1;
    // The flag starts false, so the first sort of any list is ascending. After that every sort on
    // any list flips it.
    sort_state_.ascending = !sort_state_.ascending;
    const bool ascending = sort_state_.ascending;

    // Sort keys as the list derives them from the cell texts.
    struct Keyed {
        QString text;
        qint64 number;
        QDateTime time;
        int stored;
    };
    QList<Keyed> keyed;
    keyed.reserve(order_.size());
    for (const int stored : order_) {
        // Shops sort by name, and a key with no name sorts as empty text. Other columns sort by
        // their formatted text.
        const QString text = field == Col(OrderColumn::kShop) ? shop_names_.value(Text(stored, field))
                                                              : FormatCell(column, Text(stored, column));
        const qint64 number = kind == 3   ? WholeNumber(text)
                              : kind == 4 ? static_cast<qint64>(std::llround(text.toDouble() * 10000))
                                          : 0;
        keyed.append({text, number, kind == 2 ? ReadDateTimeText(text) : QDateTime(), stored});
    }
    auto compare = [kind](const Keyed& a, const Keyed& b) -> int {
        switch (kind) {
            case 2:
                return a.time == b.time ? 0 : (a.time > b.time ? 1 : -1);
            case 3:
            case 4:
                return a.number == b.number ? 0 : (a.number > b.number ? 1 : -1);
            default:
                return QString::localeAwareCompare(a.text, b.text);
        }
    };
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        // A descending sort swaps the operands rather than negating the result, so stable_sort
        // still keeps ties in their current order.
        return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
    });
    beginResetModel();
    // Only order_ is rewritten; the stored rows, checks and edits stay where they are.
    for (qsizetype i = 0; i < keyed.size(); ++i) order_[i] = keyed[i].stored;
    endResetModel();

    // The arrow: the same column flips its picture; another column takes picture 0 when the last one
    // showed 0, else 1.
    if (column == sort_state_.last_column) {
        sort_state_.arrow = sort_state_.arrow == 0 ? 1 : 0;
    } else {
        sort_state_.arrow = sort_state_.arrow == 0 ? 0 : 1;
        sort_state_.last_column = column;
    }
}

}  // namespace oa
