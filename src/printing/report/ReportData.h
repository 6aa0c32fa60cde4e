#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace oa {

class OrderStore;

// The rows a template's query gave, in the query's order.
struct ReportRows {
    QStringList columns;
    QList<QVariantList> rows;

    int Column(const QString& name) const;  // -1 when the query has no such column
};

// How long a template's query may run and how many rows it may give.
struct TemplateQueryLimits {
    int deadline_ms = 30000;
    int max_rows = 200000;
};

// Runs a template's query on its own read-only connection to the database file: a template may come
// from anywhere (导入模板), so its SQL can read the store but never change it, create a file or attach
// another. A query that runs past the deadline or gives too many rows is stopped, and the error says so.
bool RunTemplateQuery(const QString& database_path, const QString& query, ReportRows* rows, QString* error,
                      const TemplateQueryLimits& limits = {});

// The same on a shared store, in a read-only transaction on the store's own connection.
bool RunTemplateQuery(OrderStore& store, const QString& query, ReportRows* rows, QString* error,
                      const TemplateQueryLimits& limits = {});

// The group instances: row numbers of the rows with equal values in the ";"-separated fields, in the
// order of each instance's first row. No fields make one instance of all rows. An unknown field is an
// error, since a misspelt name would otherwise merge every row into one note.
bool GroupInstances(const ReportRows& rows, const QString& by_fields, QList<QList<int>>* instances,
                    QString* error);

}  // namespace oa
