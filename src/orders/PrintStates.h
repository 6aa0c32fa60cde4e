#pragma once

#include <QList>
#include <QString>

namespace oa {

class OrderListModel;
class OrderStore;

// The checked rows' waybill and delivery-note print states, as the store holds them now: what the reprint
// question is asked on, and what a print run's claim compares against (PrintRunClaim).
bool RefreshPrintStates(OrderStore& store, OrderListModel& list);

}  // namespace oa
