/*
 * Works with the waybill service for one user's e-waybill accounts. SearchWaybillAccounts flattens
 * the service's subscription answer into one record per branch. EwaybillAccounts holds the user's
 * e-waybill settings, read once at construction, hands out one TopGateway per account, and
 * recycles orders' numbers through those gateways.
 */
#include "ewaybill/EwaybillAccount.h"

#include "config/Endpoints.h"
#include "config/UserSettings.h"
#include "ewaybill/EwaybillNumbers.h"
#include "ewaybill/TopGateway.h"
#include "orders/StationClaims.h"

namespace oa {

bool SearchWaybillAccounts(TopGateway& gateway, const QString& cp_code, QList<WaybillBranchAccount>* accounts,
                           QString* error) {
    // Cleared first, so a failed call leaves the caller an empty list.
    accounts->clear();
    const TopAnswer answer =
        gateway.Ask(QStringLiteral("cainiao.waybill.ii.search"), {{QStringLiteral("cp_code"), cp_code}});
    if (!answer.ok) {
        *error = answer.ErrorText();
        return false;
    }
    // Subscriptions hold branches and branches hold addresses. Each branch becomes one record
    // carrying its subscription's cp_code, so two subscriptions with 3 and 1 branches give 4
    // records.
    const JsonNode infos = TopList(answer.body.Member("waybill_apply_subscription_cols"));
    for (qsizetype i = 0; i < infos.Size(); ++i) {
        const JsonNode info = infos.At(i);
        const JsonNode branches = TopList(info.Member("branch_account_cols"));
        for (qsizetype b = 0; b < branches.Size(); ++b) {
            const JsonNode branch = branches.At(b);
            WaybillBranchAccount account;
            account.cp_code = info.Member("cp_code").Text();
            account.branch_code = branch.Member("branch_code").Text();
            account.branch_name = branch.Member("branch_name").Text();
            account.quantity = branch.Member("quantity").Int64();
            account.allocated = branch.Member("allocated_quantity").Int64();
            account.cancelled = branch.Member("cancel_quantity").Int64();
            account.printed = branch.Member("print_quantity").Int64();
            const JsonNode addresses = TopList(branch.Member("shipp_address_cols"));
            for (qsizetype a = 0; a < addresses.Size(); ++a) {
                const JsonNode address = addresses.At(a);
                // A missing address field becomes an empty string instead of being read from the
                // node.
                const auto text = [&address](const char* name) {
                    return address.Has(name) ? address.Member(name).Text() : QString();
                };
                account.addresses.append(
                    {text("province"), text("city"), text("district"), text("town"), text("detail")});
            }
            accounts->append(account);
        }
    }
    return true;
}

EwaybillAccounts::EwaybillAccounts(OrderStore& store, const RunDirectory& run_dir, const QString& user,
                                   HttpClient& http, const Endpoints& endpoints, const Clock& clock)
    : store_(store),
      run_dir_(run_dir),
      user_(user),
      http_(http),
      endpoints_(endpoints),
      clock_(clock),
      config_(UserSettings(run_dir, user).Ewaybill()) {}

EwaybillAccounts::~EwaybillAccounts() = default;

TopGateway& EwaybillAccounts::GatewayFor(const QString& cp_code, const QString& shop) {
    // One gateway per account: the shops that share it share its session.
    const EwaybillCarrier* carrier = config_.Carrier(cp_code, shop);
    // The key uses the matched account's shop, not the shop asked for, so shops served by one
    // account share a gateway. With no matching account the shop part is empty and the gateway
    // gets an empty session.
    const QString key = cp_code + QLatin1Char('\n') + (carrier ? carrier->shop : QString());
    // Gateways live as long as this object. Each is held by unique_ptr, so returned references
    // stay valid when the vector grows.
    for (auto& [account, gateway] : gateways_)
        if (account == key) return *gateway;
    gateways_.emplace_back(key,
                           std::make_unique<TopGateway>(
                               http_,
                               TopCredentials{endpoints_.waybill_gateway, config_.app_key, config_.app_secret,
                                              carrier ? carrier->session : QString()},
                               clock_));
    return *gateways_.back().second;
}

QStringList EwaybillAccounts::Recycle(const QList<qint64>& ids, int* cancelled,
                                      const std::function<bool(const QStringList&)>& cancel_printed) {
    // The station is loaded on each call; only its wait is passed on.
    const Station station = LoadStation(run_dir_, user_);
    return CancelEwaybills(
        store_, ids, config_,
        [this](const QString& cp_code, const QString& shop) -> TopGateway& {
            return GatewayFor(cp_code, shop);
        },
        station.wait, cancelled, cancel_printed);
}

QStringList EwaybillAccounts::RecycleRefunded(int* cancelled) {
    *cancelled = 0;
    const QList<qint64> ids = RefundedWithEwaybill(store_);
    // These parcels will never leave: a printed label of theirs is waste paper.
    return ids.isEmpty() ? QStringList() : Recycle(ids, cancelled, [](const QStringList&) { return true; });
}

}  // namespace oa
