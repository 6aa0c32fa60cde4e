#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "config/ServerProfiles.h"

struct st_mysql;

namespace oa {

// A result read in full when its statement ran, so a cursor over it never holds the connection.
struct BufferedRows {
    QSqlRecord record;
    QList<QVariantList> rows;
};

// One connection of the order store to a MariaDB server (libmariadb, prepared statements, every value
// bound). Integers and reals come back as numbers, binary columns as bytes, the rest as text, NULL as a
// null QVariant: as the SQLite store gives them.
class MariaDbConnection {
  public:
    static std::unique_ptr<MariaDbConnection> Connect(const ServerProfile& profile, QString* error);
    ~MariaDbConnection();
    MariaDbConnection(const MariaDbConnection&) = delete;
    MariaDbConnection& operator=(const MariaDbConnection&) = delete;

    QString LastError() const { return last_error_; }
    qint64 LastInsertId() const { return last_insert_id_; }
    // Rows the last statement matched: the connection counts found rows, as SQLite does.
    qint64 RowsAffected() const { return rows_affected_; }
    // Runs one statement; with rows, its result is read into them.
    bool Run(const QString& sql, const QVariantList& values, BufferedRows* rows = nullptr);
    // One statement prepared once and run with each list of values in turn.
    bool RunEach(const QString& sql, const QList<QVariantList>& rows);
    // A statement without values and without a result: transactions, session settings, schema changes.
    bool Command(const QString& sql);
    using RawRow = std::function<void(const QList<QByteArrayView>& texts)>;
    bool ReadRaw(const QString& sql, const QVariantList& values, const QStringList& columns,
                 const RawRow& row);

  private:
    explicit MariaDbConnection(st_mysql* mysql) : mysql_(mysql) {}

    st_mysql* mysql_;
    QString last_error_;
    qint64 last_insert_id_ = -1;
    qint64 rows_affected_ = 0;
};

}  // namespace oa
