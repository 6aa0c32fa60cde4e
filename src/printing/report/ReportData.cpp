/*
 * Runs a report template's SQL against the order data under read-only, time and row limits. It
 * uses either its own SQLite connection or OrderStore, and fills a ReportRows with column names
 * and row values. GroupInstances then splits those rows into instances that share the values of
 * the grouping fields.
 */
#include "printing/report/ReportData.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>

#include "store/OrderStore.h"

namespace oa {

// The match ignores case; the first match wins, and an unknown name gives -1.
int ReportRows::Column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

namespace {

// A template's query may read, nothing else: no write, no ATTACH, no pragma, no VACUUM INTO a file.
int ReadOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
    }
}

struct QueryClock {
    QElapsedTimer started;
    int deadline_ms;
};

// Asked every few thousand steps of the query: a non-zero answer interrupts it.
int PastDeadline(void* clock) {
    // Registered at a 1000-step interval below. Once the elapsed time passes deadline_ms, the
    // running query is interrupted.
    const auto* state = static_cast<QueryClock*>(clock);
    return state->started.elapsed() > state->deadline_ms ? 1 : 0;
}

// The QSQLITE driver hands out its connection as a QVariant holding a sqlite3*. Any other type
// gives null, which ends the run before any query.
sqlite3* Handle(const QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

sqlite3_stmt* StatementHandle(const QSqlQuery& query) {
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

}  // namespace

bool RunTemplateQuery(const QString& database_path, const QString& query, ReportRows* rows, QString* error,
                      const TemplateQueryLimits& limits) {
    // A fresh name for each run keeps concurrent runs from sharing or replacing one named Qt
    // connection.
    const QString connection = QStringLiteral("report-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // The database and both queries live in this block, so they are gone before removeDatabase
        // drops the connection.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(database_path);
        // A busy database is waited on for up to 5 seconds, and the file is opened read-only.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY"));
        if (database_path.isEmpty()) {
            *error = QStringLiteral("报表没有设置数据库");
        } else if (!database.open()) {
            *error = QStringLiteral("打不开订单数据库：") + database.lastError().text();
        } else {
            QSqlQuery guard(database);
            QSqlQuery select(database);
            select.setForwardOnly(true);
            sqlite3* handle = Handle(database);
            QueryClock clock{QElapsedTimer(), limits.deadline_ms};
            // query_only is a further guard beside the read-only open, the authorizer and the
            // read-only statement check.
            if (!handle || !guard.exec(QStringLiteral("PRAGMA query_only = 1"))) {
                *error = QStringLiteral("打不开订单数据库：") + guard.lastError().text();
            } else if (query.trimmed().isEmpty()) {
                *error = QStringLiteral("模板没有数据查询");
            } else if (sqlite3_set_authorizer(handle, ReadOnlyAuthorizer, nullptr) != SQLITE_OK ||
                       !select.prepare(query)) {
                *error = QStringLiteral("模板的数据查询失败：") + select.lastError().text();
            } else if (sqlite3_stmt* statement = StatementHandle(select);
                       !statement || !sqlite3_stmt_readonly(statement)) {
                *error = QStringLiteral("模板的数据查询只能读取数据");
            } else {
                // The clock starts only now, so opening and preparing do not use up the deadline.
                clock.started.start();
                sqlite3_progress_handler(handle, 1000, PastDeadline, &clock);
                // The timeout text is chosen by elapsed time; with deadline_ms 30000 it names 30
                // seconds.
                if (!select.exec()) {
                    *error =
                        clock.started.elapsed() > limits.deadline_ms
                            ? QStringLiteral("模板的数据查询超过%1秒，已停止").arg(limits.deadline_ms / 1000)
                            : QStringLiteral("模板的数据查询失败：") + select.lastError().text();
                } else {
                    const QSqlRecord record = select.record();
                    rows->columns.clear();
                    rows->rows.clear();
                    for (int i = 0; i < record.count(); ++i) rows->columns.append(record.fieldName(i));
                    ok = true;
                    while (select.next()) {
                        // Checked before appending. With max_rows 1000, the 1001st row ends the
                        // run with 1000 rows kept, and the call returns false.
                        if (rows->rows.size() >= limits.max_rows) {
                            *error = QStringLiteral("模板的数据查询超过%1行，已停止").arg(limits.max_rows);
                            ok = false;
                            break;
                        }
                        QVariantList values;
                        values.reserve(record.count());
                        for (int i = 0; i < record.count(); ++i) values.append(select.value(i));
                        rows->rows.append(std::move(values));
                    }
                    // next() also returns false on an error, so lastError tells an interrupted or
                    // failed step apart from the end of the rows.
                    if (ok && select.lastError().isValid()) {
                        *error = clock.started.elapsed() > limits.deadline_ms
                                     ? QStringLiteral("模板的数据查询超过%1秒，已停止")
                                           .arg(limits.deadline_ms / 1000)
                                     : QStringLiteral("模板的数据查询失败：") + select.lastError().text();
                        ok = false;
                    }
                }
                // The handler points at the local clock, so it is removed before the clock goes
                // out of scope.
                sqlite3_progress_handler(handle, 0, nullptr, nullptr);
            }
            select.finish();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool RunTemplateQuery(OrderStore& store, const QString& query, ReportRows* rows, QString* error,
                      const TemplateQueryLimits& limits) {
    // An empty query fails here without reaching the store.
    if (query.trimmed().isEmpty()) {
        *error = QStringLiteral("模板没有数据查询");
        return false;
    }
    QString failure;
    rows->rows.clear();
    // A failure message that already starts with 模板 is passed on as is; any other gets the
    // query-failure prefix.
    if (store.ReadOnlyQuery(query, limits.deadline_ms, limits.max_rows, &rows->columns, &rows->rows,
                            &failure))
        return true;
    *error = failure.startsWith(QStringLiteral("模板")) ? failure
                                                        : QStringLiteral("模板的数据查询失败：") + failure;
    return false;
}

// Fields are split on ';', trimmed, and empty ones skipped; an unknown field fails with its name.
// Example: by "city;day", rows [A,1], [B,1], [A,1] give instances {0,2} and {1}, in first-seen
// order. With no fields, every row shares one empty key.
bool GroupInstances(const ReportRows& rows, const QString& by_fields, QList<QList<int>>* instances,
                    QString* error) {
    instances->clear();
    QList<int> keys;
    for (const QString& field : by_fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int column = rows.Column(field.trimmed());
        if (column < 0) {
            *error = QStringLiteral("分组字段“%1”不在模板的数据查询中").arg(field.trimmed());
            return false;
        }
        keys.append(column);
    }
    QHash<QStringList, int> index;
    for (int row = 0; row < rows.rows.size(); ++row) {
        QStringList key;
        // Values are compared as text, so a null and an empty value fall in one instance, as do 1
        // and "1".
        for (int column : keys) key.append(rows.rows[row][column].toString());
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            found = index.insert(key, static_cast<int>(instances->size()));
            instances->append(QList<int>());
        }
        (*instances)[*found].append(row);
    }
    return true;
}

}  // namespace oa
