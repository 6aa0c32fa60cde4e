#include "store/Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "store/SqlText.h"

namespace oa {
namespace {

const QString kText = QStringLiteral("TEXT DEFAULT ''");
const QString kInteger = QStringLiteral("INTEGER DEFAULT 0");
const QString kReal = QStringLiteral("REAL DEFAULT 0");
const QString kKey = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");

QList<ColumnDefinition> TextColumns(std::initializer_list<const char16_t*> names) {
    QList<ColumnDefinition> columns;
    for (const char16_t* name : names) columns.append({QString::fromUtf16(name), kText});
    return columns;
}

QList<TableDefinition> BuildTables() {
    QList<TableDefinition> tables;

    // Date-times are stored as "yyyy-MM-dd HH:mm:ss" text, so comparing them as text orders them in time.
    TableDefinition orders{QStringLiteral("订单详表"), {{QStringLiteral("ID"), kKey}}};
    orders.columns += TextColumns({u"订单号", u"子订单号", u"订单状态", u"宝贝名称", u"宝贝属性", u"宝贝图片",
                                   u"子单价", u"子数量", u"子优惠"});
    orders.columns += {{QStringLiteral("数量"), kInteger},  {QStringLiteral("交易笔数"), kInteger},
                       {QStringLiteral("商品总价"), kReal}, {QStringLiteral("邮费"), kReal},
                       {QStringLiteral("付款时间"), kText}, {QStringLiteral("卖家发货时间"), kText}};
    orders.columns += TextColumns(
        {u"买家会员名",     u"收货人信息",   u"收货人姓名", u"收货人手机",  u"收货人电话",  u"收货人地址",
         u"收货人邮编",     u"买家留言",     u"卖家备注",   u"买家手机",    u"买家电话",    u"快递单打印状态",
         u"发货单打印状态", u"物流公司",     u"运单号",     u"卖家自定义1", u"卖家自定义2", u"卖家自定义3",
         u"买家支付宝",     u"宝贝链接地址", u"二级货号",   u"配货人",      u"核单人"});
    orders.columns += {{QStringLiteral("平台"), QStringLiteral("TEXT DEFAULT '%1'").arg(kFirstMarketplace)},
                       {QStringLiteral("店铺"), QStringLiteral("TEXT DEFAULT '%1'").arg(kOwnShop)}};
    tables.append(orders);

    TableDefinition products{
        QStringLiteral("宝贝档口对应表"),
        {{QStringLiteral("ID"), kKey}, {QStringLiteral("宝贝名称"), QStringLiteral("TEXT UNIQUE")}}};
    products.columns += TextColumns({u"宝贝简称", u"供货商", u"供货商货号"});
    tables.append(products);

    tables.append(
        {QStringLiteral("供货商明细"), {{QStringLiteral("ID"), kKey}, {QStringLiteral("供货商"), kText}}});

    TableDefinition print_list{
        QStringLiteral("打印列表"),
        TextColumns({u"订单号",        u"收件人姓名",    u"收件人手机",    u"收件人电话", u"收件人省",
                     u"收件人市",      u"收件人区县",    u"收件人地址",    u"收件人邮编", u"买家会员名",
                     u"收件人自定义1", u"收件人自定义2", u"收件人自定义3", u"宝贝名称",   u"宝贝简称",
                     u"单价",          u"优惠",          u"数量",          u"运费",       u"商品总价",
                     u"买家留言",      u"卖家备注",      u"买家电话",      u"买家手机",   u"销售属性"})};
    print_list.columns.append({QStringLiteral("宝贝图片"), QStringLiteral("BLOB")});
    tables.append(print_list);

    tables.append(
        {QStringLiteral("快递单打印列表"),
         TextColumns({u"订单号", u"收件人姓名", u"收件人电话", u"收件人手机", u"收件人省", u"收件人市",
                      u"收件人区县", u"收件人地址", u"收件人邮编", u"买家会员名", u"收件人自定义1",
                      u"收件人自定义2", u"收件人自定义3", u"宝贝简称属性", u"数量", u"买家留言", u"卖家备注",
                      u"买家电话", u"买家手机",
                      // The waybill number the print run gives this waybill, for the template's barcode.
                      u"运单号",
                      // An electronic waybill's routing texts.
                      u"大头笔", u"集包地", u"三段码"})});

    // A station's claim on an order for one purpose (1 waybill, 2 delivery note, 3 shipment, 4 goods check)
    // until a lease ends (the store's clock, seconds), with the claiming process; 发送中 marks a shipment
    // call that went out with no answer yet. 令牌 is the claiming run's own: another run that takes the
    // order over writes its own, so every write and call the first run makes under the claim can prove
    // first that the claim is still its.
    tables.append({QStringLiteral("订单认领"),
                   {{QStringLiteral("订单ID"), kInteger},
                    {QStringLiteral("用途"), kInteger},
                    {QStringLiteral("站点"), kText},
                    {QStringLiteral("用户"), kText},
                    {QStringLiteral("进程"), kInteger},
                    {QStringLiteral("到期"), kInteger},
                    {QStringLiteral("发送中"), kInteger},
                    {QStringLiteral("令牌"), kText}}});
    // What a print job writes back on an order once it is out (用途 1 waybill, 2 delivery note): the printed
    // mark, and for a waybill its carrier and number when 有单号. Written under the claim just before the job
    // goes to the print system and applied, mark and number in one statement, once it is out; a run that
    // could not apply its rows (the database gone too long, the station killed) leaves them for the next run
    // or station start, so an order is never marked printed without its number.
    tables.append({QStringLiteral("打印写回"),
                   {{QStringLiteral("订单ID"), kInteger},
                    {QStringLiteral("用途"), kInteger},
                    {QStringLiteral("标记"), kText},
                    {QStringLiteral("物流公司"), kText},
                    {QStringLiteral("运单号"), kText},
                    {QStringLiteral("有单号"), kInteger},
                    {QStringLiteral("令牌"), kText}}});
    // Every form waybill number given out, once: stations sharing the store never give one out twice, and
    // the next number of a template follows its last one.
    tables.append({QStringLiteral("运单号分配"),
                   {{QStringLiteral("ID"), kKey},
                    {QStringLiteral("运单号"), kText},
                    {QStringLiteral("模板"), kText},
                    {QStringLiteral("订单ID"), kInteger}}});
    // The electronic waybills of orders, one row per order (merged orders share a number): the number, the
    // carrier's e-waybill code, the routing texts printed large on the label, the service's print data as it
    // came, and whether the number is live (1) or was cancelled (0). Kept apart from the orders, so the
    // lists never read the print data.
    tables.append({QStringLiteral("电子面单"),
                   {{QStringLiteral("ID"), kKey},
                    {QStringLiteral("订单ID"), kInteger},
                    {QStringLiteral("面单号"), kText},
                    {QStringLiteral("面单公司编码"), kText},
                    {QStringLiteral("大头笔"), kText},
                    {QStringLiteral("集包地"), kText},
                    {QStringLiteral("三段码"), kText},
                    {QStringLiteral("打印数据"), kText},
                    {QStringLiteral("有效"), kInteger},
                    {QStringLiteral("取号时间"), kText}}});
    // The packing bench's shipment queue, one row per checked order: who checked it where and when, and
    // what became of its shipment (0 waiting, 1 shipped, 2 refused with the platform's reason). A refused
    // parcel stays in the bench's list until the packer has seen it (已看). Kept in the store, so a queue
    // outlives a closed window or a crash and any station ships it.
    tables.append({QStringLiteral("发货队列"),
                   {{QStringLiteral("ID"), kKey},
                    {QStringLiteral("订单ID"), kInteger},
                    {QStringLiteral("订单号"), kText},
                    {QStringLiteral("运单号"), kText},
                    {QStringLiteral("收货人"), kText},
                    {QStringLiteral("核单人"), kText},
                    {QStringLiteral("站点"), kText},
                    {QStringLiteral("核单时间"), kText},
                    {QStringLiteral("状态"), kInteger},
                    {QStringLiteral("原因"), kText},
                    {QStringLiteral("已看"), kInteger}}});
    // Each order's lines as rows (the order row keeps them joined in text), so sales are summed per product
    // by the store: the line's pieces and its amount in fen (price × pieces less the line's discount).
    // Derived from the order row and written again whenever its lines change.
    tables.append({QStringLiteral("订单商品"),
                   {{QStringLiteral("订单号"), kText},
                    {QStringLiteral("行"), kInteger},
                    {QStringLiteral("宝贝名称"), kText},
                    {QStringLiteral("宝贝属性"), kText},
                    {QStringLiteral("数量"), kInteger},
                    {QStringLiteral("金额分"), kInteger}}});
    // The seller's shops beside the own one (its key is empty): every station on a shared store sees them.
    // A removed shop keeps its row, so its orders still name it. Authorisations stay on each computer.
    tables.append({QStringLiteral("店铺"),
                   {{QStringLiteral("ID"), kKey},
                    {QStringLiteral("平台"), kText},
                    {QStringLiteral("店铺"), kText},
                    {QStringLiteral("名称"), kText},
                    {QStringLiteral("颜色"), kText},
                    {QStringLiteral("状态"), kInteger},
                    {QStringLiteral("加入时间"), kText}}});
    return tables;
}

}  // namespace

const QStringList& ClaimIndexStatements() {
    static const QStringList statements = {
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS 订单认领_订单 ON 订单认领 (订单ID, 用途)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 订单认领_站点 ON 订单认领 (站点)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 订单认领_令牌 ON 订单认领 (令牌)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS 打印写回_订单 ON 打印写回 (订单ID, 用途)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 打印写回_令牌 ON 打印写回 (令牌)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS 运单号分配_运单号 ON 运单号分配 (运单号)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 运单号分配_模板 ON 运单号分配 (模板)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 电子面单_订单 ON 电子面单 (订单ID, 有效)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 电子面单_面单号 ON 电子面单 (面单号)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS 发货队列_订单 ON 发货队列 (订单ID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 发货队列_状态 ON 发货队列 (状态)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 发货队列_核单时间 ON 发货队列 (核单时间)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS 订单商品_订单 ON 订单商品 (订单号, 行)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS 店铺_键 ON 店铺 (平台, 店铺)")};
    return statements;
}

// One row per combination of the picking-list fields over the current print run, quantities summed.
const QString& PickingListSelect() {
    static const QString select = QStringLiteral(
        "SELECT p.宝贝名称 AS 宝贝名称, p.宝贝简称 AS 宝贝简称, p.销售属性 AS 销售属性, "
        "IFNULL(d.供货商, '') AS 供货商, IFNULL(d.供货商货号, '') AS 供货商货号, "
        "SUM(CAST(p.数量 AS INTEGER)) AS 数量之总计 "
        "FROM 打印列表 p LEFT JOIN 宝贝档口对应表 d ON d.宝贝名称 = p.宝贝名称 "
        "GROUP BY p.宝贝名称, p.宝贝简称, p.销售属性, IFNULL(d.供货商, ''), IFNULL(d.供货商货号, '')");
    return select;
}

namespace {

// Keyword indexes over the keyword fields: any two or three characters inside them are found without a scan.

QStringList KeywordIndexStatements() {
    const QString fields = KeywordSearchFields().join(QStringLiteral(", "));
    auto prefixed = [](const QString& prefix) {
        QStringList names;
        for (const QString& field : KeywordSearchFields()) names.append(prefix + field);
        return names.join(QStringLiteral(", "));
    };
    QStringList statements;
    // Two indexes over the same fields: trigrams for keywords of three characters or more, bigrams for two.
    for (const auto& [table, tokenizer] :
         {std::pair{QStringLiteral("订单检索"), QStringLiteral("trigram")},
          std::pair{QStringLiteral("订单检索二字"), QStringLiteral("bigram")}}) {
        const QString insert_new = QStringLiteral("INSERT INTO %1(rowid, ").arg(table) + fields +
                                   QStringLiteral(") VALUES (new.ID, ") + prefixed(QStringLiteral("new.")) +
                                   QStringLiteral(");");
        const QString delete_old = QStringLiteral("INSERT INTO %1(%1, rowid, ").arg(table) + fields +
                                   QStringLiteral(") VALUES ('delete', old.ID, ") +
                                   prefixed(QStringLiteral("old.")) + QStringLiteral(");");
        statements
            << QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(").arg(table) + fields +
                   QStringLiteral(", content='订单详表', content_rowid='ID', tokenize='%1')").arg(tokenizer)
            << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_新增 AFTER INSERT ON 订单详表 BEGIN ")
                       .arg(table) +
                   insert_new + QStringLiteral(" END")
            << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_删除 AFTER DELETE ON 订单详表 BEGIN ")
                       .arg(table) +
                   delete_old + QStringLiteral(" END")
            << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_修改 AFTER UPDATE OF ").arg(table) + fields +
                   QStringLiteral(" ON 订单详表 BEGIN ") + delete_old + QLatin1Char(' ') + insert_new +
                   QStringLiteral(" END")
            << QStringLiteral("INSERT INTO %1(%1) VALUES ('rebuild')").arg(table);
    }
    return statements;
}

bool Run(QSqlDatabase& database, const QString& sql, QString* error) {
    QSqlQuery query(database);
    if (query.exec(sql)) return true;
    if (error) *error = query.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
    return false;
}

QStringList ExistingColumns(QSqlDatabase& database, const QString& table) {
    QStringList names;
    QSqlQuery query(database);
    query.exec(QStringLiteral("PRAGMA table_info(") + QuoteIdentifier(table) + QLatin1Char(')'));
    while (query.next()) names.append(query.value(1).toString());
    return names;
}

bool CreateOrExtendTable(QSqlDatabase& database, const TableDefinition& table, QString* error) {
    QStringList definitions;
    for (const ColumnDefinition& column : table.columns)
        definitions.append(QuoteIdentifier(column.name) + QLatin1Char(' ') + column.type);
    if (!Run(database,
             QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QuoteIdentifier(table.name) +
                 QStringLiteral(" (") + definitions.join(QStringLiteral(", ")) + QLatin1Char(')'),
             error))
        return false;
    const QStringList existing = ExistingColumns(database, table.name);
    for (const ColumnDefinition& column : table.columns) {
        if (existing.contains(column.name, Qt::CaseInsensitive) ||
            column.type.contains(QLatin1String("PRIMARY")))
            continue;
        // SQLite cannot add a UNIQUE column; the unique indexes below carry that rule instead.
        QString type = column.type;
        type.remove(QStringLiteral(" UNIQUE"));
        if (!Run(database,
                 QStringLiteral("ALTER TABLE ") + QuoteIdentifier(table.name) +
                     QStringLiteral(" ADD COLUMN ") + QuoteIdentifier(column.name) + QLatin1Char(' ') + type,
                 error))
            return false;
    }
    return true;
}

}  // namespace

bool TableDefinition::HasColumn(const QString& column) const {
    for (const ColumnDefinition& definition : columns) {
        if (definition.name == column) return true;
    }
    return false;
}

const QStringList& KeywordSearchFields() {
    static const QStringList fields = {
        QStringLiteral("宝贝名称"),    QStringLiteral("买家会员名"), QStringLiteral("收货人信息"),
        QStringLiteral("物流公司"),    QStringLiteral("运单号"),     QStringLiteral("买家留言"),
        QStringLiteral("卖家备注"),    QStringLiteral("订单号"),     QStringLiteral("卖家自定义1"),
        QStringLiteral("卖家自定义2"), QStringLiteral("卖家自定义3")};
    return fields;
}

const QList<TableDefinition>& StoreTables() {
    static const QList<TableDefinition> tables = BuildTables();
    return tables;
}

const TableDefinition* FindTable(const QString& name) {
    for (const TableDefinition& table : StoreTables()) {
        if (table.name == name) return &table;
    }
    return nullptr;
}

int SchemaVersion(const QSqlDatabase& database) {
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) return -1;
    return query.value(0).toInt();
}

namespace {

// The columns only the seller writes, with the value a fresh download leaves in them. On the copy that stays,
// each takes the newest value the seller set on any copy. The receiver text is the seller's once stored (a
// download never rewrites it): the oldest copy holds the one the seller has worked with.
QStringList MergeDuplicateOrderStatements() {
    const QString kept =
        QStringLiteral("ID IN (SELECT MAX(ID) FROM 订单详表 GROUP BY 订单号 HAVING COUNT(*) > 1)");
    struct UserColumn {
        const char16_t* name;
        const char16_t* untouched;  // SQL text of the value a download leaves
    };
    static const UserColumn columns[] = {{u"物流公司", u"''"},
                                         {u"运单号", u"''"},
                                         {u"快递单打印状态", u"'未打印'"},
                                         {u"发货单打印状态", u"'未打印'"},
                                         {u"卖家自定义1", u"''"},
                                         {u"卖家自定义2", u"''"},
                                         {u"卖家自定义3", u"''"},
                                         {u"卖家发货时间", u"''"},
                                         {u"配货人", u"''"},
                                         {u"核单人", u"''"}};
    QStringList statements;
    for (const UserColumn& column : columns) {
        const QString name = QString::fromUtf16(column.name);
        const QString set = QStringLiteral("COALESCE(o.%1, '') NOT IN ('', %2)")
                                .arg(name, QString::fromUtf16(column.untouched));
        statements.append(
            QStringLiteral(
                "UPDATE 订单详表 SET %1 = (SELECT o.%1 FROM 订单详表 o WHERE o.订单号 = 订单详表.订单号 "
                "AND %2 ORDER BY o.ID DESC LIMIT 1) WHERE %3 AND EXISTS (SELECT 1 FROM 订单详表 o "
                "WHERE o.订单号 = 订单详表.订单号 AND o.ID <> 订单详表.ID AND %2)")
                .arg(name, set, kept));
    }
    // A status the seller set by hand.
    statements.append(
        QStringLiteral(
            "UPDATE 订单详表 SET 订单状态 = (SELECT o.订单状态 FROM 订单详表 o WHERE o.订单号 = "
            "订单详表.订单号 AND "
            "o.订单状态 IN ('暂不发货', '部分已发货') ORDER BY o.ID DESC LIMIT 1) WHERE %1 AND EXISTS "
            "(SELECT 1 FROM "
            "订单详表 o WHERE o.订单号 = 订单详表.订单号 AND o.订单状态 IN ('暂不发货', '部分已发货'))")
            .arg(kept));
    statements.append(QStringLiteral("UPDATE 订单详表 SET 收货人信息 = (SELECT o.收货人信息 FROM 订单详表 o "
                                     "WHERE o.订单号 = 订单详表.订单号 "
                                     "ORDER BY o.ID LIMIT 1) WHERE %1")
                          .arg(kept));
    return statements;
}

}  // namespace

bool UpgradeSchema(QSqlDatabase& database, QString* error) {
    const int version = SchemaVersion(database);
    if (version < 0) {
        if (error) *error = database.lastError().text();
        return false;
    }
    if (version >= kSchemaVersion) return true;
    if (!database.transaction()) {
        if (error) *error = database.lastError().text();
        return false;
    }
    bool ok = true;
    for (const TableDefinition& table : StoreTables()) ok = ok && CreateOrExtendTable(database, table, error);
    // An older file may hold the same order twice; the newest copy stays, so the unique rule can hold, and
    // first takes over what the seller did on the older copies.
    for (const QString& statement : MergeDuplicateOrderStatements())
        ok = ok && Run(database, statement, error);
    ok = ok && Run(database,
                   QStringLiteral(
                       "DELETE FROM 订单详表 WHERE ID NOT IN (SELECT MAX(ID) FROM 订单详表 GROUP BY 订单号)"),
                   error);
    // An order is one row per marketplace, shop and number.
    ok = ok && Run(database, QStringLiteral("DROP INDEX IF EXISTS 订单详表_订单号"), error);
    ok = ok && Run(database,
                   QStringLiteral(
                       "CREATE UNIQUE INDEX IF NOT EXISTS 订单详表_订单键 ON 订单详表(平台, 店铺, 订单号)"),
                   error);
    ok = ok && Run(database, QStringLiteral("CREATE INDEX IF NOT EXISTS 订单详表_订单号 ON 订单详表(订单号)"),
                   error);
    ok = ok &&
         Run(database, QStringLiteral("CREATE INDEX IF NOT EXISTS 订单详表_付款时间 ON 订单详表(付款时间)"),
             error);
    ok = ok &&
         Run(database, QStringLiteral("CREATE INDEX IF NOT EXISTS 订单详表_订单状态 ON 订单详表(订单状态)"),
             error);
    // One shop's orders by payment time: the lists' shop filter and each shop's download start.
    ok = ok && Run(database,
                   QStringLiteral("CREATE INDEX IF NOT EXISTS 订单详表_店铺付款 ON 订单详表(平台, 店铺, 付款时间)"),
                   error);
    // A scanned label finds its parcel without a scan of the orders.
    ok = ok && Run(database, QStringLiteral("CREATE INDEX IF NOT EXISTS 订单详表_运单号 ON 订单详表(运单号)"),
                   error);
    ok = ok && Run(database,
                   QStringLiteral("DELETE FROM 宝贝档口对应表 WHERE ID NOT IN "
                                  "(SELECT MIN(ID) FROM 宝贝档口对应表 GROUP BY 宝贝名称)"),
                   error);
    ok = ok &&
         Run(database,
             QStringLiteral(
                 "CREATE UNIQUE INDEX IF NOT EXISTS 宝贝档口对应表_宝贝名称 ON 宝贝档口对应表(宝贝名称)"),
             error);
    for (const QString& statement : ClaimIndexStatements()) ok = ok && Run(database, statement, error);
    for (const QString& statement : KeywordIndexStatements()) ok = ok && Run(database, statement, error);
    ok = ok && Run(database, QStringLiteral("DROP VIEW IF EXISTS 拿货单查询"), error);
    ok = ok && Run(database, QStringLiteral("CREATE VIEW 拿货单查询 AS ") + PickingListSelect(), error);
    ok = ok && Run(database, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), error);
    if (!ok) {
        database.rollback();
        return false;
    }
    if (!database.commit()) {
        if (error) *error = database.lastError().text();
        return false;
    }
    return true;
}

}  // namespace oa
