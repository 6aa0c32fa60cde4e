/*
 * Simulates a courier e-waybill gateway behind one signed endpoint. Handle checks the required
 * parameters, the app key, a Beijing-time timestamp, an md5 or hmac signature, the format and the
 * session, then hands the session's seller to Search, Get or Cancel. Each subscription ties a
 * carrier to branches with balances, and Find prefers a seller's own subscription over a shared
 * one. Get returns the same number for a repeated order set while that number is live, and Cancel
 * refunds it once. Handle, State, SetAnswerFault and SetBalance take the mutex, so Search, Get,
 * Cancel, Issue and Spoil run under Handle's lock.
 */
#include "WaybillService.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace sim {
namespace {

// Used when the seed has no "waybill" member. demo_factory owns one ZTO subscription, which hides
// the shared ZTO from it. demo_seller gets the shared ZTO and YTO subscriptions.
const char* kDemo = R"({
 "apps": {"oa-waybill-demo": "oa-waybill-demo-secret"},
 "sessions": {"demo-waybill-session": "demo_seller", "factory-waybill-session": "demo_factory"},
 "subscriptions": [
  {"cp_code": "ZTO", "cp_type": 2, "seller": "demo_factory", "branches": [
    {"branch_code": "579001", "branch_name": "义乌福田网点", "quantity": 300,
     "address": {"province": "浙江省", "city": "金华市", "district": "义乌市", "town": "福田街道",
                 "detail": "工人北路 1 号工厂店"}}]},
  {"cp_code": "ZTO", "cp_type": 2, "branches": [
    {"branch_code": "571001", "branch_name": "杭州滨江网点", "quantity": 500,
     "address": {"province": "浙江省", "city": "杭州市", "district": "滨江区", "town": "长河街道",
                 "detail": "江南大道 588 号 3 楼"}}]},
  {"cp_code": "YTO", "cp_type": 2, "branches": [
    {"branch_code": "571088", "branch_name": "杭州四季青网点", "quantity": 300,
     "address": {"province": "浙江省", "city": "杭州市", "district": "上城区", "town": "四季青街道",
                 "detail": "杭海路 88 号"}}]}]
})";

// An absent parameter and an empty one give the same empty string, so every check below treats
// them alike.
std::string Param(const httplib::Params& params, const char* name) {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// Takes ownership of root: it is written to text and then released, so callers must not touch it
// afterwards. The status stays at the default 200, even for errors.
Answer Json(json_object* root) {
    Answer answer;
    answer.body = Text(root);
    json_object_put(root);
    return answer;
}

// The gateway's error shape; sub_code and sub_msg only for a business error.
Answer Error(int code, const std::string& msg, const std::string& sub_code = {},
             const std::string& sub_msg = {}) {
    // Errors also go out as HTTP 200; the failure is carried only by the code inside
    // error_response.
    json_object* error = json_object_new_object();
    json_object_object_add(error, "code", json_object_new_int(code));
    Set(error, "msg", msg);
    if (!sub_code.empty()) Set(error, "sub_code", sub_code);
    if (!sub_msg.empty()) Set(error, "sub_msg", sub_msg);
    Set(error, "request_id", "sim-error");
    json_object* root = json_object_new_object();
    json_object_object_add(root, "error_response", error);
    return Json(root);
}

// A list as the gateway's JSON writes it: an object named for the list holding {"<element>": [...]}.
void PutList(json_object* object, const char* list, const char* element, json_object* items) {
    // For example, PutList(answer, "modules", "waybill_cloud_print_response", arr) yields
    // {"modules": {"waybill_cloud_print_response": [...]}}. The items become part of object.
    json_object* wrap = json_object_new_object();
    json_object_object_add(wrap, element, items);
    json_object_object_add(object, list, wrap);
}

// A method's answer: {"<method>_response": {..., "request_id": ...}}.
Answer Response(const char* method_response, json_object* answer, long request) {
    // request is the per-call counter from Handle, so the seventh request carries "sim-7".
    Set(answer, "request_id", "sim-" + std::to_string(request));
    json_object* root = json_object_new_object();
    json_object_object_add(root, method_response, answer);
    return Json(root);
}

// The pairs sorted by name, each name then its value, without the signature.
std::string SignedText(const httplib::Params& params) {
    // Pairs sort by name, then by value, so repeated names keep a stable order. For example, {v:
    // "2.0", app_key: "k", sign: "X", format: ""} gives "app_keykv2.0", because sign and empty
    // values are left out.
    std::vector<std::pair<std::string, std::string>> sorted(params.begin(), params.end());
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (const auto& [name, value] : sorted)
        if (name != "sign" && !value.empty()) text += name + value;
    return text;
}

// Signatures compare as exact strings, so the expected hex must be upper case to match the
// client's.
std::string Upper(const QByteArray& hex) {
    return hex.toUpper().toStdString();
}

// A 32-bit xor-then-multiply hash over the bytes that wraps around modulo 2^32. It is
// deterministic, so the same address always yields the same route and names.
unsigned Hash(const std::string& text) {
    unsigned h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

// The first characters of a place name (城市 without 市).
std::string Short(std::string name) {
    // Suffixes are tried in this order, and each is removed only when text remains before it. So
    // "浙江省" becomes "浙江" and "杭州市" becomes "杭州".
    for (const char* suffix : {"市", "省", "自治区", "特别行政区"}) {
        const std::string s = suffix;
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
            name.erase(name.size() - s.size());
    }
    return name;
}

// The answer gets its own tree, because Json releases whatever is added to its root. Adding the
// seed's own objects would hand them over to that release.
json_object* Copy(json_object* object) {
    json_object* copy = nullptr;
    json_object_deep_copy(object, &copy, nullptr);
    return copy;
}

}  // namespace

// The seed's "waybill" member is deep-copied, so seed_ does not depend on the caller's tree. Each
// branch starts with the seeded quantity and zero allocated and cancelled. Its address points into
// seed_ and lives as long as seed_ does.
WaybillService::WaybillService(json_object* seed) {
    json_object* own = Member(seed, "waybill");
    seed_.reset(own ? Copy(own) : json_tokener_parse(kDemo));
    json_object_object_foreach(Member(seed_.get(), "apps"), key, secret) apps_[key] =
        json_object_get_string(secret);
    json_object_object_foreach(Member(seed_.get(), "sessions"), session, seller) sessions_[session] =
        json_object_get_string(seller);
    json_object* list = Member(seed_.get(), "subscriptions");
    // A seed without "subscriptions" simply leaves the service with no subscriptions.
    for (size_t i = 0; list && i < json_object_array_length(list); ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        Subscription subscription;
        subscription.cp_code = Str(item, "cp_code");
        subscription.seller = Str(item, "seller");
        subscription.cp_type = json_object_get_int(Member(item, "cp_type"));
        json_object* branches = Member(item, "branches");
        for (size_t k = 0; branches && k < json_object_array_length(branches); ++k) {
            json_object* b = json_object_array_get_idx(branches, k);
            subscription.branches.push_back({Str(b, "branch_code"), Str(b, "branch_name"),
                                             json_object_get_int64(Member(b, "quantity")), 0, 0,
                                             Member(b, "address")});
        }
        subscriptions_.push_back(std::move(subscription));
    }
}

// The first subscription whose seller equals the given one wins; otherwise the first shared one
// (empty seller) for that carrier is used. In the demo, ("ZTO", "demo_factory") gives the
// factory's branch 579001, and ("ZTO", "demo_seller") gives the shared 571001. An empty seller can
// only ever get a shared subscription. The result is null when the carrier has neither.
WaybillService::Subscription* WaybillService::Find(const std::string& cp_code, const std::string& seller) {
    Subscription* shared = nullptr;
    for (Subscription& subscription : subscriptions_) {
        if (subscription.cp_code != cp_code) continue;
        if (!subscription.seller.empty() && subscription.seller == seller) return &subscription;
        if (subscription.seller.empty() && !shared) shared = &subscription;
    }
    return shared;
}

// serial_ counts across all carriers, so numbers never repeat. The first number is
// "73510000000001", or "YT510000000001" for YTO, since 510000000000 + 1 prints as twelve digits.
std::string WaybillService::NewCode(const std::string& cp_code) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%s%012ld", cp_code == "YTO" ? "YT" : "73",
                  510000000000L + ++serial_);
    return digits;
}

Answer WaybillService::Handle(const httplib::Params& params) {
    // One lock covers the whole request, so the balance check in Get and the issuing that follows
    // cannot interleave with another request.
    std::lock_guard lock(mutex_);
    ++request_;
    const std::string method = Param(params, "method");
    // Parameters are checked in this order, and only the first missing one is named in the error.
    for (const char* name : {"method", "app_key", "timestamp", "v", "sign_method", "sign"})
        if (Param(params, name).empty()) return Error(40, std::string("Missing required arguments:") + name);
    const auto app = apps_.find(Param(params, "app_key"));
    if (app == apps_.end()) return Error(29, "Invalid app Key");
    // The request time is Beijing time (GMT+8), within ten minutes of the gateway's clock.
    const QDateTime sent = QDateTime::fromString(QString::fromStdString(Param(params, "timestamp")),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A timestamp that does not parse in exactly this pattern fails before the clock is compared.
    if (!sent.isValid()) return Error(31, "Invalid timestamp");
    // The wall-clock text is read as UTC+8. "10:00:00" therefore means 02:00 UTC, and it passes
    // only if the server's UTC clock is within 600 seconds of that, in either direction.
    const QDateTime beijing(sent.date(), sent.time(), Qt::OffsetFromUTC, 8 * 3600);
    if (std::abs(beijing.secsTo(QDateTime::currentDateTimeUtc())) > 600)
        return Error(31, "Invalid timestamp");
    const std::string text = SignedText(params);
    const std::string sign_method = Param(params, "sign_method");
    std::string expected;
    // md5 hashes secret + text + secret. hmac is HMAC-MD5 over text, keyed by the secret. Any
    // other method is rejected before the signature is compared.
    if (sign_method == "md5") {
        const std::string whole = app->second + text + app->second;
        expected = Upper(
            QCryptographicHash::hash(QByteArray::fromStdString(whole), QCryptographicHash::Md5).toHex());
    } else if (sign_method == "hmac") {
        expected = Upper(QMessageAuthenticationCode::hash(QByteArray::fromStdString(text),
                                                          QByteArray::fromStdString(app->second),
                                                          QCryptographicHash::Md5)
                             .toHex());
    } else {
        return Error(47, "Invalid sign method");
    }
    if (Param(params, "sign") != expected) return Error(25, "Invalid signature");
    // format may be absent or "json"; any other value is refused.
    if (Param(params, "format") != "json" && !Param(params, "format").empty())
        return Error(48, "Invalid format");
    const std::string session = Param(params, "session");
    if (session.empty()) return Error(26, "Missing session");
    if (sessions_.find(session) == sessions_.end())
        return Error(27, "Invalid session", "invalid-sessionkey", "SessionKey非法或已过期，请重新授权");
    // The find above has confirmed the session exists, so operator[] here never inserts.
    const std::string seller = sessions_[session];
    if (method == "cainiao.waybill.ii.search") return Search(params, seller);
    if (method == "cainiao.waybill.ii.get") return Get(params, seller);
    if (method == "cainiao.waybill.ii.cancel") return Cancel(params, seller);
    return Error(22, "Invalid method");
}

// Lists only the subscriptions that Find would pick for this seller, optionally narrowed to one
// carrier. One entry is written per branch. print_quantity is allocated minus cancelled, so three
// issued with one cancelled shows 2.
Answer WaybillService::Search(const httplib::Params& params, const std::string& seller) {
    const std::string only = Param(params, "cp_code");
    json_object* infos = json_object_new_array();
    for (Subscription& subscription : subscriptions_) {
        if (!only.empty() && subscription.cp_code != only) continue;
        if (Find(subscription.cp_code, seller) != &subscription) continue;  // another seller's, or shadowed
        json_object* accounts = json_object_new_array();
        for (const Branch& branch : subscription.branches) {
            json_object* account = json_object_new_object();
            Set(account, "branch_code", branch.code);
            Set(account, "branch_name", branch.name);
            json_object_object_add(account, "branch_status", json_object_new_int(0));
            json_object_object_add(account, "quantity", json_object_new_int64(branch.quantity));
            json_object_object_add(account, "allocated_quantity", json_object_new_int64(branch.allocated));
            json_object_object_add(account, "cancel_quantity", json_object_new_int64(branch.cancelled));
            json_object_object_add(account, "print_quantity",
                                   json_object_new_int64(branch.allocated - branch.cancelled));
            json_object* addresses = json_object_new_array();
            json_object_array_add(addresses, Copy(branch.address));
            PutList(account, "shipp_address_cols", "address_dto", addresses);
            json_object_array_add(accounts, account);
        }
        json_object* info = json_object_new_object();
        Set(info, "cp_code", subscription.cp_code);
        json_object_object_add(info, "cp_type", json_object_new_int(subscription.cp_type));
        PutList(info, "branch_account_cols", "waybill_branch_account", accounts);
        json_object_array_add(infos, info);
    }
    json_object* answer = json_object_new_object();
    PutList(answer, "waybill_apply_subscription_cols", "waybill_apply_subscription_info", infos);
    return Response("cainiao_waybill_ii_search_response", answer, request_);
}

Answer WaybillService::Get(const httplib::Params& params, const std::string& seller) {
    // Text that fails to parse, or an absent parameter, gives a null tree and error 41.
    JsonPtr request(json_tokener_parse(Param(params, "param_waybill_cloud_print_apply_new_request").c_str()));
    if (!request) return Error(41, "Invalid arguments:param_waybill_cloud_print_apply_new_request");
    const std::string cp_code = Str(request.get(), "cp_code");
    Subscription* subscription = Find(cp_code, seller);
    if (!subscription || subscription->branches.empty())
        return Error(15, "Remote service error", "isv.CP_CODE_NOT_SUBSCRIBED",
                     "没有订购该物流公司（" + cp_code + "）的电子面单服务");
    // Only the first branch is debited and credited, here and in Cancel.
    Branch& branch = subscription->branches.front();
    json_object* sender = Member(request.get(), "sender");
    if (Str(sender, "name").empty() || (Str(sender, "mobile").empty() && Str(sender, "phone").empty()))
        return Error(41, "Invalid arguments:sender", "isv.SENDER_INFO_INVALID", "发件人姓名和电话不能为空");
    json_object* dtos = Member(request.get(), "trade_order_info_dtos");
    const size_t count = dtos ? json_object_array_length(dtos) : 0;
    if (count == 0) return Error(41, "Invalid arguments:trade_order_info_dtos");
    if (count > 10)
        return Error(15, "Remote service error", "isv.TRADE_ORDER_INFO_DTOS_OVER_LIMIT",
                     "一次最多申请10个面单");
    // The keys first: how many new numbers the call needs, all or none.
    std::vector<std::string> keys;
    // Counts the entries that will need a new number. An entry whose key maps to a cancelled
    // waybill counts as fresh, because a cancelled number is never reused.
    long fresh = 0;
    for (size_t i = 0; i < count; ++i) {
        json_object* dto = json_object_array_get_idx(dtos, i);
        json_object* orders = Member(Member(dto, "order_info"), "trade_order_list");
        if (Str(dto, "object_id").empty() || !orders || json_object_array_length(orders) == 0)
            return Error(41, "Invalid arguments:object_id/trade_order_list");
        std::vector<std::string> numbers;
        for (size_t k = 0; k < json_object_array_length(orders); ++k)
            numbers.push_back(json_object_get_string(json_object_array_get_idx(orders, k)));
        std::sort(numbers.begin(), numbers.end());
        // The key uses the subscription's seller, not the session's, so sellers sharing a
        // subscription share keys. Orders ["B", "A"] with package id "1" on the shared ZTO give
        // "ZTO@|A|B#1". Sorting makes the order of trade_order_list irrelevant.
        std::string key = cp_code + "@" + subscription->seller;
        for (const std::string& n : numbers) key += "|" + n;
        key += "#" + Str(Member(dto, "package_info"), "id");
        const auto found = by_key_.find(key);
        if (found == by_key_.end() || !waybills_[found->second].live) ++fresh;
        keys.push_back(key);
    }
    // All or none: with a quantity of 2 and three fresh entries, the call fails, nothing is issued
    // and the balance stays 2.
    if (fresh > branch.quantity)
        return Error(15, "Remote service error", "isv.WAYBILL_QUANTITY_NOT_ENOUGH",
                     "电子面单余额不足，请联系网点充值（剩余" + std::to_string(branch.quantity) + "单）");
    json_object* modules = json_object_new_array();
    for (size_t i = 0; i < count; ++i) {
        json_object* dto = json_object_array_get_idx(dtos, i);
        auto found = by_key_.find(keys[i]);
        if (found == by_key_.end() || !waybills_[found->second].live) {
            Waybill waybill;
            waybill.code = NewCode(cp_code);
            waybill.cp_code = cp_code;
            waybill.account = subscription->seller;
            waybill.key = keys[i];
            json_object* orders = Member(Member(dto, "order_info"), "trade_order_list");
            for (size_t k = 0; k < json_object_array_length(orders); ++k)
                waybill.orders.push_back(json_object_get_string(json_object_array_get_idx(orders, k)));
            json_object* address = Member(Member(dto, "recipient"), "address");
            const std::string province = Str(address, "province"), city = Str(address, "city"),
                              district = Str(address, "district");
            // Route, sortation and consolidation come from the same hash of province, city and
            // district. The route parts fall in 100–999, 100–999 and 00–99, and the sortation
            // number falls in 300–899.
            const unsigned h = Hash(province + city + district);
            char route[32];
            std::snprintf(route, sizeof route, "%03u-%03u-%02u", 100 + h % 900, 100 + (h / 900) % 900,
                          (h / 7) % 100);
            json_object* routing = json_object_new_object();
            json_object* sortation = json_object_new_object();
            Set(sortation, "name", std::to_string(300 + h % 600) + " " + Short(city) + Short(district));
            json_object_object_add(routing, "sortation", sortation);
            json_object* consolidation = json_object_new_object();
            Set(consolidation, "name", Short(province) + "转运中心");
            Set(consolidation, "code", std::to_string(h % 1000000));
            json_object_object_add(routing, "consolidation", consolidation);
            json_object* origin = json_object_new_object();
            Set(origin, "code", branch.code);
            Set(origin, "name", branch.name);
            json_object_object_add(routing, "origin", origin);
            Set(routing, "routeCode", route);
            json_object* data = json_object_new_object();
            Set(data, "cpCode", cp_code);
            Set(data, "waybillCode", waybill.code);
            json_object_object_add(data, "routingInfo", routing);
            json_object_object_add(data, "recipient", Copy(Member(dto, "recipient")));
            json_object_object_add(data, "sender", Copy(Member(request.get(), "sender")));
            json_object* print = json_object_new_object();
            json_object_object_add(print, "data", data);
            Set(print, "signature", "sim" + std::to_string(Hash(waybill.code)));
            // Falls back to the standard template address when the entry has no template_url.
            Set(print, "templateURL",
                Str(dto, "template_url", "http://cloudprint.cainiao.com/template/standard/101"));
            // print_data is kept as text, so a repeated request returns exactly the same print
            // data.
            waybill.print_data = Text(print);
            json_object_put(print);
            --branch.quantity;
            ++branch.allocated;
            // The index recorded is the position the waybill takes once pushed.
            by_key_[waybill.key] = waybills_.size();
            by_code_[waybill.code] = waybills_.size();
            waybills_.push_back(std::move(waybill));
            // found was end() or pointed at a cancelled entry, so it is looked up again to reach
            // the waybill just added.
            found = by_key_.find(keys[i]);
        }
        // A reused waybill keeps its stored print data, but object_id comes from this request's
        // entry.
        const Waybill& waybill = waybills_[found->second];
        json_object* module = json_object_new_object();
        Set(module, "object_id", Str(dto, "object_id"));
        Set(module, "waybill_code", waybill.code);
        Set(module, "print_data", waybill.print_data);
        Set(module, "cp_code", cp_code);
        Set(module, "real_cp_code", cp_code);
        json_object_array_add(modules, module);
    }
    // An armed fault spoils only answers that have already passed every check, after the state has
    // changed.
    if (!answer_fault_.empty()) Spoil(modules, cp_code);
    json_object* answer = json_object_new_object();
    PutList(answer, "modules", "waybill_cloud_print_response", modules);
    return Response("cainiao_waybill_ii_get_response", answer, request_);
}

// Serves Spoil's extra numbers. It debits the first branch of the shared subscription for the
// carrier, and stores no account or orders. It is indexed by code only, so no later Get finds it
// by key. The returned reference is valid only until the next push into waybills_.
const WaybillService::Waybill& WaybillService::Issue(const std::string& cp_code, const std::string& key,
                                                     std::string print_data) {
    Branch& branch = Find(cp_code)->branches.front();
    Waybill waybill;
    waybill.code = NewCode(cp_code);
    waybill.cp_code = cp_code;
    waybill.key = key;
    waybill.print_data = std::move(print_data);
    --branch.quantity;
    ++branch.allocated;
    by_code_[waybill.code] = waybills_.size();
    waybills_.push_back(std::move(waybill));
    return waybills_.back();
}

void WaybillService::Spoil(json_object* modules, const std::string& cp_code) {
    // Taking and clearing the fault means only one answer is spoiled. An unknown kind is cleared
    // and changes nothing.
    const std::string kind = std::exchange(answer_fault_, std::string());
    const size_t count = json_object_array_length(modules);
    std::vector<json_object*> extra;
    for (size_t i = 0; i < count; ++i) {
        json_object* module = json_object_array_get_idx(modules, i);
        if (kind == "code-object") {
            json_object* code = json_object_new_object();
            Set(code, "code", Str(module, "waybill_code"));
            json_object_object_add(module, "waybill_code", code);
        } else if (kind == "code-control") {
            Set(module, "waybill_code", Str(module, "waybill_code") + "\x01../etc");
        } else if (kind == "code-long") {
            Set(module, "waybill_code", std::string(100000, '7'));
        } else if (kind == "same-code") {
            // Every module ends up with the first module's code, although each had its own number
            // issued.
            Set(module, "waybill_code", Str(json_object_array_get_idx(modules, 0), "waybill_code"));
        } else if (kind == "huge-print-data") {
            Set(module, "print_data", std::string(1 << 20, 'x'));
        } else if (kind == "extra-codes") {
            // Two real numbers are issued per module, each lowering the shared balance. They are
            // appended after the loop, so count stays fixed and the loop never visits them.
            for (int n = 0; n < 2; ++n) {
                const Waybill& more =
                    Issue(cp_code, "extra#" + std::to_string(serial_), Str(module, "print_data"));
                json_object* copy = nullptr;
                json_object_deep_copy(module, &copy, nullptr);
                Set(copy, "waybill_code", more.code);
                extra.push_back(copy);
            }
        }
    }
    for (json_object* module : extra) json_object_array_add(modules, module);
}

void WaybillService::SetAnswerFault(const std::string& kind) {
    std::lock_guard lock(mutex_);
    // Armed until the next successful Get, which takes it in Spoil.
    answer_fault_ = kind;
}

// Both parameters are required. The number must exist, belong to this carrier, and have been
// issued through the account that Find picks for this seller. Otherwise the answer is the same
// not-exist error, whatever the reason.
Answer WaybillService::Cancel(const httplib::Params& params, const std::string& seller) {
    const std::string cp_code = Param(params, "cp_code");
    const std::string code = Param(params, "waybill_code");
    if (cp_code.empty() || code.empty()) return Error(40, "Missing required arguments:cp_code/waybill_code");
    const auto found = by_code_.find(code);
    // A number is cancelled through the account that issued it.
    Subscription* subscription = Find(cp_code, seller);
    if (found == by_code_.end() || waybills_[found->second].cp_code != cp_code || !subscription ||
        waybills_[found->second].account != subscription->seller)
        return Error(15, "Remote service error", "isv.WAYBILL_NOT_EXIST", "面单号不存在：" + code);
    Waybill& waybill = waybills_[found->second];
    // A second cancel of the same number is answered as the first: it stays cancelled, the balance once.
    if (waybill.live) {
        waybill.live = false;
        // Refunds the first branch, the same one that Get debited.
        Branch& branch = subscription->branches.front();
        ++branch.quantity;
        ++branch.cancelled;
    }
    json_object* answer = json_object_new_object();
    json_object_object_add(answer, "cancel_result", json_object_new_boolean(true));
    return Response("cainiao_waybill_ii_cancel_response", answer, request_);
}

// issued includes cancelled numbers. Balances show the first branch only, keyed "ZTO" for a shared
// subscription and "ZTO@demo_factory" for an owned one. Numbers from Issue show an empty account
// and no orders.
std::string WaybillService::State() {
    std::lock_guard lock(mutex_);
    json_object* root = json_object_new_object();
    long cancelled = 0;
    json_object* list = json_object_new_array();
    for (const Waybill& waybill : waybills_) {
        json_object* item = json_object_new_object();
        Set(item, "waybill_code", waybill.code);
        Set(item, "cp_code", waybill.cp_code);
        Set(item, "account", waybill.account);
        json_object_object_add(item, "live", json_object_new_boolean(waybill.live));
        json_object* orders = json_object_new_array();
        for (const std::string& order : waybill.orders)
            json_object_array_add(orders, json_object_new_string(order.c_str()));
        json_object_object_add(item, "orders", orders);
        json_object_array_add(list, item);
        cancelled += waybill.live ? 0 : 1;
    }
    json_object_object_add(root, "issued", json_object_new_int64(static_cast<int64_t>(waybills_.size())));
    json_object_object_add(root, "cancelled", json_object_new_int64(cancelled));
    json_object_object_add(root, "waybills", list);
    json_object* balances = json_object_new_object();
    for (const Subscription& subscription : subscriptions_)
        if (!subscription.branches.empty())
            json_object_object_add(
                balances,
                (subscription.seller.empty() ? subscription.cp_code
                                             : subscription.cp_code + "@" + subscription.seller)
                    .c_str(),
                json_object_new_int64(subscription.branches.front().quantity));
    json_object_object_add(root, "balances", balances);
    std::string text = Text(root);
    json_object_put(root);
    return text;
}

void WaybillService::SetBalance(const std::string& cp_code, long balance) {
    std::lock_guard lock(mutex_);
    // Find without a seller reaches only the carrier's shared subscription, and every branch there
    // gets the balance. For a carrier with no shared subscription, nothing changes.
    if (Subscription* subscription = Find(cp_code))
        for (Branch& branch : subscription->branches) branch.quantity = balance;
}

}  // namespace sim
