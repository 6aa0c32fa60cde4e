#include "store/OrderStore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>

#include "common/DateTimeText.h"
#include "config/AtomicFile.h"
#include "store/BigramTokenizer.h"
#include "store/Schema.h"
#include "store/SqlText.h"

namespace oa {

RecordCursor::RecordCursor(QSqlQuery query, bool ok) : query_(std::move(query)), ok_(ok) {}

QString RecordCursor::Error() const {
    return query_.lastError().text();
}

bool RecordCursor::Next() {
    if (!ok_ || !query_.isActive()) return false;
    if (query_.next()) return true;
    // Reaching the end releases the statement, so this connection holds no stale read snapshot that
    // would make its next write fail once another connection has committed.
    query_.finish();
    return false;
}

void RecordCursor::Close() {
    query_.finish();
}

QVariant RecordCursor::Value(const QString& column) const {
    const int index = query_.record().indexOf(column);
    return index < 0 ? QVariant() : query_.value(index);
}

QString RecordCursor::Text(const QString& column) const {
    return Value(column).toString();
}
qint64 RecordCursor::Integer(const QString& column) const {
    return Value(column).toLongLong();
}
double RecordCursor::Double(const QString& column) const {
    return Value(column).toDouble();
}
QDateTime RecordCursor::DateTime(const QString& column) const {
    return ReadDateTimeText(Text(column));
}
QByteArray RecordCursor::Bytes(const QString& column) const {
    return Value(column).toByteArray();
}

QVariant StoredValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) return DateTimeText(value.toDateTime());
    if (value.typeId() == QMetaType::QDate) return DateText(value.toDate());
    return value;
}

OrderStore::OrderStore(QString path, QString connection_name)
    : path_(std::move(path)), connection_name_(std::move(connection_name)) {}

std::unique_ptr<OrderStore> OrderStore::Open(const QString& path, QString* error) {
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return std::unique_ptr<OrderStore>();
    };
    if (path.isEmpty()) return fail(QStringLiteral("没有数据库文件"));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("无法创建文件夹：") + path);

    // Each store is its own named connection, so the main window and a download window never share one.
    const QString name = QStringLiteral("OrderStore-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<OrderStore> store(new OrderStore(path, name));
    store->database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    store->database_.setDatabaseName(path);
    store->database_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!store->database_.open()) return fail(store->database_.lastError().text());
    // The keyword index's triggers tokenize with it on every write of an order.
    const QVariant handle = store->database_.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 ||
        !RegisterBigramTokenizer(*static_cast<sqlite3* const*>(handle.constData())))
        return fail(QStringLiteral("SQLite 没有全文检索 (FTS5)"));
    if (!store->Execute(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !store->Execute(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        return fail(store->LastError());
    }
    QString schema_error;
    if (!UpgradeSchema(store->database_, &schema_error)) return fail(schema_error);
    return store;
}

OrderStore::~OrderStore() {
    database_.close();
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_name_);
}

bool OrderStore::Prepare(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    if (!query.prepare(sql)) {
        last_error_ = query.lastError().text();
        return false;
    }
    for (const QVariant& value : values) query.addBindValue(StoredValue(value));
    return true;
}

bool OrderStore::Execute(const QString& sql, const QVariantList& values) {
    QSqlQuery query(database_);
    if (!Prepare(query, sql, values)) return false;
    if (!query.exec()) {
        last_error_ = query.lastError().text();
        return false;
    }
    last_insert_id_ = query.lastInsertId().isValid() ? query.lastInsertId().toLongLong() : -1;
    return true;
}

bool OrderStore::ExecuteEach(const QString& sql, const QList<QVariantList>& rows) {
    QSqlQuery query(database_);
    if (!query.prepare(sql)) {
        last_error_ = query.lastError().text();
        return false;
    }
    for (const QVariantList& values : rows) {
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(static_cast<int>(i), StoredValue(values[i]));
        if (!query.exec()) {
            last_error_ = query.lastError().text();
            return false;
        }
    }
    return true;
}

RecordCursor OrderStore::Query(const QString& sql, const QVariantList& values) {
    QSqlQuery query(database_);
    query.setForwardOnly(true);
    const bool ok = Prepare(query, sql, values) && query.exec();
    if (!ok) last_error_ = query.lastError().text();
    return RecordCursor(std::move(query), ok);
}

bool OrderStore::ReadRawRows(const QString& sql, const QVariantList& values, const QStringList& columns,
                             const RawRow& row) {
    const QVariant handle = database_.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        last_error_ = QStringLiteral("no SQLite handle");
        return false;
    }
    sqlite3* db = *static_cast<sqlite3* const*>(handle.data());
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &statement, nullptr) !=
        SQLITE_OK) {
        last_error_ = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant value = StoredValue(values[i]);
        const int slot = i + 1;
        switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                sqlite3_bind_int64(statement, slot, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(statement, slot, value.toDouble());
                break;
            default:
                if (value.isNull()) {
                    sqlite3_bind_null(statement, slot);
                } else {
                    const QByteArray utf8 = value.toString().toUtf8();
                    sqlite3_bind_text(statement, slot, utf8.constData(), static_cast<int>(utf8.size()),
                                      SQLITE_TRANSIENT);
                }
        }
    }
    // Result positions of the wanted columns, looked up once.
    QList<int> positions;
    const int count = sqlite3_column_count(statement);
    for (const QString& column : columns) {
        int position = -1;
        for (int c = 0; c < count; ++c) {
            if (QString::fromUtf8(sqlite3_column_name(statement, c)) == column) position = c;
        }
        positions.append(position);
    }
    QList<QByteArrayView> texts(columns.size());
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        for (qsizetype i = 0; i < positions.size(); ++i) {
            const int position = positions[i];
            const auto* data = position < 0
                                   ? nullptr
                                   : reinterpret_cast<const char*>(sqlite3_column_text(statement, position));
            texts[i] =
                data ? QByteArrayView(data, sqlite3_column_bytes(statement, position)) : QByteArrayView();
        }
        row(texts);
    }
    const bool ok = status == SQLITE_DONE;
    if (!ok) last_error_ = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return ok;
}

bool OrderStore::Append(const QString& table, const ColumnValues& columns) {
    const TableDefinition* definition = FindTable(table);
    if (!definition) {
        last_error_ = QStringLiteral("未知的表：") + table;
        return false;
    }
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto& [column, value] : columns) {
        if (!definition->HasColumn(column)) {
            last_error_ = QStringLiteral("未知的列：") + column;
            return false;
        }
        names.append(QuoteIdentifier(column));
        marks.append(QStringLiteral("?"));
        values.append(value);
    }
    QString sql = QStringLiteral("INSERT INTO ") + QuoteIdentifier(table);
    if (names.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        sql += QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
               marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return Execute(sql, values);
}

OrderStore::Transaction::Transaction(OrderStore& store)
    : store_(store), active_(store.database_.transaction()) {
    if (!active_) store_.last_error_ = store_.database_.lastError().text();
}

OrderStore::Transaction::~Transaction() {
    if (active_) store_.database_.rollback();
}

bool OrderStore::Transaction::Commit() {
    if (!active_) return false;
    active_ = false;
    if (store_.database_.commit()) return true;
    store_.last_error_ = store_.database_.lastError().text();
    store_.database_.rollback();
    return false;
}

bool EnsureUserDatabase(const QString& template_path, const QString& user_path, QString* error) {
    if (QFileInfo::exists(user_path)) return true;
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (user_path.isEmpty()) return fail(QStringLiteral("用户名不能用作文件夹名"));
    if (!QFileInfo::exists(template_path)) return fail(QStringLiteral("找不到数据库模板：") + template_path);
    if (!MakeOwnerOnlyFolder(QFileInfo(user_path).absolutePath()))
        return fail(QStringLiteral("无法创建用户文件夹"));
    if (!QFile::copy(template_path, user_path)) return fail(QStringLiteral("无法复制数据库模板"));
    QFile::setPermissions(user_path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

}  // namespace oa
