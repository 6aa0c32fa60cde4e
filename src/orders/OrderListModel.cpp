#include "orders/OrderListModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/DateTimeText.h"
#include "common/NumberText.h"

namespace oa {
namespace {

const QDateTime kNoShipment(QDate(2000, 1, 1), QTime(0, 0));

// The whole number a sort key text stands for.
qint64 WholeNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? static_cast<qint64>(std::trunc(value)) : 0;
}

}  // namespace

void OrderRow::Append(QByteArrayView utf8) {
    if (columns_ >= kShippedListColumnCount) return;
    data_.append(utf8);
    offsets_[static_cast<size_t>(++columns_)] = static_cast<quint32>(data_.size());
}

QString OrderRow::Text(int column) const {
    if (column < 0 || column >= columns_) return {};
    const quint32 start = offsets_[static_cast<size_t>(column)];
    return QString::fromUtf8(data_.constData() + start,
                             static_cast<qsizetype>(offsets_[static_cast<size_t>(column) + 1] - start));
}

void OrderRow::SetText(int column, const QString& text) {
    if (column < 0 || column >= kShippedListColumnCount) return;
    OrderRow rebuilt;
    rebuilt.checked = checked;
    const int columns = std::max(columns_, column + 1);
    for (int c = 0; c < columns; ++c) rebuilt.Append(c == column ? text.toUtf8() : Text(c).toUtf8());
    *this = std::move(rebuilt);
}

OrderListModel::OrderListModel(int column_count, SortState& sort_state, QObject* parent)
    : QAbstractTableModel(parent), column_count_(column_count), sort_state_(sort_state) {}

int OrderListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int OrderListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count_;
}

QString OrderListModel::FormatCell(int column, const QVariant& value) {
    switch (static_cast<OrderColumn>(column)) {
        case OrderColumn::kTradeType:
        case OrderColumn::kShippingMethod:
            return {};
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
            return value.toString();
    }
}

QVariant OrderListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= column_count_) return {};
    const OrderRow& row = rows_[index.row()];
    if (role == Qt::DisplayRole) return FormatCell(index.column(), row.Text(index.column()));
    if (role == Qt::CheckStateRole && index.column() == 0) return row.checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole)
        return OrderColumnAt(index.column()).centred ? int(Qt::AlignCenter)
                                                     : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

bool OrderListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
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
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= column_count_)
        return {};
    return OrderColumnAt(section).header;
}

void OrderListModel::SetRows(QList<OrderRow> rows) {
    beginResetModel();
    retired_ = std::exchange(rows_, std::move(rows));
    endResetModel();
}

QString OrderListModel::Cell(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= column_count_) return {};
    return FormatCell(column, rows_[row].Text(column));
}

void OrderListModel::SetCell(int row, int column, const QVariant& value) {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= column_count_) return;
    rows_[row].SetText(column, value.toString());
    emit dataChanged(index(row, column), index(row, column));
}

qint64 OrderListModel::RowId(int row) const {
    return row < 0 || row >= rows_.size() ? -1 : rows_[row].Text(Col(OrderColumn::kId)).toLongLong();
}

bool OrderListModel::IsChecked(int row) const {
    return row >= 0 && row < rows_.size() && rows_[row].checked;
}

void OrderListModel::SetChecked(int row, bool checked) {
    if (row < 0 || row >= rows_.size() || rows_[row].checked == checked) return;
    rows_[row].checked = checked;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

void OrderListModel::RemoveRowAt(int row) {
    if (row < 0 || row >= rows_.size()) return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

void OrderListModel::SortByColumn(int column, int kind) {
    if (column < 0 || column >= column_count_) return;
    if (kind < 1 || kind > 4) kind = 1;
    sort_state_.ascending = !sort_state_.ascending;
    const bool ascending = sort_state_.ascending;

    // Sort keys as the list derives them from the cell texts.
    struct Keyed {
        QString text;
        qint64 number;
        QDateTime time;
        OrderRow row;
    };
    QList<Keyed> keyed;
    keyed.reserve(rows_.size());
    for (const OrderRow& row : rows_) {
        const QString text = FormatCell(column, row.Text(column));
        const qint64 number = kind == 3   ? WholeNumber(text)
                              : kind == 4 ? static_cast<qint64>(std::llround(text.toDouble() * 10000))
                                          : 0;
        keyed.append({text, number, kind == 2 ? ReadDateTimeText(text) : QDateTime(), row});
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
        return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
    });
    beginResetModel();
    for (qsizetype i = 0; i < keyed.size(); ++i) rows_[i] = std::move(keyed[i].row);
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
