#include "store/MariaDbConnection.h"

#include <mysql.h>

#include <QSqlField>
#include <vector>

#include "store/MariaDbConnect.h"

namespace oa {
namespace {

struct StatementCloser {
    void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};
using Statement = std::unique_ptr<MYSQL_STMT, StatementCloser>;

// The bound values of one execution, kept alive until it ran.
class Parameters {
  public:
    explicit Parameters(const QVariantList& values) : binds_(static_cast<size_t>(values.size())) {
        texts_.reserve(static_cast<size_t>(values.size()));
        numbers_.reserve(static_cast<size_t>(values.size()));
        reals_.reserve(static_cast<size_t>(values.size()));
        lengths_.reserve(static_cast<size_t>(values.size()));
        for (size_t i = 0; i < binds_.size(); ++i) {
            const QVariant& value = values[static_cast<qsizetype>(i)];
            MYSQL_BIND& bind = binds_[i];
            bind = MYSQL_BIND{};
            switch (value.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::ULongLong:
                    numbers_.push_back(value.toLongLong());
                    bind.buffer_type = MYSQL_TYPE_LONGLONG;
                    bind.buffer = &numbers_.back();
                    break;
                case QMetaType::Double:
                    reals_.push_back(value.toDouble());
                    bind.buffer_type = MYSQL_TYPE_DOUBLE;
                    bind.buffer = &reals_.back();
                    break;
                default:
                    if (value.isNull()) {
                        bind.buffer_type = MYSQL_TYPE_NULL;
                        break;
                    }
                    const bool bytes = value.typeId() == QMetaType::QByteArray;
                    texts_.push_back(bytes ? value.toByteArray() : value.toString().toUtf8());
                    lengths_.push_back(static_cast<unsigned long>(texts_.back().size()));
                    bind.buffer_type = bytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
                    bind.buffer = texts_.back().data();
                    bind.buffer_length = lengths_.back();
                    bind.length = &lengths_.back();
            }
        }
    }
    MYSQL_BIND* Binds() { return binds_.empty() ? nullptr : binds_.data(); }

  private:
    // Reserved up front: the binds point into these.
    std::vector<MYSQL_BIND> binds_;
    std::vector<QByteArray> texts_;
    std::vector<long long> numbers_;
    std::vector<double> reals_;
    std::vector<unsigned long> lengths_;
};

bool IsInteger(enum_field_types type) {
    return type == MYSQL_TYPE_TINY || type == MYSQL_TYPE_SHORT || type == MYSQL_TYPE_LONG ||
           type == MYSQL_TYPE_INT24 || type == MYSQL_TYPE_LONGLONG;
}
bool IsReal(enum_field_types type) {
    return type == MYSQL_TYPE_DOUBLE || type == MYSQL_TYPE_FLOAT || type == MYSQL_TYPE_NEWDECIMAL ||
           type == MYSQL_TYPE_DECIMAL;
}
constexpr unsigned kBinaryCharset = 63;

// The columns of a stored result, fetched as text into buffers as long as each column's longest value.
class ResultBuffers {
  public:
    bool Bind(MYSQL_STMT* statement, MYSQL_RES* meta) {
        count_ = mysql_num_fields(meta);
        fields_ = mysql_fetch_fields(meta);
        buffers_.resize(count_);
        lengths_.resize(count_);
        nulls_.resize(count_);
        binds_.resize(count_);
        for (unsigned i = 0; i < count_; ++i) {
            buffers_[i].resize(static_cast<qsizetype>(fields_[i].max_length) + 1);
            binds_[i] = MYSQL_BIND{};
            binds_[i].buffer_type = MYSQL_TYPE_STRING;
            binds_[i].buffer = buffers_[i].data();
            binds_[i].buffer_length = static_cast<unsigned long>(buffers_[i].size());
            binds_[i].length = &lengths_[i];
            binds_[i].is_null = &nulls_[i];
        }
        return count_ == 0 || mysql_stmt_bind_result(statement, binds_.data()) == 0;
    }
    unsigned Count() const { return count_; }
    const MYSQL_FIELD& Field(unsigned i) const { return fields_[i]; }
    bool Null(unsigned i) const { return nulls_[i] != 0; }
    QByteArrayView Bytes(unsigned i) const {
        return QByteArrayView(buffers_[i].constData(), static_cast<qsizetype>(lengths_[i]));
    }
    QVariant Value(unsigned i) const {
        if (Null(i)) return QVariant();
        const QByteArrayView bytes = Bytes(i);
        const enum_field_types type = fields_[i].type;
        if (IsInteger(type)) return QVariant(bytes.toByteArray().toLongLong());
        if (IsReal(type)) return QVariant(bytes.toByteArray().toDouble());
        if (fields_[i].charsetnr == kBinaryCharset && type != MYSQL_TYPE_NULL)
            return QVariant(bytes.toByteArray());
        return QVariant(QString::fromUtf8(bytes));
    }

  private:
    unsigned count_ = 0;
    MYSQL_FIELD* fields_ = nullptr;
    std::vector<QByteArray> buffers_;
    std::vector<unsigned long> lengths_;
    std::vector<my_bool> nulls_;
    std::vector<MYSQL_BIND> binds_;
};

}  // namespace

std::unique_ptr<MariaDbConnection> MariaDbConnection::Connect(const ServerProfile& profile, QString* error) {
    std::unique_ptr<MariaDbConnection> connection(new MariaDbConnection(profile));
    if (!connection->Open()) {
        if (error) *error = connection->LastError();
        return nullptr;
    }
    return connection;
}

MariaDbConnection::~MariaDbConnection() {
    if (mysql_) mysql_close(mysql_);
}

bool MariaDbConnection::Open() {
    if (mysql_) mysql_close(mysql_);
    // Orders and pictures of a long download can take longer than a login's statements.
    mysql_ = ConnectMariaDb(profile_, &last_error_, 120, CLIENT_FOUND_ROWS);
    if (!mysql_) return false;
    // "name" quotes a name as in SQLite; each station sees the others' commits at its next statement.
    return CommandOnce(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')")) &&
           CommandOnce(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")) &&
           (!on_connect_ || on_connect_(*this, &last_error_));
}

bool MariaDbConnection::SetOnConnect(const std::function<bool(MariaDbConnection&, QString*)>& set_up) {
    on_connect_ = set_up;
    return on_connect_(*this, &last_error_);
}

template <typename Attempt>
bool MariaDbConnection::Retrying(Attempt attempt) {
    if (lost_transaction_) {
        last_error_ = QStringLiteral("与数据库的连接在事务中断开，这次的修改没有保存");
        return false;
    }
    if (!mysql_ && !Open()) return false;
    unsigned status = 0;
    mariadb_get_infov(mysql_, MARIADB_CONNECTION_SERVER_STATUS, &status);
    if (attempt()) return true;
    if (mysql_ping(mysql_) == 0) return false;  // the statement failed, not the connection
    if ((status & SERVER_STATUS_IN_TRANS) != 0) {
        // Gone with a transaction open: the server dropped its work, so nothing more of it may run until the
        // caller ends it (EndTransaction), and then on a new connection.
        lost_transaction_ = true;
        mysql_close(mysql_);
        mysql_ = nullptr;
        return false;
    }
    const QString failure = last_error_;
    if (!Open()) {
        last_error_ = failure + QStringLiteral("；重新连接失败：") + last_error_;
        return false;
    }
    return attempt();
}

bool MariaDbConnection::Command(const QString& sql) {
    return Retrying([&] { return CommandOnce(sql); });
}

bool MariaDbConnection::EndTransaction(bool commit) {
    if (lost_transaction_) {
        lost_transaction_ = false;
        last_error_ = QStringLiteral("与数据库的连接在事务中断开，这次的修改没有保存");
        return !commit;  // the server rolled it back already
    }
    return Command(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
}

bool MariaDbConnection::CommandOnce(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mysql_, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        last_error_ = QString::fromUtf8(mysql_error(mysql_));
        return false;
    }
    if (MYSQL_RES* result = mysql_store_result(mysql_)) mysql_free_result(result);
    return true;
}

namespace {

Statement Prepare(MYSQL* mysql, const QString& sql, QString* error) {
    const QByteArray text = sql.toUtf8();
    Statement statement(mysql_stmt_init(mysql));
    if (!statement) {
        *error = QString::fromUtf8(mysql_error(mysql));
        return nullptr;
    }
    if (mysql_stmt_prepare(statement.get(), text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        *error = QString::fromUtf8(mysql_stmt_error(statement.get()));
        return nullptr;
    }
    return statement;
}

bool Execute(MYSQL_STMT* statement, const QVariantList& values, QString* error) {
    Parameters parameters(values);
    if (mysql_stmt_param_count(statement) != static_cast<unsigned long>(values.size())) {
        *error = QStringLiteral("statement takes %1 values, given %2")
                     .arg(mysql_stmt_param_count(statement))
                     .arg(values.size());
        return false;
    }
    if ((parameters.Binds() && mysql_stmt_bind_param(statement, parameters.Binds()) != 0) ||
        mysql_stmt_execute(statement) != 0) {
        *error = QString::fromUtf8(mysql_stmt_error(statement));
        return false;
    }
    return true;
}

// Reads the whole result of an executed statement; calls row for each with the buffers filled.
template <typename Row>
bool Fetch(MYSQL_STMT* statement, ResultBuffers& buffers, MYSQL_RES** meta, QString* error, Row row) {
    const my_bool update_max_length = 1;
    mysql_stmt_attr_set(statement, STMT_ATTR_UPDATE_MAX_LENGTH, &update_max_length);
    *meta = mysql_stmt_result_metadata(statement);
    if (!*meta) return true;  // no result set
    if (mysql_stmt_store_result(statement) != 0 || !buffers.Bind(statement, *meta)) {
        *error = QString::fromUtf8(mysql_stmt_error(statement));
        return false;
    }
    for (;;) {
        const int status = mysql_stmt_fetch(statement);
        if (status == MYSQL_NO_DATA) return true;
        if (status != 0) {
            *error = QString::fromUtf8(mysql_stmt_error(statement));
            return false;
        }
        row();
    }
}

struct ResultCloser {
    MYSQL_RES* meta = nullptr;
    ~ResultCloser() {
        if (meta) mysql_free_result(meta);
    }
};

}  // namespace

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

bool MariaDbConnection::RunOnce(const QString& sql, const QVariantList& values, BufferedRows* rows) {
    Statement statement = Prepare(mysql_, sql, &last_error_);
    if (!statement || !Execute(statement.get(), values, &last_error_)) return false;
    last_insert_id_ = static_cast<qint64>(mysql_stmt_insert_id(statement.get()));
    rows_affected_ = static_cast<qint64>(mysql_stmt_affected_rows(statement.get()));
    ResultBuffers buffers;
    ResultCloser result;
    if (rows) {
        rows->record = QSqlRecord();
        rows->rows.clear();
    }
    bool named = false;
    return Fetch(statement.get(), buffers, &result.meta, &last_error_,
                 [&] {
                     if (!rows) return;
                     if (!named) {
                         for (unsigned i = 0; i < buffers.Count(); ++i)
                             rows->record.append(QSqlField(QString::fromUtf8(buffers.Field(i).name)));
                         named = true;
                     }
                     QVariantList row;
                     row.reserve(buffers.Count());
                     for (unsigned i = 0; i < buffers.Count(); ++i) row.append(buffers.Value(i));
                     rows->rows.append(std::move(row));
                 }) &&
           (!rows || named || [&] {
               // An empty result still names its columns.
               for (unsigned i = 0; result.meta && i < mysql_num_fields(result.meta); ++i)
                   rows->record.append(
                       QSqlField(QString::fromUtf8(mysql_fetch_field_direct(result.meta, i)->name)));
               return true;
           }());
}

bool MariaDbConnection::RunEachOnce(const QString& sql, const QList<QVariantList>& rows) {
    Statement statement = Prepare(mysql_, sql, &last_error_);
    if (!statement) return false;
    for (const QVariantList& values : rows) {
        if (!Execute(statement.get(), values, &last_error_)) return false;
        last_insert_id_ = static_cast<qint64>(mysql_stmt_insert_id(statement.get()));
    }
    return true;
}

bool MariaDbConnection::ReadRawOnce(const QString& sql, const QVariantList& values,
                                    const QStringList& columns, const RawRow& row) {
    Statement statement = Prepare(mysql_, sql, &last_error_);
    if (!statement || !Execute(statement.get(), values, &last_error_)) return false;
    ResultBuffers buffers;
    ResultCloser result;
    QList<int> positions;
    QList<QByteArrayView> texts(columns.size());
    return Fetch(statement.get(), buffers, &result.meta, &last_error_, [&] {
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
}

}  // namespace oa
