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

}  // namespace oa::mariadb
