/*
 * Wraps one order database behind a single interface. It runs either on a local SQLite file
 * through Qt's SQL driver or on a shared MariaDB connection; Open or OpenShared makes the choice,
 * and most methods test it through maria_. Values pass through StoredValue before they are bound,
 * so date-times become text and embedded NULs become U+FFFD on both engines. Reads come back as a
 * RecordCursor, which either walks a live forward-only QSqlQuery or steps over rows the MariaDB
 * connection has already buffered. Bulk writes and raw reads on SQLite go below Qt to sqlite3
 * statements on the driver's handle, binding UTF-8 from per-slot buffers without copies. Each
 * failure leaves its text in last_error_ for LastError().
 */
#include "store/OrderStore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QStringList>
#include <QUuid>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>

#include "common/DateTimeText.h"
#include "config/AtomicFile.h"
#include "store/BigramTokenizer.h"
#include "store/MariaDbConnection.h"
#include "store/MariaDbSchema.h"
#include "store/Schema.h"
#include "store/SqlDialect.h"
#include "store/SqlText.h"

namespace oa {
namespace {

// Encodes text into buffer as UTF-8; false, and nothing to bind, when it holds a NUL.
bool EncodeWithoutNul(const QString& text, QByteArray& buffer, int* size) {
    QStringEncoder utf8(QStringEncoder::Utf8);
    // requiredSpace gives the worst case for text.size() UTF-16 units, so the buffer is large
    // enough for any text; the real length is measured on the next line.
    buffer.resize(utf8.requiredSpace(text.size()));
    // appendToBuffer returns the end of what it wrote, and subtracting the start gives the byte
    // count: "ab中" is three units and five bytes.
    const qsizetype written = utf8.appendToBuffer(buffer.data(), text) - buffer.constData();
    *size = static_cast<int>(written);
    // In UTF-8 only U+0000 gives a zero byte.
    return !std::memchr(buffer.constData(), 0, written);
}

// The first count texts encoded into buffer as UTF-8 one after another, ends[i] where text i ends; false when
// one holds a NUL, as above.
bool EncodeRowWithoutNul(const QList<QStringView>& texts, qsizetype count, QByteArray& buffer,
                         QVarLengthArray<qsizetype, 32>& ends) {
    // Stateless, so each view is encoded on its own and nothing carries over between views
    // appended back to back.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    qsizetype units = 0;
    // Sums the UTF-16 units of every view so that one requiredSpace call sizes the whole row.
    for (qsizetype i = 0; i < count; ++i) units += texts[i].size();
    buffer.resize(utf8.requiredSpace(units));
    char* end = buffer.data();
    ends.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        // An empty view writes nothing, but its end is still recorded and equals the previous end,
        // so it binds as a zero-length text.
        if (!texts[i].isEmpty()) end = utf8.appendToBuffer(end, texts[i]);
        // Texts "ab", "" and "xyz" give ends 2, 2, 5.
        ends[i] = end - buffer.constData();
    }
    // One scan over the whole row decides for every text at once.
    return !std::memchr(buffer.constData(), 0, end - buffer.constData());
}

// A text bound from buffer without a copy, so buffer must hold it until the statement has run (a bulk write
// reuses one buffer per slot, row after row). A text holding a NUL takes its stored form first.
void BindSqliteText(sqlite3_stmt* statement, int slot, const QString& text, QByteArray& buffer) {
    int size = 0;
    // When the UTF-8 holds a zero byte, the text is encoded again from StoredValue, whose U+FFFD
    // replacement leaves no NUL to bind.
    if (!EncodeWithoutNul(text, buffer, &size)) EncodeWithoutNul(StoredValue(text).toString(), buffer, &size);
    // SQLITE_STATIC makes SQLite keep the pointer rather than a copy, which is why buffer must
    // outlive the step.
    sqlite3_bind_text(statement, slot, buffer.constData(), size, SQLITE_STATIC);
}

// One value bound to a SQLite statement as the store keeps it: numbers as numbers, bytes as a blob, NULL as
// NULL, everything else as UTF-8 text, all from buffer as above.
void BindSqliteValue(sqlite3_stmt* statement, int slot, const QVariant& given, QByteArray& buffer) {
    // A plain QString is read in place, with no StoredValue copy of the QVariant; BindSqliteText
    // still deals with its NULs.
    if (given.typeId() == QMetaType::QString) {
        BindSqliteText(statement, slot, *static_cast<const QString*>(given.constData()), buffer);
        return;
    }
    // Dates and date-times become text here, so they reach the default branch below.
    const QVariant value = StoredValue(given);
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        // Bool binds as 0 or 1 through toLongLong.
        case QMetaType::Bool:
            sqlite3_bind_int64(statement, slot, value.toLongLong());
            return;
        case QMetaType::Double:
            sqlite3_bind_double(statement, slot, value.toDouble());
            return;
        case QMetaType::QByteArray:
            // Copied into the slot's buffer so that the statically bound blob stays alive until
            // the step.
            buffer = value.toByteArray();
            sqlite3_bind_blob(statement, slot, buffer.constData(), static_cast<int>(buffer.size()),
                              SQLITE_STATIC);
            return;
        default:
            // Only a value of an unlisted type reaches this test; a null one leaves the switch for
            // the NULL bind, and any other binds as its string form.
            if (value.isNull()) break;
            buffer = value.toString().toUtf8();
            sqlite3_bind_text(statement, slot, buffer.constData(), static_cast<int>(buffer.size()),
                              SQLITE_STATIC);
            return;
    }
    sqlite3_bind_null(statement, slot);
}

}  // namespace

// ok records whether prepare and exec succeeded; rows_ stays empty, so every accessor reads
// query_.
RecordCursor::RecordCursor(QSqlQuery query, bool ok) : query_(std::move(query)), ok_(ok) {}

// ok_ follows error: an empty error means the buffered rows are the query's result. at_ starts at
// -1, before the first row.
RecordCursor::RecordCursor(std::shared_ptr<BufferedRows> rows, QString error)
    : ok_(error.isEmpty()), rows_(std::move(rows)), error_(std::move(error)) {}

QString RecordCursor::Error() const {
    // A buffered cursor, or one given an error, reports its own text; a live one asks its query.
    return rows_ || !error_.isEmpty() ? error_ : query_.lastError().text();
}

QVariant RecordCursor::ValueAt(int index) const {
    if (!rows_) return query_.value(index);
    // Before the first Next (at_ is -1) or past the end, a buffered cursor gives an invalid
    // QVariant instead of indexing out of range.
    return at_ >= 0 && at_ < rows_->rows.size() ? rows_->rows[at_].value(index) : QVariant();
}

QSqlRecord RecordCursor::Record() const {
    return rows_ ? rows_->record : query_.record();
}

bool RecordCursor::Next() {
    // With two buffered rows, Next returns true as at_ becomes 0 and 1 and false at 2; further
    // calls keep returning false.
    if (rows_) return ok_ && ++at_ < rows_->rows.size();
    // A failed or already finished query reads nothing.
    if (!ok_ || !query_.isActive()) return false;
    if (query_.next()) return true;
    // Reaching the end releases the statement, so this connection holds no stale read snapshot that
    // would make its next write fail once another connection has committed.
    query_.finish();
    return false;
}

void RecordCursor::Close() {
    // Setting at_ to the row count makes every later Next false and every ValueAt invalid.
    if (rows_) at_ = rows_->rows.size();
    query_.finish();
}

QVariant RecordCursor::Value(const QString& column) const {
    // The column is looked up in the record on every call. A name missing from the result gives an
    // invalid QVariant, so Text returns an empty string and Integer returns 0.
    const int index = Record().indexOf(column);
    return index < 0 ? QVariant() : ValueAt(index);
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
    // A NUL inside a text breaks both keyword indexes (SQLite's FTS5 then reports the file malformed at
    // the next delete; Mroonga indexes up to it): it is kept as U+FFFD, in the rows and in every search.
    // Read in place: a bulk write passes every text it binds through here.
    if (value.typeId() == QMetaType::QString) {
        const QString& text = *static_cast<const QString*>(value.constData());
        if (text.contains(QChar(0))) return QString(text).replace(QChar(0), QChar(0xFFFD));
    }
    return value;
}

// Only Open and OpenShared construct a store. An empty connection name marks a shared store, which
// tells the destructor there is no Qt connection to remove.
OrderStore::OrderStore(QString path, QString connection_name)
    : path_(std::move(path)), connection_name_(std::move(connection_name)) {}

std::unique_ptr<OrderStore> OrderStore::Open(const QString& path, QString* error,
                                             const FileStoreMemory& memory) {
    // Stores the text when the caller asked for it and yields a null store, so each failure is a
    // single return.
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return std::unique_ptr<OrderStore>();
    };
    if (path.isEmpty()) return fail(QStringLiteral("没有数据库文件"));
    // The folder is made first, because SQLite creates a missing file but not its folders.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("无法创建文件夹：") + path);

    // Each store is its own named connection, so the main window and a download window never share one.
    const QString name = QStringLiteral("OrderStore-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The constructor is private, hence new instead of make_unique. Every failure after this line
    // destroys the store, and its destructor removes the named connection.
    std::unique_ptr<OrderStore> store(new OrderStore(path, name));
    store->database_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    store->database_.setDatabaseName(path);
    // With a 10000 ms busy timeout, a connection blocked by another's write lock retries for up to
    // ten seconds before failing with "database is locked", which LastFailureTransient treats as
    // worth retrying.
    store->database_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!store->database_.open()) return fail(store->database_.lastError().text());
    // The keyword index's triggers tokenize with it on every write of an order.
    const QVariant handle = store->database_.driver()->handle();
    // The driver's handle must really be a sqlite3* before it is cast; if the tokenizer cannot be
    // registered, the open fails.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 ||
        !RegisterBigramTokenizer(*static_cast<sqlite3* const*>(handle.constData())))
        return fail(QStringLiteral("SQLite 没有全文检索 (FTS5)"));
    // 1048576 bytes per MiB, so map_mib 256 gives 268435456; a negative setting maps nothing.
    store->map_bytes_ = 1048576LL * std::max(0, memory.map_mib);  // kept: ReleaseReadMemory maps it again
    // A negative cache_size is read by SQLite as KiB, so -1024 per MiB sets the cache in MiB:
    // cache_mib 64 gives -65536. At least one MiB is always kept.
    if (!store->Execute(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !store->Execute(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
        !store->Execute(
            QStringLiteral("PRAGMA cache_size=%1").arg(-1024LL * std::max(1, memory.cache_mib))) ||
        !store->Execute(QStringLiteral("PRAGMA mmap_size=%1").arg(store->map_bytes_))) {
        return fail(store->LastError());
    }
    QString schema_error;
    // The store is handed out only after its tables are created or upgraded.
    if (!UpgradeSchema(store->database_, &schema_error)) return fail(schema_error);
    return store;
}

std::unique_ptr<OrderStore> OrderStore::OpenShared(const ServerProfile& profile, QString* error) {
    // Connect fills error itself, so a failed connection returns at once.
    std::unique_ptr<MariaDbConnection> connection = MariaDbConnection::Connect(profile, error);
    if (!connection) return nullptr;
    // The stations' user may not change the schema: an administrator makes and upgrades it
    // (SetUpSharedStore). A user who may is still let upgrade, as an installation of one computer is often
    // run as the admin.
    if (MariaDbSchemaVersion(*connection) < kSchemaVersion) {
        QString why;
        if (!UpgradeMariaDbSchema(*connection, &why)) {
            // The message names the profile, or its database when the profile has no name, and
            // adds the reason the upgrade gave.
            if (error)
                *error = QStringLiteral(
                             "订单库还没有建立或需要升级，请管理员执行 orderassistant-cli store init %1 "
                             "--admin-user 管理员（%2）")
                             .arg(profile.name.isEmpty() ? profile.database : profile.name, why);
            return nullptr;
        }
    }
    // When SetOnConnect refuses CreateStationTables, the connection's error is passed on and no
    // store is made.
    if (!connection->SetOnConnect(CreateStationTables)) {
        if (error) *error = connection->LastError();
        return nullptr;
    }
    // With no path and no connection name, Path() stays empty and the destructor removes no Qt
    // connection.
    std::unique_ptr<OrderStore> store(new OrderStore(QString(), QString()));
    store->maria_ = std::move(connection);
    return store;
}

int OrderStore::Version() {
    return maria_ ? MariaDbSchemaVersion(*maria_) : SchemaVersion(database_);
}

bool OrderStore::CheckWhole(QString* problem) {
    // A shared store sends a trivial SELECT that answers 'ok' when the server replies; SQLite runs
    // quick_check, whose first row reads 'ok' when it found nothing.
    RecordCursor check = Query(maria_ ? QStringLiteral("SELECT 'ok'") : QStringLiteral("PRAGMA quick_check"));
    // No row means the check itself failed: the cursor's error is preferred, and the store's last
    // error is used when the cursor has none.
    if (!check.Next()) {
        *problem = check.Error().isEmpty() ? LastError() : check.Error();
        return false;
    }
    const QString answer = check.ValueAt(0).toString();
    // Any other answer is the first problem reported, and it is returned to the caller.
    if (answer == QLatin1String("ok")) return true;
    *problem = answer;
    return false;
}

QString OrderStore::Dialect(const QString& sql) const {
    // Statements run as written on SQLite; on MariaDB they are translated by ToMariaDbSql.
    return maria_ ? ToMariaDbSql(sql, MariaDbDerivedTables()) : sql;
}

QString OrderStore::KeywordCondition(const QString& keyword, QVariantList* values) const {
    if (maria_) return MariaDbKeywordCondition(keyword, values);
    // Counted in characters, not UTF-16 units: three or more go through the trigram index, two through the
    // bigram one.
    QString phrase = keyword;
    // Doubling quotes keeps the keyword a single FTS5 phrase: a"b becomes "a""b", so nothing
    // inside it is read as an operator.
    phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // toUcs4 counts a character outside the BMP once, so two emoji (four UTF-16 units) go to the
    // two-character index.
    const QString index =
        keyword.toUcs4().size() >= 3 ? QStringLiteral("订单检索") : QStringLiteral("订单检索二字");
    values->append(QString(QLatin1Char('"') + phrase + QLatin1Char('"')));
    // Only the index name is placed in the SQL; the keyword itself travels as the bound value
    // appended above.
    return QStringLiteral("ID IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)").arg(index);
}

OrderStore::~OrderStore() {
    // Only a file store owns a named Qt connection. The handle is closed and the member reset
    // before removeDatabase, so no QSqlDatabase still refers to the connection being removed.
    if (!connection_name_.isEmpty()) {
        database_.close();
        database_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_name_);
    }
}

bool OrderStore::LastFailureTransient() const {
    if (maria_) return maria_->LastFailureTransient();
    // For a file store, only SQLite's busy failure after the timeout counts as transient.
    return last_error_.contains(QLatin1String("database is locked"));
}

qint64 OrderStore::ServerSeconds() {
    // A file store has no server, so the local clock serves as the store's clock.
    if (!maria_) return QDateTime::currentSecsSinceEpoch();
    BufferedRows rows;
    if (!maria_->Run(QStringLiteral("SELECT UNIX_TIMESTAMP()"), {}, &rows) || rows.rows.isEmpty()) {
        last_error_ = maria_->LastError();
        return -1;
    }
    return rows.rows.front().value(0).toLongLong();
}

bool OrderStore::Prepare(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    // Values bind by position, in the order given, each passed through StoredValue first.
    if (!query.prepare(sql)) {
        last_error_ = query.lastError().text();
        return false;
    }
    for (const QVariant& value : values) query.addBindValue(StoredValue(value));
    return true;
}

bool OrderStore::Execute(const QString& sql, const QVariantList& values) {
    if (maria_) {
        QVariantList stored;
        for (const QVariant& value : values) stored.append(StoredValue(value));
        // MariaDB receives the translated SQL with stored values; its insert id and affected-row
        // count are copied so that LastInsertId and RowsAffected read alike on both engines.
        const bool ok = maria_->Run(Dialect(sql), stored);
        if (!ok) {
            last_error_ = maria_->LastError();
            return false;
        }
        last_insert_id_ = maria_->LastInsertId();
        rows_affected_ = maria_->RowsAffected();
        return true;
    }
    QSqlQuery query(database_);
    if (!Prepare(query, sql, values)) return false;
    if (!query.exec()) {
        last_error_ = query.lastError().text();
        return false;
    }
    // An invalid lastInsertId is kept as -1.
    last_insert_id_ = query.lastInsertId().isValid() ? query.lastInsertId().toLongLong() : -1;
    rows_affected_ = query.numRowsAffected();
    return true;
}

bool OrderStore::ExecuteEach(const QString& sql, const QList<QVariantList>& rows) {
    if (maria_) {
        QList<QVariantList> stored;
        for (const QVariantList& values : rows) {
            QVariantList row;
            for (const QVariant& value : values) row.append(StoredValue(value));
            stored.append(row);
        }
        // The comma expression records the error and yields false, so the failure is returned in
        // one line.
        return maria_->RunEach(Dialect(sql), stored) || (last_error_ = maria_->LastError(), false);
    }
    // Bound through SQLite's own calls: a bulk write (a downloaded page, a print list, a copy batch) pays no
    // per-value QVariant binding.
    return RunEachSqlite(sql, rows.size(),
                         [&rows](sqlite3_stmt* statement, qsizetype row, QList<QByteArray>& buffers) {
                             const QVariantList& values = rows[row];
                             // Every slot is bound again; only a row with fewer values leaves some to clear.
                             if (values.size() < buffers.size()) sqlite3_clear_bindings(statement);
                             // Values beyond the statement's parameter count are ignored; the slot
                             // is i + 1 because SQLite counts parameters from 1.
                             for (int i = 0; i < values.size() && i < buffers.size(); ++i)
                                 BindSqliteValue(statement, i + 1, values[i], buffers[i]);
                         });
}

bool OrderStore::ExecuteEachText(const QString& sql, qsizetype row_count,
                                 const std::function<void(qsizetype row, QList<QStringView>& texts)>& fill) {
    // Kept outside the per-row call so its room is reused from row to row.
    QList<QStringView> texts;
    if (maria_) {
        QList<QVariantList> rows;
        for (qsizetype row = 0; row < row_count; ++row) {
            // On MariaDB each view is copied into a QString at once, since fill may reuse what the
            // views point to on the next row.
            fill(row, texts);
            QVariantList values;
            for (QStringView text : texts) values.append(text.toString());
            rows.append(values);
        }
        return ExecuteEach(sql, rows);
    }
    // The row's texts as UTF-8 one after another in one buffer that keeps its room, each bound where it lies;
    // a row holding a NUL binds each text in its stored form.
    QByteArray encoded;
    QVarLengthArray<qsizetype, 32> ends;
    return RunEachSqlite(sql, row_count,
                         [&](sqlite3_stmt* statement, qsizetype row, QList<QByteArray>& buffers) {
                             fill(row, texts);
                             // As in ExecuteEach, stale bindings from a longer earlier row are
                             // cleared.
                             if (texts.size() < buffers.size()) sqlite3_clear_bindings(statement);
                             const qsizetype count = std::min(texts.size(), buffers.size());
                             if (!EncodeRowWithoutNul(texts, count, encoded, ends)) {
                                 // Fallback: each text is encoded into its slot's own buffer,
                                 // where BindSqliteText swaps its NULs for U+FFFD.
                                 for (int i = 0; i < count; ++i)
                                     BindSqliteText(statement, i + 1, texts[i].toString(), buffers[i]);
                                 return;
                             }
                             for (int i = 0; i < count; ++i) {
                                 // Text i lies between the end of text i-1 and ends[i]; ends 2, 2,
                                 // 5 give offsets 0, 2, 2 and lengths 2, 0, 3.
                                 const qsizetype start = i == 0 ? 0 : ends[i - 1];
                                 sqlite3_bind_text(statement, i + 1, encoded.constData() + start,
                                                   static_cast<int>(ends[i] - start), SQLITE_STATIC);
                             }
                         });
}

bool OrderStore::RunEachSqlite(
    const QString& sql, qsizetype row_count,
    const std::function<void(sqlite3_stmt*, qsizetype, QList<QByteArray>&)>& bind_row) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = PrepareSqlite(sql, &db);
    if (!statement) return false;
    bool ok = true;
    // One buffer per parameter slot, kept across rows so each one keeps its room.
    QList<QByteArray> buffers(sqlite3_bind_parameter_count(statement));
    for (qsizetype row = 0; row < row_count; ++row) {
        // Reset makes the statement steppable again but keeps the earlier bindings, which is why
        // the binders clear them when a row has fewer values.
        sqlite3_reset(statement);
        bind_row(statement, row, buffers);
        // Only SQLITE_DONE counts as success. Anything else stops at that row with SQLite's
        // message, and the rows already run stay written unless an enclosing transaction is rolled
        // back.
        if (sqlite3_step(statement) != SQLITE_DONE) {
            last_error_ = QString::fromUtf8(sqlite3_errmsg(db));
            ok = false;
            break;
        }
    }
    // Finalized on every path once prepared, whether the rows succeeded or not.
    sqlite3_finalize(statement);
    return ok;
}

sqlite3_stmt* OrderStore::PrepareSqlite(const QString& sql, sqlite3** db) {
    *db = SqliteHandle();
    if (!*db) return nullptr;
    // Passed to SQLite as UTF-8 with an explicit byte length.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(*db, text.constData(), static_cast<int>(text.size()), &statement, nullptr) !=
        SQLITE_OK) {
        last_error_ = QString::fromUtf8(sqlite3_errmsg(*db));
        return nullptr;
    }
    return statement;
}

sqlite3* OrderStore::SqliteHandle() {
    const QVariant handle = database_.driver()->handle();
    // The same check Open makes before casting the handle.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        last_error_ = QStringLiteral("no SQLite handle");
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.data());
}

RecordCursor OrderStore::Query(const QString& sql, const QVariantList& values) {
    if (maria_) {
        QVariantList stored;
        for (const QVariant& value : values) stored.append(StoredValue(value));
        // On MariaDB the whole result is read into shared rows before returning; a failure still
        // returns a cursor that carries the error text.
        auto rows = std::make_shared<BufferedRows>();
        if (maria_->Run(Dialect(sql), stored, rows.get())) return RecordCursor(rows, QString());
        last_error_ = maria_->LastError();
        return RecordCursor(rows, last_error_);
    }
    QSqlQuery query(database_);
    // Forward-only keeps the driver from holding rows for moving back, matching RecordCursor's
    // one-way Next.
    query.setForwardOnly(true);
    // The cursor is returned even on failure, with ok false, so the caller can read the reason
    // from it or from LastError.
    const bool ok = Prepare(query, sql, values) && query.exec();
    if (!ok) last_error_ = query.lastError().text();
    return RecordCursor(std::move(query), ok);
}

bool OrderStore::ReadRawRows(const QString& sql, const QVariantList& values, const QStringList& columns,
                             const RawRow& row) {
    if (maria_) {
        QVariantList stored;
        for (const QVariant& value : values) stored.append(StoredValue(value));
        return maria_->ReadRaw(Dialect(sql), stored, columns, row) ||
               (last_error_ = maria_->LastError(), false);
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = PrepareSqlite(sql, &db);
    if (!statement) return false;
    // Each value is bound from its own buffer, and the buffers live until the statement is
    // finalized.
    QList<QByteArray> buffers(values.size());
    for (int i = 0; i < values.size(); ++i) BindSqliteValue(statement, i + 1, values[i], buffers[i]);
    // Result positions of the wanted columns, looked up once.
    QList<int> positions;
    const int count = sqlite3_column_count(statement);
    for (const QString& column : columns) {
        int position = -1;
        for (int c = 0; c < count; ++c) {
            // A name that matches several columns takes the last of them; a name that matches none
            // keeps -1 and reads as an empty view.
            if (QString::fromUtf8(sqlite3_column_name(statement, c)) == column) position = c;
        }
        positions.append(position);
    }
    QList<QByteArrayView> texts(columns.size());
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        for (qsizetype i = 0; i < positions.size(); ++i) {
            const int position = positions[i];
            // sqlite3_column_text converts the value to UTF-8 text, and a NULL gives a null
            // pointer and so an empty view. The views point into SQLite's memory and hold only
            // until the next step.
            const auto* data = position < 0
                                   ? nullptr
                                   : reinterpret_cast<const char*>(sqlite3_column_text(statement, position));
            texts[i] =
                data ? QByteArrayView(data, sqlite3_column_bytes(statement, position)) : QByteArrayView();
        }
        row(texts);
    }
    // A loop that ends on anything but SQLITE_DONE is a failure, even after some rows were already
    // passed to row.
    const bool ok = status == SQLITE_DONE;
    if (!ok) last_error_ = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return ok;
}

void OrderStore::ReleaseReadMemory() {
    // Nothing is done on MariaDB or while a transaction is open.
    if (maria_ || in_transaction_) return;
    sqlite3* db = SqliteHandle();
    if (!db) return;
    // A new limit unmaps the file at once; the configured one maps it again at the next read.
    if (map_bytes_ > 0) {
        sqlite3_exec(db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
        const QByteArray restore = QByteArrayLiteral("PRAGMA mmap_size=") + QByteArray::number(map_bytes_);
        sqlite3_exec(db, restore.constData(), nullptr, nullptr, nullptr);
    }
    // Frees the cache memory SQLite can spare on this connection.
    sqlite3_db_release_memory(db);
}

bool OrderStore::Append(const QString& table, const ColumnValues& columns) {
    // Table and column names are checked against the schema's definitions, so only known names
    // reach the SQL text; the values still travel bound.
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
    // An empty list inserts a row of defaults; two columns give two quoted names and "?,?".
    if (names.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        sql += QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
               marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Runs through Execute, so it is translated on MariaDB and LastInsertId is set.
    return Execute(sql, values);
}

bool OrderStore::Begin(Isolation isolation) {
    if (maria_) {
        // Read committed is requested only when no transaction is open yet; SET TRANSACTION
        // applies to the next transaction only.
        if (!in_transaction_ && isolation == Isolation::kReadCommitted &&
            !maria_->Command(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"))) {
            last_error_ = maria_->LastError();
            return false;
        }
        // A second Begin on an open transaction fails without contacting the server.
        if (in_transaction_ || !maria_->Command(QStringLiteral("START TRANSACTION"))) {
            last_error_ =
                in_transaction_ ? QStringLiteral("a transaction is already open") : maria_->LastError();
            return false;
        }
        return in_transaction_ = true;
    }
    // On SQLite the isolation is ignored and QSqlDatabase::transaction starts the transaction.
    if (database_.transaction()) return in_transaction_ = true;
    last_error_ = database_.lastError().text();
    return false;
}

bool OrderStore::Finish(bool commit) {
    if (maria_) {
        // The flag clears before the transaction ends, so even a failed end leaves the store
        // outside a transaction; a failed commit is followed by a rollback whose result is
        // ignored.
        in_transaction_ = false;
        if (maria_->EndTransaction(commit)) return true;
        last_error_ = maria_->LastError();
        if (commit) maria_->EndTransaction(false);
        return false;
    }
    in_transaction_ = false;
    if (commit ? database_.commit() : database_.rollback()) return true;
    last_error_ = database_.lastError().text();
    if (commit) database_.rollback();
    return false;
}

bool OrderStore::ReadOnlyQuery(const QString& sql, int deadline_ms, int max_rows, QStringList* columns,
                               QList<QVariantList>* rows, QString* error) {
    // Compiled once. Only a statement that opens with SELECT or WITH passes, and only on a shared
    // store; a file store always refuses.
    static const QRegularExpression select(QStringLiteral("^\\s*(SELECT|WITH)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!maria_ || !sql.contains(select)) {
        *error = QStringLiteral("模板的数据查询只能读取数据");
        return false;
    }
    // A read-only transaction refuses every write to the shared tables; the statement time bounds it.
    if (!maria_->Command(QStringLiteral("START TRANSACTION READ ONLY"))) {
        *error = maria_->LastError();
        return false;
    }
    BufferedRows result;
    // max_statement_time is in seconds, so a deadline_ms of 2500 becomes 2.5.
    const bool ok = maria_->Run(
        QStringLiteral("SET STATEMENT max_statement_time=%1 FOR ").arg(deadline_ms / 1000.0) + Dialect(sql),
        {}, &result);
    // The transaction is ended whether or not the query ran, since it wrote nothing.
    maria_->EndTransaction(true);
    if (!ok) {
        *error = maria_->LastError();
        return false;
    }
    // The row limit is checked after the full result has arrived: 1001 rows against a max_rows of
    // 1000 fail and return no rows.
    if (result.rows.size() > max_rows) {
        *error = QStringLiteral("模板的数据查询超过%1行，已停止").arg(max_rows);
        return false;
    }
    columns->clear();
    for (int i = 0; i < result.record.count(); ++i) columns->append(result.record.fieldName(i));
    *rows = std::move(result.rows);
    return true;
}

OrderStore::Transaction::Transaction(OrderStore& store, Isolation isolation)
    : store_(store), active_(store.Begin(isolation)) {}

OrderStore::Transaction::~Transaction() {
    // Leaving scope without a successful Commit call rolls back.
    if (active_) store_.Finish(false);
}

bool OrderStore::Transaction::Commit() {
    if (!active_) return false;
    // Cleared before Finish, so the destructor does not end the transaction a second time; a
    // failed commit was already rolled back inside Finish.
    active_ = false;
    return store_.Finish(true);
}

bool EnsureUserDatabase(const QString& template_path, const QString& user_path, QString* error) {
    // An existing file is kept untouched, whatever it holds.
    if (QFileInfo::exists(user_path)) return true;
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (user_path.isEmpty()) return fail(QStringLiteral("用户名不能用作文件夹名"));
    if (!QFileInfo::exists(template_path)) return fail(QStringLiteral("找不到数据库模板：") + template_path);
    // The user's folder is made owner-only before the copy goes into it.
    if (!MakeOwnerOnlyFolder(QFileInfo(user_path).absolutePath()))
        return fail(QStringLiteral("无法创建用户文件夹"));
    if (!QFile::copy(template_path, user_path)) return fail(QStringLiteral("无法复制数据库模板"));
    // The copy gets read and write for its owner only.
    QFile::setPermissions(user_path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

}  // namespace oa
