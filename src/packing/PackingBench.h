#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "orders/StationClaims.h"
#include "packing/Parcel.h"

namespace oa {

class Clock;
class Marketplace;
class OrderStore;

// What a scan did, for the banner and the sound.
struct PackingVerdict {
    enum class Kind {
        kShown,          // a parcel is up for checking
        kCounted,        // one piece (or a whole line) checked
        kReady,          // every piece checked: the parcel joined the shipment queue
        kIdle,           // nothing scanned
        kUnknown,        // no order carries the number
        kRefund,         // an order of the parcel has a refund, in the store or on the platform
        kClosed,         // an order is closed or held back
        kShipped,        // shipped before
        kQueued,         // checked before and waiting for its shipment
        kHeldElsewhere,  // another station is checking it
        kWrongItem,      // the code names no line of the parcel
        kTooMany,        // the line is already complete
        kStoreFailed,
    };
    Kind kind = Kind::kIdle;
    QString text;

    bool Error() const { return kind >= Kind::kUnknown; }
};

// The packing bench: a scanned waybill number brings up its parcel after the checks that stop a wrong one
// (unknown, refunded, closed, shipped, already checked, checked at another station right now); scanned
// product codes then count its pieces. When every piece is counted the orders get their checker (核单人)
// and join the shipment queue in the store, and the next scan starts the next parcel. A refused scan writes
// nothing.
class PackingBench {
  public:
    struct Context {
        OrderStore& store;
        Station station;
        Clock& clock;
        bool check_items = true;  // false: the label alone checks the parcel
        // The marketplace, asked for the orders' present state when the bench works online (null: offline);
        // details that could not be read say nothing.
        Marketplace* market = nullptr;
    };
    explicit PackingBench(Context context);
    ~PackingBench();
    PackingBench(const PackingBench&) = delete;
    PackingBench& operator=(const PackingBench&) = delete;

    PackingVerdict Scan(const QString& text);
    // Checks a line whole (the packer pressed Space on it).
    PackingVerdict CheckLine(int index);
    // The parcel shown: the one being checked, or the last one finished.
    const Parcel& Current() const { return parcel_; }
    bool Checking() const { return checking_; }
    // The setting changed: from the next parcel on, with or without the item check.
    void SetCheckItems(bool check) { c_.check_items = check; }
    // Leaves the parcel being checked unchecked and frees it for other stations.
    void Drop();

  private:
    PackingVerdict Open(const QString& waybill, const Parcel& found);
    PackingVerdict Count(int index, int pieces);
    PackingVerdict Finish();
    PackingVerdict Refuse(PackingVerdict::Kind kind, const QString& text);

    Context c_;
    Parcel parcel_;
    bool checking_ = false;
    std::unique_ptr<StationClaims> claims_;
};

}  // namespace oa
