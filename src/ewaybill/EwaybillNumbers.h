#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "common/RunWatch.h"
#include "config/EwaybillConfig.h"
#include "orders/ReceiverInfo.h"
#include "printing/WaybillList.h"

namespace oa {

class Clock;
class OrderStore;
class TopGateway;
struct StoreWait;

// One parcel under one electronic waybill: the orders merged into it (ids and numbers), its receiver and
// its goods (name and pieces per line).
struct EwaybillParcel {
    QList<qint64> ids;
    QStringList order_numbers;
    ReceiverInfo receiver;
    QList<QPair<QString, qint64>> items;
};

// The sender printed on the label and sent with the application: the profile's name and phones, the
// branch's shipping address.
struct EwaybillSender {
    QString name;
    QString mobile;
    QString phone;
    WaybillAddress address;
};

// A parcel's electronic waybill as stored: its number, the carrier's code, the routing and the service's
// print data. No number and the reason when it has none.
struct EwaybillNumber {
    QString number;
    QString cp_code;
    WaybillRouting routing;
    QString print_data;
    QString error;
    bool fresh = false;  // applied for in this run
};

// Why a carrier code that maps to no carrier of 快递公司.ini is not used: said, never guessed.
QString UnmappedCarrierText(const QString& cp_code);

// The live electronic waybill an order holds; no number when it holds none.
EwaybillNumber StoredEwaybill(OrderStore& store, qint64 id);
// The same for many orders, a statement per 400: an order missing from the answer holds none.
QHash<qint64, EwaybillNumber> StoredEwaybills(OrderStore& store, const QList<qint64>& ids);

// Applies for the electronic waybills of parcels at the carrier's service and stores each the moment its
// answer arrives, so a crash loses no number: a run after it asks again for the orders without one and the
// service gives the same numbers back. A parcel whose orders hold a live number keeps it and is not applied
// for; a parcel of which only some orders hold one is refused (the seller recycles first).
// A parcel never asked for because the seller stopped the run.
inline const QString kCancelledText = QStringLiteral("已取消，没有取号");

class EwaybillApplication {
  public:
    EwaybillApplication(OrderStore& store, TopGateway& gateway, const EwaybillConfig& config,
                        const EwaybillCarrier& carrier, const Clock& clock);

    // One result per parcel, in order. Parcels go ten to a call, parallelism calls at once; calls that got
    // no answer are asked again (at most three rounds), as the service answers a repeated request with the
    // same number.
    // watch hears how many parcels have their answer, and may stop the run: no call starts after that,
    // the calls out are answered and their numbers stored, and the parcels never asked get "已取消".
    // settled hears each parcel's result as soon as it is final (its number stored, or why it has none), in
    // the order the answers come, so labels can be laid out while the other calls are still out.
    using Settled = std::function<void(int parcel, const EwaybillNumber& result)>;
    QList<EwaybillNumber> Apply(const QList<EwaybillParcel>& parcels, const EwaybillSender& sender,
                                int parallelism, const StoreWait& wait, const RunWatch& watch = {},
                                const Settled& settled = {});

    // The request of one call, as the service's JSON (param_waybill_cloud_print_apply_new_request).
    QString RequestJson(const QList<EwaybillParcel>& parcels, const EwaybillSender& sender) const;

  private:
    OrderStore& store_;
    TopGateway& gateway_;
    const EwaybillConfig& config_;
    EwaybillCarrier carrier_;
    const Clock& clock_;
};

// Of these orders, those holding a live electronic waybill whose label never printed: the number is live,
// but no parcel carries it, so such an order is not ready to ship.
QStringList UnprintedEwaybills(OrderStore& store, const QStringList& order_numbers);

// The orders whose parcel may already be on its way, with the reason: shipped, claimed or journalled for a
// shipment call, or checked at the bench and queued. Their numbers stay live whatever else is asked.
QHash<qint64, QString> ParcelsOnTheirWay(OrderStore& store, const QList<qint64>& ids);

// Recycles (cancels at the service) the live numbers of these orders, which must not be shipped; each
// number once, however many orders share it. The orders lose the number and the carrier, and their waybill
// is unprinted again. An order whose parcel may be on its way keeps its number; one whose label was
// printed keeps it unless cancel_printed (given the order numbers) says yes. One text per order that kept
// its number, with the reason.
QStringList CancelEwaybills(
    OrderStore& store, const QList<qint64>& ids, const EwaybillConfig& config,
    const std::function<TopGateway&(const QString& cp_code, const QString& shop)>& gateway_of,
    const StoreWait& wait, int* cancelled,
    const std::function<bool(const QStringList&)>& cancel_printed = {});

// The orders that hold a live number and whose parcel will never leave: the refund has succeeded or the
// order is closed, and it was never shipped, journalled, claimed for shipping or queued at the bench. A
// refund only asked for (退款中) is shown, not acted on.
QList<qint64> RefundedWithEwaybill(OrderStore& store);

}  // namespace oa
