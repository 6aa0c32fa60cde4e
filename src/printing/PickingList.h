#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/RunWatch.h"

namespace oa {

class OrderStore;

// One row of the picking list: what to fetch from which supplier, over the current print list.
struct PickingRow {
    QString product_name;
    QString short_name;
    QString attribute;
    qint64 quantity = 0;
    QString supplier;
    QString supplier_code;
};

// [拿货单查询] ordered by supplier, short name and attribute; false with the store's error when it fails.
bool ReadPickingList(OrderStore& store, QList<PickingRow>* rows);

// The suppliers to choose from: the supplier table by name descending, each name once.
QStringList SupplierChoices(OrderStore& store);

// Stores the supplier and short name of a product; a product the product table lacks gets its row, so the
// assignment is never dropped.
bool AssignSupplier(OrderStore& store, const QString& product_name, const QString& short_name,
                    const QString& supplier);

qint64 PickingTotal(const QList<PickingRow>& rows);

// The six columns with their titles, the rows and a total line. CSV is UTF-8 with a byte-order mark, the
// form spreadsheet programs read Chinese from. False with the reason when the file cannot be written.
// watch hears the rows written and may stop the export (no file is written then).
bool ExportPickingCsv(const QList<PickingRow>& rows, const QString& path, QString* error,
                      const RunWatch& watch = {});
bool ExportPickingXlsx(const QList<PickingRow>& rows, const QString& path, QString* error,
                       QString* notice = nullptr, const RunWatch& watch = {});

}  // namespace oa
