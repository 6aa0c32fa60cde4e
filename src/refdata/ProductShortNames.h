#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace oa {

class Marketplace;
class OrderStore;

// One row of the product table as the short-name window lists it.
struct ProductShortName {
    qint64 id = -1;
    QString name;
    QString short_name;
};

// Every product, the last stored first.
bool ListProducts(OrderStore& store, QList<ProductShortName>* rows);
// Whether a search text filters: more than two GBK bytes (one Chinese character does not, two do).
bool SearchFilters(const QString& text);
// The products whose name holds the text, "%" and "_" taken literally; in ascending ID order.
bool SearchProducts(OrderStore& store, const QString& text, QList<ProductShortName>* rows);
bool SetProductShortName(OrderStore& store, qint64 id, const QString& short_name);
bool DeleteProducts(OrderStore& store, const QList<qint64>& ids);
// "重新匹配": every row's short name derived again by the style-number rule, uncut by trimming.
bool RematchShortNames(OrderStore& store, const QList<ProductShortName>& rows, int bytes,
                       const QString& position);
// The mirror file rewritten from the rows; keys of products not in the rows stay.
bool WriteShortNameMirror(const QString& path, const QList<ProductShortName>& rows);

// Reading the seller's products for sale into the product table: "API读取产品" replaces the short names of
// titles already stored, "读取新品" keeps them.
class OfferDownload {
  public:
    OfferDownload(Marketplace& market, OrderStore& store) : market_(market), store_(store) {}

    enum class Result { kDone, kNoProducts, kFailed };
    // progress(done, total) after each product. kFailed when the count could not be read; pages that could
    // not be read are skipped and named in Error().
    Result Run(bool replace, const std::function<void(int done, int total)>& progress);
    int Stored() const { return stored_; }
    QString Error() const { return error_; }

  private:
    Marketplace& market_;
    OrderStore& store_;
    int stored_ = 0;
    QString error_;
};

}  // namespace oa
