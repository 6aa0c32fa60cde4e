#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "store/StoreRetry.h"

namespace oa {

class OrderStore;

// The form waybill numbers given out, kept in the store so that stations sharing it never give one number
// to two parcels. A run reserves its numbers before the job goes out and gives them back if it does not.
class WaybillNumberLedger {
  public:
    WaybillNumberLedger(OrderStore& store, StoreWait wait) : store_(store), wait_(wait) {}

    // Reserves numbers[k] for the waybill whose orders are owners[k], all in one transaction. A number
    // already given to an order outside this run (by this station or another, now or before) is refused:
    // false, nothing reserved, and why names the number and its order.
    bool Reserve(const QString& template_name, const QStringList& numbers, const QList<QList<qint64>>& owners,
                 QString* why);
    // The run's job did not go out: its numbers are free again.
    void GiveBack();
    // The number after the last one the store gave out for the template; empty when it gave out none.
    static QString Next(OrderStore& store, const QString& template_name, int step);

  private:
    OrderStore& store_;
    StoreWait wait_;
    QStringList reserved_;
};

}  // namespace oa
