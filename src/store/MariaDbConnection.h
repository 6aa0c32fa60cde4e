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
struct st_mysql_stmt;

namespace oa {

// A result read in full when its statement ran, so a cursor over it never holds the connection.
struct BufferedRows {
    QSqlRecord record;
    QList<QVariantList> rows;
};

// One connection of the order store to a MariaDB server (libmariadb, prepared statements, every value
// bound). Integers and reals come back as numbers, binary columns as bytes, the rest as text, NULL as a
// null QVariant: as the SQLite store gives them. Statements stay prepared on the connection for their next
// run, so a statement costs one round trip, not a prepare and a run. A connection lost between transactions
// (a server restart, a network drop) is made again, with its session set up as before, and the statement
// tried once more; one lost inside a transaction fails the statement, and the caller's rollback reports it.
class MariaDbConnection {
  public:
    static std::unique_ptr<MariaDbConnection> Connect(const ServerProfile& profile, QString* error);
    ~MariaDbConnection();
    MariaDbConnection(const MariaDbConnection&) = delete;
    MariaDbConnection& operator=(const MariaDbConnection&) = delete;

    QString LastError() const { return last_error_; }
    // True when the last failure may pass if the work is tried again whole: the connection was lost (or
    // could not be made again), or the server chose this transaction as a deadlock's victim (1213) or its
    // lock wait timed out (1205).
    bool LastFailureTransient() const;
    qint64 LastInsertId() const { return last_insert_id_; }
    // Rows the last statement matched: the connection counts found rows, as SQLite does.
    qint64 RowsAffected() const { return rows_affected_; }
    // Runs one statement; with rows, its result is read into them.
    bool Run(const QString& sql, const QVariantList& values, BufferedRows* rows = nullptr);
    // One statement prepared once and run with each list of values in turn.
    bool RunEach(const QString& sql, const QList<QVariantList>& rows);
    // A statement without values and without a result: the start of a transaction, session settings,
    // schema changes.
    bool Command(const QString& sql);
    // COMMIT or ROLLBACK; a transaction whose connection was lost commits as a failure.
    bool EndTransaction(bool commit);
    using RawRow = std::function<void(const QList<QByteArrayView>& texts)>;
    bool ReadRaw(const QString& sql, const QVariantList& values, const QStringList& columns,
                 const RawRow& row);
    // What every new connection needs beyond its session settings (the station's own tables); run now and
    // after each reconnection.
    bool SetOnConnect(const std::function<bool(MariaDbConnection&, QString*)>& set_up);

  private:
    explicit MariaDbConnection(ServerProfile profile);
    bool Open();
    template <typename Attempt>
    bool Retrying(Attempt attempt);
    bool CommandOnce(const QString& sql);
    bool RunOnce(const QString& sql, const QVariantList& values, BufferedRows* rows);
    bool RunEachOnce(const QString& sql, const QList<QVariantList>& rows);
    bool ReadRawOnce(const QString& sql, const QVariantList& values, const QStringList& columns,
                     const RawRow& row);
    // The statement prepared on this connection, prepared now if it was not; null with the error. A statement
    // run again while it runs (from a row's callback) gets a handle of its own for that run.
    st_mysql_stmt* Prepared(const QString& sql, bool* own);
    // After a run: the statement's result is let go, and a statement that failed is prepared afresh next
    // time.
    void Done(const QString& sql, st_mysql_stmt* statement, bool own, bool ok);
    // Prepared and run with the values; null with the error (the statement then done with).
    st_mysql_stmt* Ran(const QString& sql, const QVariantList& values, bool* own);
    void CloseConnection();

    ServerProfile profile_;
    struct Statements;
    std::unique_ptr<Statements> statements_;
    std::function<bool(MariaDbConnection&, QString*)> on_connect_;
    st_mysql* mysql_ = nullptr;
    bool lost_transaction_ = false;
    unsigned last_errno_ = 0;
    QString last_error_;
    qint64 last_insert_id_ = -1;
    qint64 rows_affected_ = 0;
};

}  // namespace oa
