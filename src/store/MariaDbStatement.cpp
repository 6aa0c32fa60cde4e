#include "store/MariaDbStatement.h"

#include "store/MariaDbConnect.h"

namespace oa::mariadb {
namespace {

bool IsInteger(enum_field_types type) {
    return type == MYSQL_TYPE_TINY || type == MYSQL_TYPE_SHORT || type == MYSQL_TYPE_LONG ||
           type == MYSQL_TYPE_INT24 || type == MYSQL_TYPE_LONGLONG;
}
bool IsReal(enum_field_types type) {
    return type == MYSQL_TYPE_DOUBLE || type == MYSQL_TYPE_FLOAT || type == MYSQL_TYPE_NEWDECIMAL ||
           type == MYSQL_TYPE_DECIMAL;
}
constexpr unsigned kBinaryCharset = 63;

bool ServerRunsArrays(MYSQL* mysql) {
    unsigned long capabilities = 0;
    if (mariadb_get_infov(mysql, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &capabilities) != 0)
        return false;
    return (capabilities & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32)) != 0;
}

// One column of an array execution: its values as numbers when every value is one, else as text.
struct ArrayColumn {
    enum_field_types type = MYSQL_TYPE_LONGLONG;
    std::vector<long long> numbers;
    std::vector<double> reals;
    std::vector<QByteArray> texts;
    std::vector<char*> pointers;
    std::vector<unsigned long> lengths;
    std::vector<char> indicators;
};

// Rows [first, first + count) bound column by column and run as one execution.
bool ExecuteArray(MYSQL_STMT* statement, const QList<QVariantList>& rows, qsizetype first, qsizetype count,
                  QString* error) {
    const size_t columns = mysql_stmt_param_count(statement);
    std::vector<ArrayColumn> data(columns);
    std::vector<MYSQL_BIND> binds(columns);
    for (size_t c = 0; c < columns; ++c) {
        ArrayColumn& column = data[c];
        for (qsizetype r = first; r < first + count; ++r) {
            const QVariant& value = rows[r].value(static_cast<qsizetype>(c));
            const int type = value.typeId();
            if (value.isNull()) continue;
            if (type == QMetaType::Double && column.type == MYSQL_TYPE_LONGLONG) {
                column.type = MYSQL_TYPE_DOUBLE;
            } else if (type == QMetaType::QByteArray) {
                column.type = MYSQL_TYPE_BLOB;
            } else if (type != QMetaType::Bool && type != QMetaType::Int && type != QMetaType::LongLong &&
                       type != QMetaType::UInt && type != QMetaType::ULongLong && type != QMetaType::Double &&
                       column.type != MYSQL_TYPE_BLOB) {
                column.type = MYSQL_TYPE_STRING;
            }
        }
        const auto size = static_cast<size_t>(count);
        column.indicators.assign(size, STMT_INDICATOR_NONE);
        if (column.type == MYSQL_TYPE_LONGLONG) column.numbers.assign(size, 0);
        if (column.type == MYSQL_TYPE_DOUBLE) column.reals.assign(size, 0);
        if (column.type == MYSQL_TYPE_STRING || column.type == MYSQL_TYPE_BLOB) {
            column.texts.resize(size);
            column.pointers.assign(size, nullptr);
            column.lengths.assign(size, 0);
        }
        for (size_t i = 0; i < size; ++i) {
            const QVariant& value = rows[first + static_cast<qsizetype>(i)].value(static_cast<qsizetype>(c));
            if (value.isNull()) {
                column.indicators[i] = STMT_INDICATOR_NULL;
            } else if (column.type == MYSQL_TYPE_LONGLONG) {
                column.numbers[i] = value.toLongLong();
            } else if (column.type == MYSQL_TYPE_DOUBLE) {
                column.reals[i] = value.toDouble();
            } else {
                column.texts[i] =
                    value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
                column.pointers[i] = column.texts[i].data();
                column.lengths[i] = static_cast<unsigned long>(column.texts[i].size());
            }
        }
        MYSQL_BIND& bind = binds[c];
        bind = MYSQL_BIND{};
        bind.buffer_type = column.type;
        bind.u.indicator = column.indicators.data();
        if (column.type == MYSQL_TYPE_LONGLONG) bind.buffer = column.numbers.data();
        if (column.type == MYSQL_TYPE_DOUBLE) bind.buffer = column.reals.data();
        if (column.type == MYSQL_TYPE_STRING || column.type == MYSQL_TYPE_BLOB) {
            bind.buffer = column.pointers.data();
            bind.length = column.lengths.data();
        }
    }
    auto size = static_cast<unsigned int>(count);
    bool ok = mysql_stmt_attr_set(statement, STMT_ATTR_ARRAY_SIZE, &size) == 0 &&
              (binds.empty() || mysql_stmt_bind_param(statement, binds.data()) == 0) &&
              mysql_stmt_execute(statement) == 0;
    if (!ok) *error = MariaDbErrorText(mysql_stmt_errno(statement), mysql_stmt_error(statement));
    // The statement is kept for single executions too.
    size = 0;
    mysql_stmt_attr_set(statement, STMT_ATTR_ARRAY_SIZE, &size);
    return ok;
}

// Rows per array execution, and their text: well within the server's packet limit.
constexpr qsizetype kArrayRows = 1000;
constexpr qsizetype kArrayBytes = 4 * 1024 * 1024;

qsizetype RowBytes(const QVariantList& row) {
    qsizetype bytes = 16;
    for (const QVariant& value : row)
        bytes += value.typeId() == QMetaType::QString ? 3 * value.toString().size() + 8 : 16;
    return bytes;
}

}  // namespace

Parameters::Parameters(const QVariantList& values) : binds_(static_cast<size_t>(values.size())) {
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

bool ResultBuffers::Bind(MYSQL_STMT* statement, MYSQL_RES* meta) {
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

QVariant ResultBuffers::Value(unsigned i) const {
    if (Null(i)) return QVariant();
    const QByteArrayView bytes = Bytes(i);
    const enum_field_types type = fields_[i].type;
    if (IsInteger(type)) return QVariant(bytes.toByteArray().toLongLong());
    if (IsReal(type)) return QVariant(bytes.toByteArray().toDouble());
    if (fields_[i].charsetnr == kBinaryCharset && type != MYSQL_TYPE_NULL)
        return QVariant(bytes.toByteArray());
    return QVariant(QString::fromUtf8(bytes));
}

Statement Prepare(MYSQL* mysql, const QString& sql, QString* error) {
    const QByteArray text = sql.toUtf8();
    Statement statement(mysql_stmt_init(mysql));
    if (!statement) {
        *error = MariaDbErrorText(mysql_errno(mysql), mysql_error(mysql));
        return nullptr;
    }
    if (mysql_stmt_prepare(statement.get(), text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        *error = MariaDbErrorText(mysql_stmt_errno(statement.get()), mysql_stmt_error(statement.get()));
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
        *error = MariaDbErrorText(mysql_stmt_errno(statement), mysql_stmt_error(statement));
        return false;
    }
    return true;
}

bool ExecuteEach(MYSQL_STMT* statement, const QList<QVariantList>& rows, QString* error) {
    const unsigned long columns = mysql_stmt_param_count(statement);
    for (const QVariantList& row : rows) {
        if (static_cast<unsigned long>(row.size()) == columns) continue;
        *error = QStringLiteral("statement takes %1 values, given %2").arg(columns).arg(row.size());
        return false;
    }
    if (rows.size() < 2 || columns == 0 || !ServerRunsArrays(statement->mysql)) {
        for (const QVariantList& row : rows)
            if (!Execute(statement, row, error)) return false;
        return true;
    }
    for (qsizetype first = 0; first < rows.size();) {
        qsizetype count = 0;
        qsizetype bytes = 0;
        while (first + count < rows.size() && count < kArrayRows && (count == 0 || bytes < kArrayBytes))
            bytes += RowBytes(rows[first + count++]);
        if (!ExecuteArray(statement, rows, first, count, error)) return false;
        first += count;
    }
    return true;
}

}  // namespace oa::mariadb
