#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <array>

#include "orders/OrderListModel.h"
#include "orders/OrderStatus.h"

namespace oa {

class OrderStore;

// The seven order lists, filled together from one query over [订单详表] and routed by status.
class OrderLists : public QObject {
    Q_OBJECT
  public:
    explicit OrderLists(QObject* parent = nullptr);

    OrderListModel& List(OrderListId id) { return *lists_[static_cast<size_t>(id)]; }
    const OrderListModel& List(OrderListId id) const { return *lists_[static_cast<size_t>(id)]; }
    SortState& Sort() { return sort_state_; }

    // FillOrderLists: empties all seven lists, reads the query's rows into their lists by status, each
    // list showing its rows in the reverse of the query's order (every row goes in at the top).
    bool Fill(OrderStore& store, const QString& sql, const QVariantList& values = {});
    // The shops' names by key, and whether the lists show the 店铺 column (several shops).
    void SetShops(const QHash<QString, QString>& names, bool shown,
                  const QHash<QString, QString>& colours = {});
    QString Caption(OrderListId id) const;
    // With several shops, each shop's count in the list ("店铺A：12  工厂店：8"); empty otherwise.
    QString ShopCountsText(OrderListId id) const;
    // The page captions as they stand: designed texts before the first fill, counts after it.
    bool Filled() const { return filled_; }

  signals:
    void filled();

  private:
    SortState sort_state_;
    std::array<OrderListModel*, kOrderListCount> lists_{};
    bool filled_ = false;
};

// The field of [订单详表] behind each list column (0..34), "-" for the two columns never filled, then
// 订单状态: the columns a fill reads.
QStringList OrderListFields();

// The time filter items: 最近一天内 … 所有时间, and the days each stands for (0 for no item).
int TimeFilterDays(int item);
// The query of LoadPaidSince: orders paid after 00:00:00 of the day that lies days before now.
QString PaidSinceSql();
// Narrows a list query (PaidSinceSql, KeywordQuery) to one shop's orders.
void LimitToShop(const QString& market, const QString& shop, QString* sql, QVariantList* values);
QVariantList PaidSinceValues(const QDateTime& now, int days);
// The stored orders in a status, whatever their payment time (the tray's count of orders waiting to ship);
// -1 when the store cannot say.
qint64 CountInStatus(OrderStore& store, const QString& status);
// The highest order row stored (0 for none), and how many rows came after it: a download refreshes an order
// it holds in that order's own row, so only orders new to the store get rows above it.
qint64 NewestOrderId(OrderStore& store);
int CountOrdersAfter(OrderStore& store, qint64 newest_id);
// A keyword queries only when it is longer than 3 GBK bytes.
bool KeywordSearchAllowed(const QString& keyword);
// The keyword search over the eleven fields, for orders paid after the same day boundary.
void KeywordQuery(const OrderStore& store, const QString& keyword, const QDateTime& now, int days,
                  QString* sql, QVariantList* values);

}  // namespace oa
