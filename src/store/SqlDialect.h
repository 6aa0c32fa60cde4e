#pragma once

#include <QMap>
#include <QString>

namespace oa {

// The store's statements are written once, in SQLite's form. This gives MariaDB's form of one, where the two
// engines differ: [name] quoting, INSERT OR IGNORE / OR REPLACE, ON CONFLICT upserts (excluded.x becomes
// VALUES(x); the upserts name each column once, so MariaDB's left-to-right assignment reads the same), and
// DEFAULT VALUES, and "x, * FROM t" (as t.*). Tables named in derived_tables are read as that SELECT instead:
// a view over a table each connection keeps for itself (MariaDB's views cannot see temporary tables). The
// connection runs with ANSI_QUOTES, so "name" stays a name.
QString ToMariaDbSql(const QString& sql, const QMap<QString, QString>& derived_tables = {});

}  // namespace oa
