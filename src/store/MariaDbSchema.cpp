#include "store/MariaDbSchema.h"

#include <QRegularExpression>
#include <QVariant>

#include "store/MariaDbConnection.h"
#include "store/Schema.h"
#include "store/SqlText.h"

namespace oa {
namespace {

const QString kVersionTable = QStringLiteral("数据库版本");
const QString kKeywordTable = QStringLiteral("订单检索");
constexpr int kLockSeconds = 60;

// Columns that carry an index need a bounded length on MariaDB.
QString IndexedLength(const QString& table, const QString& column) {
    if (table == QStringLiteral("订单详表") &&
        (column == QStringLiteral("订单号") || column == QStringLiteral("付款时间") ||
         column == QStringLiteral("订单状态") || column == QStringLiteral("平台")))
        return QStringLiteral("VARCHAR(64)");
    if ((table == QStringLiteral("订单详表") || table == QStringLiteral("店铺")) &&
        column == QStringLiteral("店铺"))
        return QStringLiteral("VARCHAR(128)");
    if (table == QStringLiteral("店铺") && column == QStringLiteral("平台"))
        return QStringLiteral("VARCHAR(64)");
    if ((table == QStringLiteral("运单号分配") && column == QStringLiteral("运单号")) ||
        (table == QStringLiteral("订单商品") && column == QStringLiteral("订单号")) ||
        (table == QStringLiteral("电子面单") && column == QStringLiteral("面单号")))
        return QStringLiteral("VARCHAR(64)");
    if (table == QStringLiteral("发货队列") && column == QStringLiteral("核单时间"))
        return QStringLiteral("VARCHAR(32)");
    if ((table == QStringLiteral("订单认领") || table == QStringLiteral("打印写回")) &&
        column == QStringLiteral("令牌"))
        return QStringLiteral("VARCHAR(64)");
    if ((table == QStringLiteral("订单认领") && column == QStringLiteral("站点")) ||
        (table == QStringLiteral("运单号分配") && column == QStringLiteral("模板")))
        return QStringLiteral("VARCHAR(190)");
    return {};
}

// The MariaDB column for a column of the SQLite definition.
QString ColumnType(const QString& table, const ColumnDefinition& column) {
    const QString sized = IndexedLength(table, column.name);
    if (column.type.contains(QStringLiteral("PRIMARY KEY")))
        return QStringLiteral("BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY");
    // Text as long as SQLite keeps it: MEDIUMTEXT holds 16 MB, where TEXT stops at 64 KB (an address of
    // 22,000 characters). A unique one is kept unique through a hash of the whole text (MariaDB 10.4 and
    // later).
    if (column.type.startsWith(QStringLiteral("TEXT UNIQUE")))
        return QStringLiteral("MEDIUMTEXT DEFAULT NULL");
    if (column.type.startsWith(QStringLiteral("TEXT"))) {
        const qsizetype given = column.type.indexOf(QStringLiteral(" DEFAULT "));
        return (sized.isEmpty() ? QStringLiteral("MEDIUMTEXT") : sized) +
               (given < 0 ? QStringLiteral(" DEFAULT ''") : column.type.mid(given));
    }
    if (column.type.startsWith(QStringLiteral("INTEGER"))) return QStringLiteral("BIGINT DEFAULT 0");
    if (column.type.startsWith(QStringLiteral("REAL"))) return QStringLiteral("DOUBLE DEFAULT 0");
    if (column.type == QStringLiteral("BLOB")) return QStringLiteral("LONGBLOB");
    return column.type;
}

bool Fail(MariaDbConnection& connection, QString* error, const QString& sql = {}) {
    if (error)
        *error = connection.LastError() +
                 (sql.isEmpty() ? QString() : QStringLiteral(" [") + sql + QLatin1Char(']'));
    return false;
}

bool Run(MariaDbConnection& connection, const QString& sql, QString* error) {
    return connection.Command(sql) || Fail(connection, error, sql);
}

QString KeywordText(const QString& row) {
    QStringList fields;
    for (const QString& field : KeywordSearchFields())
        fields.append(row + QLatin1Char('.') + QuoteIdentifier(field));
    return QStringLiteral("CONCAT_WS('\\n', ") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// CREATE [TEMPORARY] TABLE for a table of the store.
QString CreateTable(const TableDefinition& table, const QString& kind) {
    QStringList definitions;
    // A station's print lists number their rows in the order written, as SQLite's rowid does: the print
    // templates read them in that order.
    if (kind.contains(QStringLiteral("TEMPORARY")))
        definitions.append(QStringLiteral("rowid BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY"));
    for (const ColumnDefinition& column : table.columns)
        definitions.append(QuoteIdentifier(column.name) + QLatin1Char(' ') + ColumnType(table.name, column));
    return QStringLiteral("CREATE %1 ").arg(kind) + QuoteIdentifier(table.name) + QStringLiteral(" (") +
           definitions.join(QStringLiteral(", ")) +
           QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin");
}

bool CreateOrExtendTable(MariaDbConnection& connection, const TableDefinition& table, QString* error) {
    if (!Run(connection, CreateTable(table, QStringLiteral("TABLE IF NOT EXISTS")), error)) return false;
    BufferedRows existing;
    if (!connection.Run(
            QStringLiteral(
                "SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                "DATABASE() AND TABLE_NAME = ?"),
            {table.name}, &existing))
        return Fail(connection, error);
    QStringList names;
    QStringList short_texts;  // made as TEXT by an older version: 64 KB at most
    for (const QVariantList& row : existing.rows) {
        names.append(row.value(0).toString());
        if (row.value(1).toString().compare(QStringLiteral("text"), Qt::CaseInsensitive) == 0)
            short_texts.append(row.value(0).toString());
    }
    for (const ColumnDefinition& column : table.columns) {
        const QString type = ColumnType(table.name, column);
        QString change;
        if (!names.contains(column.name, Qt::CaseInsensitive))
            change = QStringLiteral(" ADD COLUMN ");
        else if (short_texts.contains(column.name, Qt::CaseInsensitive) &&
                 type.startsWith(QStringLiteral("MEDIUMTEXT")))
            change = QStringLiteral(" MODIFY COLUMN ");
        if (change.isEmpty()) continue;
        if (!Run(connection,
                 QStringLiteral("ALTER TABLE ") + QuoteIdentifier(table.name) + change +
                     QuoteIdentifier(column.name) + QLatin1Char(' ') + type,
                 error))
            return false;
    }
    return true;
}

QStringList KeywordIndexStatements() {
    const QString replace = QStringLiteral("REPLACE INTO ") + QuoteIdentifier(kKeywordTable) +
                            QStringLiteral(" (ID, 内容) VALUES (NEW.ID, ") +
                            KeywordText(QStringLiteral("NEW")) + QLatin1Char(')');
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID BIGINT NOT NULL PRIMARY KEY, 内容 LONGTEXT, "
                       "FULLTEXT INDEX 内容 (内容) COMMENT 'tokenizer \"TokenBigramSplitSymbolAlphaDigit\"') "
                       "ENGINE=Mroonga DEFAULT CHARSET=utf8mb4")
            .arg(QuoteIdentifier(kKeywordTable)),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS 订单检索_新增 AFTER INSERT ON 订单详表 FOR EACH ROW ") +
            replace,
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS 订单检索_修改 AFTER UPDATE ON 订单详表 FOR EACH ROW ") +
            replace,
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS 订单检索_删除 AFTER DELETE ON 订单详表 FOR EACH ROW "
                       "DELETE FROM %1 WHERE ID = OLD.ID")
            .arg(QuoteIdentifier(kKeywordTable)),
        QStringLiteral("REPLACE INTO %1 (ID, 内容) SELECT o.ID, %2 FROM 订单详表 o")
            .arg(QuoteIdentifier(kKeywordTable), KeywordText(QStringLiteral("o"))),
    };
}

bool HasMroonga(MariaDbConnection& connection) {
    BufferedRows rows;
    return connection.Run(
               QStringLiteral("SELECT SUPPORT FROM information_schema.ENGINES WHERE ENGINE = 'Mroonga'"), {},
               &rows) &&
           !rows.rows.isEmpty() && rows.rows.front().value(0).toString() != QStringLiteral("NO");
}

bool Upgrade(MariaDbConnection& connection, QString* error) {
    if (!HasMroonga(connection)) {
        if (error)
            *error = QStringLiteral(
                "数据库服务器没有 Mroonga 全文检索引擎（mariadb-plugin-mroonga），请服务器管理员安装");
        return false;
    }
    if (!Run(connection,
             QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (版本 INT NOT NULL) ENGINE=InnoDB")
                 .arg(kVersionTable),
             error))
        return false;
    if (MariaDbSchemaVersion(connection) >= kSchemaVersion) return true;
    for (const TableDefinition& table : StoreTables())
        if (!CreateOrExtendTable(connection, table, error)) return false;
    const QStringList statements = {
        // An order is one row per marketplace, shop and number; the number alone finds it fast.
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS 订单详表_订单键 ON 订单详表 (平台, 店铺, 订单号)"),
        QStringLiteral("DROP INDEX IF EXISTS 订单详表_订单号 ON 订单详表"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 订单详表_订单号 ON 订单详表 (订单号)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 订单详表_付款时间 ON 订单详表 (付款时间)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 订单详表_订单状态 ON 订单详表 (订单状态)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 订单详表_店铺付款 ON 订单详表 (平台, 店铺, 付款时间)"),
        // A scanned label finds its parcel without a scan of the orders; the number's first 64 characters.
        QStringLiteral("CREATE INDEX IF NOT EXISTS 订单详表_运单号 ON 订单详表 (运单号(64))"),
        QStringLiteral(
            "CREATE UNIQUE INDEX IF NOT EXISTS 宝贝档口对应表_宝贝名称 ON 宝贝档口对应表 (宝贝名称)"),
        QStringLiteral("CREATE OR REPLACE VIEW 拿货单查询 AS ") + PickingListSelect()};
    for (const QString& statement : statements + ClaimIndexStatements() + KeywordIndexStatements())
        if (!Run(connection, statement, error)) return false;
    return (Run(connection, QStringLiteral("DELETE FROM %1").arg(kVersionTable), error) &&
            connection.Run(QStringLiteral("INSERT INTO %1 (版本) VALUES (?)").arg(kVersionTable),
                           {kSchemaVersion})) ||
           Fail(connection, error);
}

}  // namespace

int MariaDbSchemaVersion(MariaDbConnection& connection) {
    BufferedRows rows;
    if (!connection.Run(QStringLiteral("SELECT MAX(版本) FROM %1").arg(kVersionTable), {}, &rows) ||
        rows.rows.isEmpty())
        return -1;
    return rows.rows.front().value(0).toInt();
}

bool UpgradeMariaDbSchema(MariaDbConnection& connection, QString* error) {
    BufferedRows locked;
    if (!connection.Run(QStringLiteral("SELECT GET_LOCK(CONCAT(DATABASE(), '/schema'), ?)"), {kLockSeconds},
                        &locked) ||
        locked.rows.isEmpty() || locked.rows.front().value(0).toInt() != 1) {
        if (error) *error = QStringLiteral("另一台电脑正在升级订单数据库，请稍后再试");
        return false;
    }
    const bool ok = Upgrade(connection, error);
    connection.Command(QStringLiteral("DO RELEASE_LOCK(CONCAT(DATABASE(), '/schema'))"));
    return ok;
}

const QStringList& StationTables() {
    static const QStringList tables = {QStringLiteral("打印列表"), QStringLiteral("快递单打印列表")};
    return tables;
}

bool IsShopTable(const QString& name) {
    if (name == kVersionTable || name == kKeywordTable || MariaDbDerivedTables().contains(name)) return true;
    return FindTable(name) != nullptr;
}

bool CreateStationTables(MariaDbConnection& connection, QString* error) {
    for (const QString& table : StationTables()) {
        if (!Run(connection, CreateTable(*FindTable(table), QStringLiteral("TEMPORARY TABLE")), error))
            return false;
    }
    return true;
}

const QMap<QString, QString>& MariaDbDerivedTables() {
    static const QMap<QString, QString> tables = {{QStringLiteral("拿货单查询"), PickingListSelect()}};
    return tables;
}

QString MariaDbKeywordCondition(const QString& keyword, QVariantList* values) {
    // The keyword as one phrase of the index's bigrams, its quotes and backslashes escaped. The LIKE over the
    // fields then keeps only true matches: it drops a match that spans two fields, or a row the index still
    // names after a rolled-back write. Both ignore letter case, as the SQLite store's search does. Written in
    // the store's one form: the statement's translation doubles the literal's backslash for MariaDB.
    QString phrase = keyword;
    phrase.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    const QString pattern = ContainsPattern(keyword);
    QStringList likes;
    values->append(QString(QStringLiteral("+\"") + phrase + QLatin1Char('"')));
    for (const QString& field : KeywordSearchFields()) {
        likes.append(QuoteIdentifier(field) +
                     QStringLiteral(" COLLATE utf8mb4_general_ci LIKE ? ESCAPE '\\'"));
        values->append(pattern);
    }
    return QStringLiteral("ID IN (SELECT ID FROM %1 WHERE MATCH(内容) AGAINST(? IN BOOLEAN MODE)) AND (")
               .arg(QuoteIdentifier(kKeywordTable)) +
           likes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

}  // namespace oa
