#pragma once

#include <QList>
#include <QString>

namespace oa {

class OrderStore;

// The wholesale stalls the seller buys from ([供货商明细]).
struct Supplier {
    qint64 id = -1;
    QString name;
};

// In ascending ID order, the order they were added in; false with the store's error when the read fails.
bool ListSuppliers(OrderStore& store, QList<Supplier>* suppliers);
// A name may repeat (the seller's choice); an empty one is refused by the caller.
bool AddSupplier(OrderStore& store, const QString& name);
bool RemoveSupplier(OrderStore& store, qint64 id);

}  // namespace oa
