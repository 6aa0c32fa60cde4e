/*
 * Wraps one libmariadb handle so callers can run SQL without handling reconnects or statement
 * lifetimes. Prepared statements are cached by their SQL text. Prepared and Done bracket every use
 * and mark the text as running in between, so the same SQL started again before Done gets a
 * separate statement. Command, Run, RunEach and ReadRaw go through Retrying, which opens the
 * connection when needed and, after a lost connection, reconnects and tries once more, except
 * inside a transaction. Open sets the session options and reruns the on-connect hook after each
 * reconnect.
 */
#include "store/MariaDbConnection.h"

#include <errmsg.h>
#include <mysql.h>

#include <QSet>
#include <QSqlField>
#include <map>

#include "store/MariaDbConnect.h"
#include "store/MariaDbStatement.h"

namespace oa {

using namespace mariadb;

namespace {

// Statements written with the values' count in them (IN lists) vary; past this many kept, all are let go.
constexpr size_t kKeptStatements = 128;

}  // namespace

// prepared holds one cached statement per SQL text; running holds the texts whose cached statement
// is in use between Prepared and Done.
struct MariaDbConnection::Statements {
    std::map<QString, Statement> prepared;
    QSet<QString> running;
};

MariaDbConnection::MariaDbConnection(ServerProfile profile)
    : profile_(std::move(profile)), statements_(std::make_unique<Statements>()) {}

// When Open fails, the reason is still read through LastError before the object is destroyed.
std::unique_ptr<MariaDbConnection> MariaDbConnection::Connect(const ServerProfile& profile, QString* error) {
    std::unique_ptr<MariaDbConnection> connection(new MariaDbConnection(profile));
    if (!connection->Open()) {
        if (error) *error = connection->LastError();
        return nullptr;
    }
    return connection;
}

MariaDbConnection::~MariaDbConnection() {
    CloseConnection();
}

// The cache is cleared before the handle closes, because every cached statement was prepared on
// it. Open calls this too, so a reconnect starts with an empty cache.
void MariaDbConnection::CloseConnection() {
    statements_->prepared.clear();
    statements_->running.clear();
    if (mysql_) mysql_close(mysql_);
    mysql_ = nullptr;
}

// *own tells Done who disposes of the statement. It is true for a one-off prepared because the
// cached one is in use, which Done closes; it is false for the cached one. At 128 entries, every
// entry not running is dropped before the new one is added: 128 kept with 1 running leaves that 1
// plus the new one. A failed prepare unmarks the text so that a later call tries again.
MYSQL_STMT* MariaDbConnection::Prepared(const QString& sql, bool* own) {
    auto& prepared = statements_->prepared;
    *own = statements_->running.contains(sql);
    if (*own) return Prepare(mysql_, sql, &last_error_).release();
    statements_->running.insert(sql);
    if (const auto found = prepared.find(sql); found != prepared.end()) return found->second.get();
    if (prepared.size() >= kKeptStatements)
        std::erase_if(prepared,
                      [this](const auto& kept) { return !statements_->running.contains(kept.first); });
    Statement statement = Prepare(mysql_, sql, &last_error_);
    if (!statement) {
        statements_->running.remove(sql);
        return nullptr;
    }
    return prepared.emplace(sql, std::move(statement)).first->second.get();
}

// Must follow each non-null Prepared. A good run frees the cached statement's result so it can run
// again. A failed one is removed from the cache, so the next use prepares it anew. A text no
// longer in the cache is only unmarked.
void MariaDbConnection::Done(const QString& sql, MYSQL_STMT* statement, bool own, bool ok) {
    if (own) {
        mysql_stmt_close(statement);
        return;
    }
    statements_->running.remove(sql);
    const auto found = statements_->prepared.find(sql);
    if (found == statements_->prepared.end()) return;
    if (ok)
        mysql_stmt_free_result(found->second.get());
    else
        statements_->prepared.erase(found);
}

// CLIENT_FOUND_ROWS makes the affected-rows count include matched rows, not only changed ones. The
// setup goes through CommandOnce, so a failure here never re-enters Retrying. Any failing step
// stops the rest and returns false, with last_error_ set.
bool MariaDbConnection::Open() {
    CloseConnection();
    // Orders and pictures of a long download can take longer than a login's statements.
    mysql_ = ConnectMariaDb(profile_, &last_error_, 120, CLIENT_FOUND_ROWS);
    if (!mysql_) return false;
    // "name" quotes a name as in SQLite; each station sees the others' commits at its next statement.
    return CommandOnce(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')")) &&
           CommandOnce(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")) &&
           (!on_connect_ || on_connect_(*this, &last_error_));
}

// The hook runs at once on the current connection and again inside every later Open.
bool MariaDbConnection::SetOnConnect(const std::function<bool(MariaDbConnection&, QString*)>& set_up) {
    on_connect_ = set_up;
    return on_connect_(*this, &last_error_);
}

// 1205 and 1213 are the server's lock-wait-timeout and deadlock codes; the text test catches the
// server's hint to restart the transaction.
bool MariaDbConnection::LastFailureTransient() const {
    return last_errno_ == 1205 || last_errno_ == 1213 || last_errno_ == CR_SERVER_LOST ||
           last_errno_ == CR_SERVER_GONE_ERROR || last_errno_ == CR_CONNECTION_ERROR ||
           last_errno_ == CR_CONN_HOST_ERROR ||
           last_error_.contains(QLatin1String("try restarting transaction"));
}

template <typename Attempt>
bool MariaDbConnection::Retrying(Attempt attempt) {
    last_errno_ = 0;
    // Once a transaction has been lost, every call fails until EndTransaction clears the flag.
    if (lost_transaction_) {
        last_error_ = QStringLiteral("与数据库的连接在事务中断开，这次的修改没有保存");
        last_errno_ = CR_SERVER_LOST;
        return false;
    }
    if (!mysql_ && !Open()) {
        last_errno_ = CR_CONN_HOST_ERROR;
        return false;
    }
    unsigned status = 0;
    // The transaction state is read before the attempt, while the connection can still answer.
    mariadb_get_infov(mysql_, MARIADB_CONNECTION_SERVER_STATUS, &status);
    if (attempt()) return true;
    last_errno_ = mysql_errno(mysql_);
    // A ping that answers means the statement failed on its own; its error code stays for
    // LastFailureTransient, and there is no retry.
    if (mysql_ping(mysql_) == 0) return false;  // the statement failed, not the connection
    last_errno_ = CR_SERVER_GONE_ERROR;
    if ((status & SERVER_STATUS_IN_TRANS) != 0) {
        // Gone with a transaction open: the server dropped its work, so nothing more of it may run until the
        // caller ends it (EndTransaction), and then on a new connection.
        lost_transaction_ = true;
        CloseConnection();
        return false;
    }
    // The first failure is kept so that a failed reconnect reports both errors.
    const QString failure = last_error_;
    if (!Open()) {
        last_error_ = failure + QStringLiteral("；重新连接失败：") + last_error_;
        last_errno_ = CR_CONN_HOST_ERROR;
        return false;
    }
    // Only one retry is made on the new connection, and its failure is final.
    if (attempt()) return true;
    last_errno_ = mysql_errno(mysql_);
    return false;
}

bool MariaDbConnection::Command(const QString& sql) {
    return Retrying([&] { return CommandOnce(sql); });
}

// Clearing the flag lets the next call reconnect, because CloseConnection left no handle. After a
// lost transaction, a rollback counts as done and a commit as failed.
bool MariaDbConnection::EndTransaction(bool commit) {
    if (lost_transaction_) {
        lost_transaction_ = false;
        last_error_ = QStringLiteral("与数据库的连接在事务中断开，这次的修改没有保存");
        last_errno_ = CR_SERVER_LOST;
        return !commit;  // the server rolled it back already
    }
    return Command(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
}

// Makes no retry. Any result set is stored and freed so that unread rows do not block the next
// statement on the handle.
bool MariaDbConnection::CommandOnce(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mysql_, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        last_error_ = MariaDbErrorText(mysql_errno(mysql_), mysql_error(mysql_));
        return false;
    }
    if (MYSQL_RES* result = mysql_store_result(mysql_)) mysql_free_result(result);
    return true;
}

bool MariaDbConnection::Run(const QString& sql, const QVariantList& values, BufferedRows* rows) {
    return Retrying([&] { return RunOnce(sql, values, rows); });
}

bool MariaDbConnection::RunEach(const QString& sql, const QList<QVariantList>& rows) {
    return Retrying([&] { return RunEachOnce(sql, rows); });
}

bool MariaDbConnection::ReadRaw(const QString& sql, const QVariantList& values, const QStringList& columns,
                                const RawRow& row) {
    return Retrying([&] { return ReadRawOnce(sql, values, columns, row); });
}

// If execution fails, Done drops the cached statement, or closes a one-off one, before nullptr is
// returned.
MYSQL_STMT* MariaDbConnection::Ran(const QString& sql, const QVariantList& values, bool* own) {
    MYSQL_STMT* statement = Prepared(sql, own);
    if (!statement) return nullptr;
    if (Execute(statement, values, &last_error_)) return statement;
    Done(sql, statement, *own, false);
    return nullptr;
}

bool MariaDbConnection::RunOnce(const QString& sql, const QVariantList& values, BufferedRows* rows) {
    bool own = false;
    MYSQL_STMT* statement = Ran(sql, values, &own);
    if (!statement) return false;
    // The insert id and affected rows are read straight after execution, before any rows are
    // fetched.
    last_insert_id_ = static_cast<qint64>(mysql_stmt_insert_id(statement));
    rows_affected_ = static_cast<qint64>(mysql_stmt_affected_rows(statement));
    ResultBuffers buffers;
    ResultCloser result;
    // The caller's rows are emptied before fetching, so no earlier result lingers, even when
    // nothing comes back.
    if (rows) {
        rows->record = QSqlRecord();
        rows->rows.clear();
    }
    const bool ok = Fetch(statement, buffers, &result.meta, &last_error_, [&] {
        if (!rows) return;
        QVariantList row;
        row.reserve(buffers.Count());
        for (unsigned i = 0; i < buffers.Count(); ++i) row.append(buffers.Value(i));
        rows->rows.append(std::move(row));
    });
    // The columns' names, an empty result's too.
    for (unsigned i = 0; ok && rows && result.meta && i < mysql_num_fields(result.meta); ++i)
        rows->record.append(QSqlField(QString::fromUtf8(mysql_fetch_field_direct(result.meta, i)->name)));
    Done(sql, statement, own, ok);
    return ok;
}

bool MariaDbConnection::RunEachOnce(const QString& sql, const QList<QVariantList>& rows) {
    bool own = false;
    MYSQL_STMT* statement = Prepared(sql, &own);
    if (!statement) return false;
    const bool ok = ExecuteEach(statement, rows, &last_error_);
    // The insert id is updated only on success; a failure leaves the previous one.
    if (ok) last_insert_id_ = static_cast<qint64>(mysql_stmt_insert_id(statement));
    Done(sql, statement, own, ok);
    return ok;
}

bool MariaDbConnection::ReadRawOnce(const QString& sql, const QVariantList& values,
                                    const QStringList& columns, const RawRow& row) {
    bool own = false;
    MYSQL_STMT* statement = Ran(sql, values, &own);
    if (!statement) return false;
    ResultBuffers buffers;
    ResultCloser result;
    QList<int> positions;
    QList<QByteArrayView> texts(columns.size());
    const bool ok = Fetch(statement, buffers, &result.meta, &last_error_, [&] {
        // Columns are located by name once, on the first row. A name that is not in the result
        // keeps position -1 and, like a NULL value, gives an empty view. When a name repeats in
        // the result, the last match wins.
        if (positions.isEmpty()) {
            for (const QString& column : columns) {
                int position = -1;
                for (unsigned c = 0; c < buffers.Count(); ++c)
                    if (QString::fromUtf8(buffers.Field(c).name) == column) position = static_cast<int>(c);
                positions.append(position);
            }
        }
        for (qsizetype i = 0; i < positions.size(); ++i) {
            const int at = positions[i];
            texts[i] = at < 0 || buffers.Null(static_cast<unsigned>(at))
                           ? QByteArrayView()
                           : buffers.Bytes(static_cast<unsigned>(at));
        }
        row(texts);
    });
    Done(sql, statement, own, ok);
    return ok;
}

}  // namespace oa
