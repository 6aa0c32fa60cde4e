#pragma once

#include <QList>
#include <QString>

namespace oa {

class OrderListModel;
class OrderStore;

// Two stations on one shared store may print overlapping selections at once. Each station asks the
// reprint question on print states read from the store just before (RefreshPrintStates), and then claims
// its orders: an order is marked printed only where its state is still the one the station saw, all in one
// transaction. Of two stations printing one order, exactly one takes it without the question.
struct PrintClaim {
    qint64 id = 0;
    QString seen;  // the print state the reprint check saw
};

// The checked rows' waybill and delivery-note print states, as the store holds them now.
bool RefreshPrintStates(OrderStore& store, OrderListModel& list);

// Marks the orders printed with flag. Returns the positions of those another station printed since their
// state was read (left as they are); ok is false when the store failed and nothing was marked.
QList<int> ClaimPrinted(OrderStore& store, bool waybill, const QList<PrintClaim>& orders, const QString& flag,
                        bool* ok);

// Orders another station printed, printed again on purpose: they take flag as well. Each claim's seen is set
// to the state the order held, so a release puts that back. False when the store failed.
bool ClaimAgain(OrderStore& store, bool waybill, const QList<PrintClaim>& orders, const QString& flag,
                QList<PrintClaim>* claimed);

// The job did not go out: puts back the states the claim replaced, where they still hold its flag.
void ReleaseClaim(OrderStore& store, bool waybill, const QList<PrintClaim>& orders, const QString& flag);

}  // namespace oa
