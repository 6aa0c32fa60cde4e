#include "refdata/Suppliers.h"

#include "store/OrderStore.h"

namespace oa {

bool ListSuppliers(OrderStore& store, QList<Supplier>* suppliers) {
    suppliers->clear();
    RecordCursor cursor = store.Query(QStringLiteral("SELECT ID, 供货商 FROM [供货商明细] ORDER BY ID"));
    if (!cursor.Ok()) return false;
    while (cursor.Next())
        suppliers->append({cursor.Integer(QStringLiteral("ID")), cursor.Text(QStringLiteral("供货商"))});
    return true;
}

bool AddSupplier(OrderStore& store, const QString& name) {
    return store.Execute(QStringLiteral("INSERT INTO [供货商明细] (供货商) VALUES (?)"), {name});
}

bool RemoveSupplier(OrderStore& store, qint64 id) {
    return store.Execute(QStringLiteral("DELETE FROM [供货商明细] WHERE ID=?"), {id});
}

}  // namespace oa
