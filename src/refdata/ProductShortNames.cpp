#include "refdata/ProductShortNames.h"

#include <algorithm>

#include "common/TextCodec.h"
#include "config/ShortNameFile.h"
#include "market/Marketplace.h"
#include "orders/StyleNumber.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

constexpr int kPageSize = kProductPageSize;
// However many products an answer claims, no more pages than this are asked for (50,000 products).
constexpr qint64 kMaxOfferPages = 1000;

bool ReadRows(RecordCursor cursor, QList<ProductShortName>* rows) {
    rows->clear();
    if (!cursor.Ok()) return false;
    while (cursor.Next()) {
        rows->append({cursor.Integer(QStringLiteral("ID")), cursor.Text(QStringLiteral("宝贝名称")),
                      cursor.Text(QStringLiteral("宝贝简称"))});
    }
    return true;
}

}  // namespace

bool ListProducts(OrderStore& store, QList<ProductShortName>* rows) {
    return ReadRows(
        store.Query(QStringLiteral("SELECT ID, 宝贝名称, 宝贝简称 FROM [宝贝档口对应表] ORDER BY ID DESC")),
        rows);
}

bool SearchFilters(const QString& text) {
    return GbkByteLength(text) > 2;
}

bool SearchProducts(OrderStore& store, const QString& text, QList<ProductShortName>* rows) {
    QString pattern = text;
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return ReadRows(store.Query(QStringLiteral("SELECT ID, 宝贝名称, 宝贝简称 FROM [宝贝档口对应表] "
                                               "WHERE 宝贝名称 LIKE ? ESCAPE '\\' ORDER BY ID"),
                                {QString(QLatin1Char('%') + pattern + QLatin1Char('%'))}),
                    rows);
}

bool SetProductShortName(OrderStore& store, qint64 id, const QString& short_name) {
    return store.Execute(QStringLiteral("UPDATE [宝贝档口对应表] SET 宝贝简称=? WHERE ID=?"),
                         {short_name, id});
}

bool DeleteProducts(OrderStore& store, const QList<qint64>& ids) {
    QList<QVariantList> rows;
    for (qint64 id : ids) rows.append(QVariantList{id});
    OrderStore::Transaction transaction(store);
    return transaction.Active() &&
           store.ExecuteEach(QStringLiteral("DELETE FROM [宝贝档口对应表] WHERE ID=?"), rows) &&
           transaction.Commit();
}

bool RematchShortNames(OrderStore& store, const QList<ProductShortName>& rows, int bytes,
                       const QString& position) {
    QList<QVariantList> values;
    for (const ProductShortName& row : rows)
        values.append({StyleNumberRule(row.name, bytes, position), row.id});
    OrderStore::Transaction transaction(store);
    return transaction.Active() &&
           store.ExecuteEach(QStringLiteral("UPDATE [宝贝档口对应表] SET 宝贝简称=? WHERE ID=?"), values) &&
           transaction.Commit();
}

bool WriteShortNameMirror(const QString& path, const QList<ProductShortName>& rows) {
    ShortNameFile file = ShortNameFile::Load(path);
    for (const ProductShortName& row : rows) file.Set(row.name, row.short_name);
    return file.Save();
}

OfferDownload::Result OfferDownload::Run(bool replace, const std::function<void(int, int)>& progress) {
    stored_ = 0;
    error_.clear();
    const ProductPage count = market_.Products(0);
    if (!count.read) {
        error_ = QStringLiteral("读取在售宝贝失败，请检查网络后重试");
        return Result::kFailed;
    }
    const qint64 total = count.total;
    if (total <= 0) return Result::kNoProducts;
    const qint64 pages = std::min((total + kPageSize - 1) / kPageSize, kMaxOfferPages);
    QStringList failed_pages;
    for (qint64 page = 1; page <= pages; ++page) {
        const ProductPage products = market_.Products(static_cast<int>(page));
        if (!products.read) {
            failed_pages.append(QString::number(page));
            continue;
        }
        if (products.products.isEmpty()) break;  // the list ends at its first empty page, whatever total said
        OrderStore::Transaction transaction(store_);
        for (qsizetype j = 0; j < products.products.size(); ++j) {
            const QString& title = products.products[j].title;
            const QString& style = products.products[j].style_number;
            const QString sql =
                // The product's own style number takes the place of the stored name; a product without one
                // never erases a name.
                replace
                    ? QStringLiteral(
                          "INSERT INTO [宝贝档口对应表] (宝贝名称, 宝贝简称) VALUES (?, ?) "
                          "ON CONFLICT(宝贝名称) DO UPDATE SET 宝贝简称=CASE WHEN excluded.宝贝简称 <> '' "
                          "THEN excluded.宝贝简称 ELSE 宝贝简称 END")
                    : QStringLiteral(
                          "INSERT OR IGNORE INTO [宝贝档口对应表] (宝贝名称, 宝贝简称) VALUES (?, ?)");
            if (store_.Execute(sql, {title, style})) ++stored_;
            if (progress) progress(static_cast<int>(j + 1 + (page - 1) * kPageSize), static_cast<int>(total));
        }
        transaction.Commit();
    }
    if (!failed_pages.isEmpty())
        error_ = QStringLiteral("第%1页没有读到，请稍后重试").arg(failed_pages.join(QStringLiteral("、")));
    return Result::kDone;
}

}  // namespace oa
