#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "config/EwaybillConfig.h"

namespace oa {

class Clock;
class HttpClient;
class OrderStore;
class RunDirectory;
class TopGateway;
struct Endpoints;

// A branch account of the seller at a carrier, as the service's search gives it: the balance (quantity)
// and the counts of numbers allocated, cancelled and printed, with its shipping addresses.
struct WaybillBranchAccount {
    QString cp_code;
    QString branch_code;
    QString branch_name;
    qint64 quantity = 0;
    qint64 allocated = 0;
    qint64 cancelled = 0;
    qint64 printed = 0;
    QList<WaybillAddress> addresses;
};

// The seller's subscriptions (every carrier, or only cp_code): false with the service's reason.
bool SearchWaybillAccounts(TopGateway& gateway, const QString& cp_code, QList<WaybillBranchAccount>* accounts,
                           QString* error);

// The e-waybill work of one user: the settings, a gateway per carrier session, the recycling of numbers.
class EwaybillAccounts {
  public:
    EwaybillAccounts(OrderStore& store, const RunDirectory& run_dir, const QString& user, HttpClient& http,
                     const Endpoints& endpoints, const Clock& clock);
    ~EwaybillAccounts();

    const EwaybillConfig& Config() const { return config_; }
    // The gateway with the session of the account serving the shop with that carrier (an empty session when
    // the carrier is not set up).
    TopGateway& GatewayFor(const QString& cp_code, const QString& shop = {});
    // Recycles the live numbers of these orders (回收单号), each through its carrier's session; printed
    // labels only when cancel_printed says yes (CancelEwaybills). One text per order that kept its number;
    // cancelled counts the numbers recycled.
    QStringList Recycle(const QList<qint64>& ids, int* cancelled,
                        const std::function<bool(const QStringList&)>& cancel_printed = {});
    // After a refund download: the refunded orders' unshipped numbers are recycled.
    QStringList RecycleRefunded(int* cancelled);

  private:
    OrderStore& store_;
    const RunDirectory& run_dir_;
    QString user_;
    HttpClient& http_;
    const Endpoints& endpoints_;
    const Clock& clock_;
    EwaybillConfig config_;
    std::vector<std::pair<QString, std::unique_ptr<TopGateway>>> gateways_;
};

}  // namespace oa
