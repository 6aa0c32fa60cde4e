#pragma once

#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

#include "orders/OrderColumns.h"

namespace oa {

// The rows of one list as the store handed them out, packed back to back in blocks of 64 KiB: each row
// its column ends, then its columns' UTF-8 texts. A fill of tens of thousands of orders is copying bytes,
// one allocation per block rather than per row, into the blocks of the rows it replaces where it can, so
// a refill touches no fresh memory; text is decoded and formatted only when a cell is shown or read.
class OrderRowTexts {
  public:
    explicit OrderRowTexts(int columns = kListFieldCount) : columns_(columns) {}
    // Takes the blocks of rows no longer needed, to fill before new ones are allocated.
    void ReuseBlocks(OrderRowTexts&& old);
    // Appends a row of the first `columns` texts.
    void Append(const QList<QByteArrayView>& texts);
    // Lets go of the taken blocks the rows did not need.
    void DropSpareBlocks() { spare_.clear(); }
    qsizetype Count() const { return rows_.size(); }
    int Columns() const { return columns_; }
    QByteArrayView Cell(qsizetype row, int column) const;

  private:
    using Block = std::unique_ptr<char[]>;
    std::vector<Block> blocks_;  // 64 KiB each
    std::vector<Block> large_;   // one row larger than a block each
    std::vector<Block> spare_;
    char* free_ = nullptr;
    qsizetype free_bytes_ = 0;
    QList<const char*> rows_;
    int columns_;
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

    // Replaces all rows at once, shown in the order given or last to first.
    void SetRows(OrderRowTexts rows, bool last_first = false);
    // The rows the last SetRows replaced, whose memory the next fill reuses.
    OrderRowTexts TakeRetired() { return std::exchange(retired_, OrderRowTexts()); }
    // The text of a cell as the list shows it; every Part reads rows by these column numbers.
    QString Cell(int row, int column) const;
    QString Cell(int row, OrderColumn column) const { return Cell(row, Col(column)); }
    // Changes one cell in place (the detail panel, printing and flag entries do; no refill).
    void SetCell(int row, int column, const QVariant& value);
    qint64 RowId(int row) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    void RemoveRowAt(int row);

    // With several shops the list shows a 店铺 column last, each key by its shop's name; Cell(row,
    // OrderColumn::kShop) reads the key whether it is shown or not.
    // colours: "#rrggbb" by key, drawn as the shop cell's mark where the seller picked one.
    void SetShops(const QHash<QString, QString>& names, bool shown,
                  const QHash<QString, QString>& colours = {});
    bool ShopShown() const { return show_shop_; }
    // The name of the row's shop as the column shows it.
    QString ShopName(int row) const;
    // The rows of each shop, by the shop's name as the column shows it.
    QMap<QString, int> ShopCounts() const;

    // SortListByColumn: kind 1 text, 2 date-time, 3 integer, 4 decimal (others count as 1). The first
    // sort after start is ascending, then the direction alternates across all lists and columns.
    void SortByColumn(int column, int kind);

    static QString FormatCell(int column, const QVariant& value);

  private:
    // The text of a stored row's cell: an edit made in place, else the row as read.
    QString Text(int stored, int column) const;
    // The row field behind a column of the view: the shop after the designed columns.
    int Field(int column) const;

    int column_count_;
    bool show_shop_ = false;
    QHash<QString, QString> shop_names_;
    QHash<QString, QString> shop_colours_;
    SortState& sort_state_;
    OrderRowTexts rows_;
    // The list's rows as shown, as positions in rows_; a sort or a removal only moves these.
    QList<int> order_;
    // By position in rows_.
    QList<bool> checked_;
    // Cells changed in place, by position in rows_ times the stored columns plus the column.
    QHash<qint64, QString> edited_;
    OrderRowTexts retired_;
};

}  // namespace oa
