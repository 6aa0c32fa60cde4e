#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QVariant>
#include <array>

#include "orders/OrderColumns.h"

namespace oa {

// One order as a list row: the stored texts of its list columns, UTF-8 back to back in one buffer (so a fill
// of tens of thousands of orders is little more than copying bytes), and its check. Text is decoded and
// formatted only when a cell is shown or read.
class OrderRow {
  public:
    OrderRow() { offsets_.fill(0); }
    // Appends the next column's text; columns are appended in order 0, 1, 2, ….
    void Append(QByteArrayView utf8);
    void Reserve(qsizetype bytes) { data_.reserve(bytes); }
    QString Text(int column) const;
    void SetText(int column, const QString& text);

    bool checked = false;

  private:
    QByteArray data_;
    std::array<quint32, kShippedListColumnCount + 1> offsets_;
    int columns_ = 0;
};

// The shared state of SortListByColumn: one direction flag for every list, flipped at each sort, and the
// column showing the arrow with the arrow picture it shows (0 or 1; -1 none yet).
struct SortState {
    bool ascending = false;
    int last_column = 0;
    int arrow = -1;
};

// One of the seven order lists. Rows are the store's values; text is made when a cell is shown.
class OrderListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    OrderListModel(int column_count, SortState& sort_state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Replaces all rows at once; the replaced ones are kept until ReleaseRetired().
    void SetRows(QList<OrderRow> rows);
    // Lets go of the rows the last SetRows replaced (tens of thousands of small blocks): called once the
    // view has taken the new ones, outside the fill the seller waits for.
    void ReleaseRetired() { retired_ = {}; }
    // The text of a cell as the list shows it; every Part reads rows by these column numbers.
    QString Cell(int row, int column) const;
    QString Cell(int row, OrderColumn column) const { return Cell(row, Col(column)); }
    // Changes one cell in place (the detail panel, printing and flag entries do; no refill).
    void SetCell(int row, int column, const QVariant& value);
    qint64 RowId(int row) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    void RemoveRowAt(int row);

    // SortListByColumn: kind 1 text, 2 date-time, 3 integer, 4 decimal (others count as 1). The first
    // sort after start is ascending, then the direction alternates across all lists and columns.
    void SortByColumn(int column, int kind);

    static QString FormatCell(int column, const QVariant& value);

  private:
    int column_count_;
    SortState& sort_state_;
    QList<OrderRow> rows_;
    QList<OrderRow> retired_;
};

}  // namespace oa
