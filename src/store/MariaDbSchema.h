#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace oa {

class MariaDbConnection;

// The order store's schema on MariaDB: the tables and columns of the SQLite file (utf8mb4, compared byte
// for byte as SQLite does), 订单号 unique, the picking-list view, the keyword index (a Mroonga table with a
// bigram full-text index, kept by triggers) and a version row. Upgrades run under a server lock, so two
// stations starting at once do not both alter the tables.
bool UpgradeMariaDbSchema(MariaDbConnection& connection, QString* error);
int MariaDbSchemaVersion(MariaDbConnection& connection);

// The print lists each station fills for its own print run: on MariaDB every connection keeps its own
// (temporary tables over the shared definitions), so two stations printing at once never mix their jobs.
const QStringList& StationTables();
// A table or view the shop's schema makes (the orders, the claims, the version, the keyword index, the
// picking list's view).
bool IsShopTable(const QString& name);
bool CreateStationTables(MariaDbConnection& connection, QString* error);
// Views read as a SELECT of their own, so they see the connection's own print lists.
const QMap<QString, QString>& MariaDbDerivedTables();

// The condition "ID IN (...)" that finds the orders whose keyword fields hold the keyword (two characters
// or more) through the full-text index, with its values.
QString MariaDbKeywordCondition(const QString& keyword, QVariantList* values);

}  // namespace oa
