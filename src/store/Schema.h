#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace oa {

// The order store's tables, in the form the rest of the program names them.
struct ColumnDefinition {
    QString name;
    QString type;  // SQLite column definition
};

struct TableDefinition {
    QString name;
    QList<ColumnDefinition> columns;

    bool HasColumn(const QString& column) const;
};

// 5: MariaDB keeps text as MEDIUMTEXT; 6: station claims with leases and the stores' waybill numbers.
// 9: order lines as rows (订单商品) for the sales statistics. 11: an order is keyed by its marketplace
// (平台), shop (店铺) and number. 12: the seller's shops (店铺).
inline constexpr int kSchemaVersion = 12;

// The marketplace and shop of every order stored before orders had them: 1688, and the shop of the user who
// owns the store (the empty key). A station of an older version that writes without them gets the same.
inline const QString kFirstMarketplace = QStringLiteral("1688");
inline const QString kOwnShop = QStringLiteral("");  // empty, never null: a null key would be no key
// A shop key as it is stored and compared: a null text (a shop never named) is the own shop.
inline QString StoredShop(const QString& shop) {
    return shop.isNull() ? kOwnShop : shop;
}

const QList<TableDefinition>& StoreTables();
// The order fields the keyword search looks in, in the order the search names them.
const QStringList& KeywordSearchFields();
const TableDefinition* FindTable(const QString& name);
// The indexes of the claims, waybill numbers, e-waybills, shipment queue and order lines, in the form both
// engines take.
const QStringList& ClaimIndexStatements();
// The SELECT of the picking-list view [拿货单查询].
const QString& PickingListSelect();

// Brings the file to kSchemaVersion: creates missing tables, adds missing columns to tables of an older
// file, sets up the indexes, the keyword index and the picking-list view. Runs in one transaction.
bool UpgradeSchema(QSqlDatabase& database, QString* error);
int SchemaVersion(const QSqlDatabase& database);

}  // namespace oa
