#pragma once

// One prepared statement on a libmariadb connection, its bound values and its result read into buffers:
// what the order store's connection and the account server's share.
#include <mysql.h>

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace oa::mariadb {

struct StatementCloser {
    void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};
using Statement = std::unique_ptr<MYSQL_STMT, StatementCloser>;

// The bound values of one execution, kept alive until it ran.
class Parameters {
  public:
    explicit Parameters(const QVariantList& values);
    MYSQL_BIND* Binds() { return binds_.empty() ? nullptr : binds_.data(); }

  private:
    // Reserved up front: the binds point into these.
    std::vector<MYSQL_BIND> binds_;
    std::vector<QByteArray> texts_;
    std::vector<long long> numbers_;
    std::vector<double> reals_;
    std::vector<unsigned long> lengths_;
};

// The columns of a stored result, fetched as text into buffers as long as each column's longest value.
class ResultBuffers {
  public:
    bool Bind(MYSQL_STMT* statement, MYSQL_RES* meta);
    unsigned Count() const { return count_; }
    const MYSQL_FIELD& Field(unsigned i) const { return fields_[i]; }
    bool Null(unsigned i) const { return nulls_[i] != 0; }
    QByteArrayView Bytes(unsigned i) const {
        return QByteArrayView(buffers_[i].constData(), static_cast<qsizetype>(lengths_[i]));
    }
    // Integers and reals as numbers, binary columns as bytes, the rest as text, NULL as a null QVariant.
    QVariant Value(unsigned i) const;
    // The value as text; NULL as a null QString.
    QString Text(unsigned i) const { return Null(i) ? QString() : QString::fromUtf8(Bytes(i)); }

  private:
    unsigned count_ = 0;
    MYSQL_FIELD* fields_ = nullptr;
    std::vector<QByteArray> buffers_;
    std::vector<unsigned long> lengths_;
    std::vector<my_bool> nulls_;
    std::vector<MYSQL_BIND> binds_;
};

Statement Prepare(MYSQL* mysql, const QString& sql, QString* error);
// Binds the values (numbers as numbers, bytes as a blob, a null QVariant as NULL, the rest as UTF-8 text)
// and runs the statement.
bool Execute(MYSQL_STMT* statement, const QVariantList& values, QString* error);

// Runs the statement once per row. Where the server takes an array of rows in one execution (MariaDB's bulk
// operations), the rows go over in a few executions, each one round trip, instead of one per row.
bool ExecuteEach(MYSQL_STMT* statement, const QList<QVariantList>& rows, QString* error);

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

}  // namespace oa::mariadb
