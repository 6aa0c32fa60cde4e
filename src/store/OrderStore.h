#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace oa {

struct BufferedRows;
class MariaDbConnection;
struct ServerProfile;

// Rows of one query, read forward one at a time; columns by name.
class RecordCursor {
  public:
    explicit RecordCursor(QSqlQuery query, bool ok);
    // Rows read in full already (the MariaDB store); error is set when the query failed.
    RecordCursor(std::shared_ptr<BufferedRows> rows, QString error);

    bool Ok() const { return ok_; }
    QString Error() const;
    bool Next();
    // Ends the read early; a cursor also ends when Next() reaches the end or it is destroyed.
    void Close();

    QVariant Value(const QString& column) const;
    // By position, for readers that look the columns up once (see Record()).
    QVariant ValueAt(int index) const;
    QSqlRecord Record() const;
    QString Text(const QString& column) const;
    qint64 Integer(const QString& column) const;
    double Double(const QString& column) const;
    QDateTime DateTime(const QString& column) const;  // invalid when empty or unreadable
    QByteArray Bytes(const QString& column) const;

  private:
    QSqlQuery query_;
    bool ok_;
    std::shared_ptr<BufferedRows> rows_;
    qsizetype at_ = -1;
    QString error_;
};

using ColumnValues = QList<QPair<QString, QVariant>>;

// One user's order database: a SQLite file on this computer (the default), or a MariaDB database that
// several packing stations share. Every value travels as a bound parameter; date-times are stored as
// "yyyy-MM-dd HH:mm:ss" text. Statements are written in SQLite's form; on MariaDB the store translates
// them (see SqlDialect). With SQLite, WAL and a busy timeout let a second connection on the same file (the
// download window's) write while the main window's connection reads.
// How much memory a file store may read through: its page cache and its memory map.
struct FileStoreMemory {
    int cache_mib = 64;
    int map_mib = 256;
};

class OrderStore {
  public:
    // Opens (creating when missing) and upgrades the file; nullptr and error text on failure.
    static std::unique_ptr<OrderStore> Open(const QString& path, QString* error,
                                            const FileStoreMemory& memory = {});
    // Connects to the profile's database and brings its schema up to date; nullptr and error text on failure.
    static std::unique_ptr<OrderStore> OpenShared(const ServerProfile& profile, QString* error);
    ~OrderStore();
    OrderStore(const OrderStore&) = delete;
    OrderStore& operator=(const OrderStore&) = delete;

    // The SQLite file; empty for a shared store.
    const QString& Path() const { return path_; }
    bool Shared() const { return maria_ != nullptr; }
    // A transaction of this connection is open: work that may run from an event (a claim's renewal) waits.
    bool InTransaction() const { return in_transaction_; }
    int Version();
    // Whether the store is whole: SQLite checks its file (quick_check); a shared store answers, its server
    // keeps its own files whole. False with what was found.
    bool CheckWhole(QString* problem);
    QString LastError() const { return last_error_; }
    // True when the last failure may pass if the work is tried again whole (see RetryStoreWork): the shared
    // store's connection lost, a deadlock or a lock wait time-out; the file busy past its timeout.
    bool LastFailureTransient() const;
    // The store's clock in seconds since the epoch: the server's for a shared store, so the leases of
    // stations whose clocks differ still compare; -1 when it cannot be read.
    qint64 ServerSeconds();
    QSqlDatabase Database() const { return database_; }

    bool Execute(const QString& sql, const QVariantList& values = {});
    // The statement prepared once and run with each list of values in turn; stops at the first failure.
    bool ExecuteEach(const QString& sql, const QList<QVariantList>& rows);
    // The same for rows of texts that fill makes one at a time: it puts the row's texts into texts (which
    // keeps its room from row to row) as views that must hold until fill is called again. A large list is
    // written without holding every row, a QVariant or an allocation per value.
    bool ExecuteEachText(const QString& sql, qsizetype row_count,
                         const std::function<void(qsizetype row, QList<QStringView>& texts)>& fill);
    RecordCursor Query(const QString& sql, const QVariantList& values = {});
    // Reads the query's rows straight from SQLite, without a QVariant per value: for each row, the UTF-8
    // text of every result column (empty for NULL). For large list fills.
    using RawRow = std::function<void(const QList<QByteArrayView>& texts)>;
    bool ReadRawRows(const QString& sql, const QVariantList& values, const QStringList& columns,
                     const RawRow& row);
    // The condition "ID IN (...)" on 订单详表 that finds a keyword of two characters or more through the
    // keyword index, with its values appended.
    QString KeywordCondition(const QString& keyword, QVariantList* values) const;
    // A template's query: one SELECT, nothing written, stopped after deadline_ms or above max_rows.
    bool ReadOnlyQuery(const QString& sql, int deadline_ms, int max_rows, QStringList* columns,
                       QList<QVariantList>* rows, QString* error);
    // Appends one row; table and column names must be the store's own.
    bool Append(const QString& table, const ColumnValues& columns);
    qint64 LastInsertId() const { return last_insert_id_; }
    // Rows the last Execute matched (changed or not), on both engines.
    qint64 RowsAffected() const { return rows_affected_; }

    // After a long read (the lists' fill, the statistics) on a file: its memory map is laid afresh, so the
    // pages the read touched stop counting as this program's memory (the system's cache keeps them, and
    // the next read maps them again at a page fault each), and cache pages no statement holds are freed.
    void ReleaseReadMemory();

    // All or nothing: rolled back unless Commit() ran before it goes out of scope. Read committed: on the
    // shared store, a statement sees what other stations committed a moment ago and takes no gap locks, so
    // short claims on overlapping rows queue instead of deadlocking (SQLite serialises writers anyway).
    enum class Isolation { kDefault, kReadCommitted };
    class Transaction {
      public:
        explicit Transaction(OrderStore& store, Isolation isolation = Isolation::kDefault);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        bool Active() const { return active_; }
        bool Commit();

      private:
        OrderStore& store_;
        bool active_;
    };

  private:
    OrderStore(QString path, QString connection_name);
    bool Prepare(QSqlQuery& query, const QString& sql, const QVariantList& values);
    sqlite3* SqliteHandle();  // the file's own handle, for bulk reads and writes
    // The statement prepared on the file's handle (db gets it); nullptr with the reason in LastError().
    sqlite3_stmt* PrepareSqlite(const QString& sql, sqlite3** db);
    // One statement prepared once and run row_count times, each row bound by bind_row (which is given the
    // statement, the row, and a buffer per slot that holds what it binds until the row has run).
    bool RunEachSqlite(const QString& sql, qsizetype row_count,
                       const std::function<void(sqlite3_stmt*, qsizetype, QList<QByteArray>&)>& bind_row);
    QString Dialect(const QString& sql) const;
    bool Begin(Isolation isolation = Isolation::kDefault);
    bool Finish(bool commit);

    QString path_;
    QString connection_name_;
    QSqlDatabase database_;
    QString last_error_;
    qint64 last_insert_id_ = -1;
    qint64 rows_affected_ = 0;
    std::unique_ptr<MariaDbConnection> maria_;
    bool in_transaction_ = false;
    qint64 map_bytes_ = 0;
};

// A value as the store keeps it: date-times become "yyyy-MM-dd HH:mm:ss" text.
QVariant StoredValue(const QVariant& value);

// Copies the template database to a user's file when the user has none yet.
bool EnsureUserDatabase(const QString& template_path, const QString& user_path, QString* error);

}  // namespace oa
