#include "printing/report/ReportData.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace oa {

int ReportRows::Column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool RunTemplateQuery(const QString& database_path, const QString& query, ReportRows* rows, QString* error) {
    const QString connection = QStringLiteral("report-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(database_path);
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY"));
        if (database_path.isEmpty()) {
            *error = QStringLiteral("报表没有设置数据库");
        } else if (!database.open()) {
            *error = QStringLiteral("打不开订单数据库：") + database.lastError().text();
        } else {
            QSqlQuery guard(database);
            QSqlQuery select(database);
            select.setForwardOnly(true);
            if (!guard.exec(QStringLiteral("PRAGMA query_only = 1"))) {
                *error = QStringLiteral("打不开订单数据库：") + guard.lastError().text();
            } else if (query.trimmed().isEmpty()) {
                *error = QStringLiteral("模板没有数据查询");
            } else if (!select.exec(query)) {
                *error = QStringLiteral("模板的数据查询失败：") + select.lastError().text();
            } else {
                const QSqlRecord record = select.record();
                rows->columns.clear();
                rows->rows.clear();
                for (int i = 0; i < record.count(); ++i) rows->columns.append(record.fieldName(i));
                while (select.next()) {
                    QVariantList values;
                    values.reserve(record.count());
                    for (int i = 0; i < record.count(); ++i) values.append(select.value(i));
                    rows->rows.append(std::move(values));
                }
                ok = true;
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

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
