#pragma once

#include <httplib.h>

#include <QDateTime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Json.h"

namespace sim {

struct Answer {
    int status = 200;
    std::string type = "application/json;charset=UTF-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool drop = false;  // close the connection in the middle of the answer
};

struct Fault {
    std::string kind;  // latency, error, drop, malformed, lost (done, its answer dropped)
    int ms = 0;
    int count = 0;
};

// Everything the simulated platform knows: the seed (apps, sellers, orders, products, carriers), issued
// codes and tokens, web sessions, armed faults and the log of requests. One lock guards it all.
class SimState {
  public:
    SimState(JsonPtr seed, int token_ttl_seconds);

    Answer Gateway(const std::string& path, const httplib::Params& params);
    Answer Authorize(const httplib::Params& params);
    Answer Grant(const httplib::Params& form);
    Answer WorkBench(const std::string& cookie_header);
    Answer Login(const httplib::Params& form);
    Answer Memo(const std::string& cookie_header, const httplib::Params& form);
    Answer OrderPage(const httplib::Params& params);
    Answer UpdateVersion(const std::string& name);
    Answer RedirectLanding(const httplib::Params& params);

    void Record(const httplib::Request& request);
    std::string Requests();
    // Every order as the platform holds it now (status, waybill), for tests to compare with.
    std::string Orders();
    void ClearRequests();
    // New paid orders arrive: each a copy of the newest waiting order with ids of its own, paid now. The
    // demo's trickle of orders and the tests' "new orders since the last download". Returns how many.
    int ArriveOrders(int count);
    void ArmFault(const Fault& fault);
    // Faults for the requests to come, drawn at random: percentages of dropped, error and malformed answers.
    void SetRandomFaults(int drop_percent, int error_percent, int malformed_percent);
    std::optional<Fault> TakeFault();
    // Every access token (of one seller's login, when given) expires now; with revoke, refresh tokens stop
    // working too.
    void ExpireTokens(bool revoke, const std::string& login_id = {});

  private:
    struct AccessToken {
        std::string app_key;
        std::string login_id;
        QDateTime expires;
    };
    struct GrantRecord {
        std::string app_key;
        std::string login_id;
        std::string redirect_uri;
    };

    json_object* FindInSeed(const char* list, const char* key, const std::string& value);
    json_object* App(const std::string& app_key);
    json_object* SellerByLogin(const std::string& login_id);
    json_object* SellerByMember(const std::string& member_id);
    json_object* Order(const std::string& id);
    json_object* SellerOfToken(const std::string& token, const std::string& app_key);
    std::string SessionLogin(const std::string& cookie_header);
    std::string NewToken(const char* prefix);
    std::string IssueAccessToken(const std::string& app_key, const std::string& login_id);
    json_object* TokenAnswer(json_object* seller, const std::string& access_token);

    Answer Api(const std::string& api, const std::string& app_key, const httplib::Params& params);
    Answer GetToken(const std::string& app_key, const httplib::Params& params);
    Answer RefreshToken(const std::string& app_key, const httplib::Params& params);

    // The orders by id and by payment time, brought up to date when orders arrived (orders are only ever
    // appended and their payment times never change), so a call costs the same at 50,000 orders as at 50.
    struct PaidOrder {
        std::string paid;    // digits of gmtPayment, else gmtCreate: what payStartTime compares with
        std::string sorted;  // digits of gmtPayment: what the list is ordered by
        json_object* order;
    };
    void IndexOrders();

    std::mutex mutex_;
    JsonPtr seed_;
    size_t indexed_orders_ = 0;
    // The last list query's matches, kept while no order arrived and none changed status: a download pages
    // through one query, and each page then costs its own orders, not a scan of all.
    struct ListMatches {
        std::string member, status, since;
        size_t orders = 0;
        size_t status_changes = 0;
        std::vector<json_object*> matches;
    };
    std::optional<ListMatches> last_list_;
    size_t status_changes_ = 0;
    std::unordered_map<std::string, json_object*> orders_by_id_;
    std::vector<PaidOrder> orders_by_payment_;
    int token_ttl_seconds_;
    unsigned counter_ = 0;
    std::map<std::string, AccessToken> access_tokens_;
    std::map<std::string, GrantRecord> refresh_tokens_;
    std::map<std::string, GrantRecord> codes_;
    std::map<std::string, std::string> sessions_;  // cookie value -> login id
    std::vector<Fault> faults_;
    int random_drop_ = 0;
    int random_error_ = 0;
    int random_malformed_ = 0;
    JsonPtr requests_;
};

// A time as the platform writes it: "20130501100000000+0800".
std::string PlatformTime(const QDateTime& time);

// HMAC-SHA1 over path + the sorted name+value texts, as the platform documents it.
std::string Signature(const std::string& path, const std::string& secret, const httplib::Params& params);

}  // namespace sim
