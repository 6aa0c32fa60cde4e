#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Json.h"
#include "SimState.h"

namespace sim {

// The carrier's e-waybill cloud-print service behind a TOP-style gateway (/router/rest): the signed request
// form, cainiao.waybill.ii.search / .get / .cancel, answers wrapped in "<method>_response" or
// "error_response". The same order asked again while its number is live gets the same number; each new
// number takes one from the branch's balance and a cancel gives it back.
class WaybillService {
  public:
    // The seed's "waybill" member when there is one ({"apps":{key:secret}, "sessions":{session:seller},
    // "subscriptions":[...]}), else a demo subscription of two carriers.
    explicit WaybillService(json_object* seed);

    Answer Handle(const httplib::Params& params);
    // What was issued, for tests: {"issued":N,"cancelled":N,"waybills":[...],"balances":{...}}; a seller's
    // own account's balance is named "<cp_code>@<seller>".
    std::string State();
    // Sets the balance of every branch of a carrier (a test of an exhausted account).
    void SetBalance(const std::string& cp_code, long balance);
    // The next number call answers as a broken or hostile service would (a test of what the program stores):
    // "code-object" (the number a JSON object), "code-control" (control characters and "../"), "code-long"
    // (100,000 digits), "same-code" (one number for every parcel), "extra-codes" (three live numbers per
    // parcel), "huge-print-data" (1 MB of print data).
    void SetAnswerFault(const std::string& kind);

  private:
    struct Branch {
        std::string code;
        std::string name;
        long quantity = 0;
        long allocated = 0;
        long cancelled = 0;
        json_object* address = nullptr;  // owned by the seed
    };
    // A subscription with a seller is that seller's own account; one without serves every session.
    struct Subscription {
        std::string cp_code;
        std::string seller;
        int cp_type = 2;
        std::vector<Branch> branches;
    };
    struct Waybill {
        std::string code;
        std::string cp_code;
        std::string key;      // carrier + the trade orders + package id
        std::string account;  // the subscription's seller; empty: the shared one
        std::vector<std::string> orders;
        std::string print_data;
        bool live = true;
    };

    Answer Search(const httplib::Params& params, const std::string& seller);
    Answer Get(const httplib::Params& params, const std::string& seller);
    Answer Cancel(const httplib::Params& params, const std::string& seller);
    // Issues a live number for the carrier's first branch (the balance taken).
    const Waybill& Issue(const std::string& cp_code, const std::string& key, std::string print_data);
    void Spoil(json_object* modules, const std::string& cp_code);
    // The seller's own subscription of the carrier, else the shared one.
    Subscription* Find(const std::string& cp_code, const std::string& seller = {});
    std::string NewCode(const std::string& cp_code);

    JsonPtr seed_;
    std::map<std::string, std::string> apps_;      // app key -> secret
    std::map<std::string, std::string> sessions_;  // session -> seller
    std::vector<Subscription> subscriptions_;
    std::vector<Waybill> waybills_;
    std::map<std::string, size_t> by_key_;
    std::map<std::string, size_t> by_code_;
    std::string answer_fault_;
    long serial_ = 0;
    long request_ = 0;
    std::mutex mutex_;
};

}  // namespace sim
