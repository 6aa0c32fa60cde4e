#pragma once

#include <QString>

#include "market/MarketOrder.h"

namespace oa {

class OrderStore;

// ReloadRemarks against the store: a finished order's row is deleted, another's message, memo and status
// are updated. A detail that could not be fetched changes nothing.
enum class ReloadOutcome { kUpdated, kDeleted, kDeleteFailed, kSaveFailed, kNotFetched };
ReloadOutcome ApplyReloadedRemarks(OrderStore& store, qint64 row_id, const OrderDetail& detail);
// The message the detail panel shows for an outcome, with its title; empty text for none.
QString ReloadOutcomeMessage(ReloadOutcome outcome, QString* title);

}  // namespace oa
