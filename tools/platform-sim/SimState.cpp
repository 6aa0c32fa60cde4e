/*
 * Holds the mutable state of the simulated platform over its JSON seed and answers gateway,
 * sign-in and test-control calls as Answer values. Gateway checks the app key and the HMAC
 * signature, then dispatches to GetToken, RefreshToken or Api. Authorize and Grant hand out
 * one-time codes, which GetToken exchanges for access and refresh tokens; SellerOfToken later
 * resolves those tokens. Login creates cookie sessions that WorkBench and Memo read. Orders live
 * in the seed array; IndexOrders indexes them lazily and ArriveOrders grows them. Each entry point
 * that touches state takes mutex_, while helpers such as IndexOrders, Api, GetToken and
 * SessionLogin take no lock and rely on a caller that does.
 */
#include "SimState.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <cctype>

namespace sim {
namespace {

const std::string kHtml = "text/html;charset=UTF-8";

// A missing parameter reads as empty, so it compares equal to one that was sent empty.
std::string Param(const httplib::Params& params, const std::string& name) {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// The positions [first, end) of the page the call asks for, out of count records.
std::pair<size_t, size_t> PageBounds(const httplib::Params& params, const std::string& page_name,
                                     size_t count) {
    // Missing, zero or non-numeric values fall back to 1. Example: pageSize 20, page 3 and count
    // 45 give [40, 45); page 4 gives [45, 45), an empty page.
    const size_t size = static_cast<size_t>(std::max(1, std::atoi(Param(params, "pageSize").c_str())));
    const size_t page = static_cast<size_t>(std::max(1, std::atoi(Param(params, page_name).c_str())));
    return {std::min(count, (page - 1) * size), std::min(count, page * size)};
}

// Lowers ASCII byte by byte; the bytes of multibyte UTF-8 characters pass through.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Each character of the text as the low 8 bits of its code point.
QByteArray LowBytes(const std::string& utf8) {
    // ASCII comes out unchanged. A character outside Latin-1 keeps only the low byte of each
    // UTF-16 unit, so signatures are computed over these bytes rather than the raw UTF-8.
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QByteArray bytes;
    for (const QChar c : text) bytes.append(static_cast<char>(c.unicode() & 0xFF));
    return bytes;
}

// Serializes the object and then releases it. The caller hands over ownership and must not touch
// the object afterwards.
Answer JsonAnswer(json_object* object, int status = 200) {
    Answer answer;
    answer.status = status;
    answer.body = Text(object);
    json_object_put(object);
    return answer;
}

// Builds an error body with error_code and error_message, sent with the given HTTP status.
Answer Error(int status, const std::string& code, const std::string& message) {
    json_object* object = json_object_new_object();
    Set(object, "error_code", code);
    Set(object, "error_message", message);
    return JsonAnswer(object, status);
}

// Takes ownership of records. total is passed separately because paged lists report the full match
// count, not the length of the page.
json_object* ListResult(json_object* records, int64_t total) {
    json_object* result = json_object_new_object();
    json_object_object_add(result, "success", json_object_new_boolean(1));
    json_object_object_add(result, "total", json_object_new_int64(total));
    json_object_object_add(result, "toReturn", records);
    json_object* root = json_object_new_object();
    json_object_object_add(root, "result", result);
    return root;
}

// "20130501100000000+0800" or "2013-05-01 10:00:00" as yyyyMMddHHmmss digits.
std::string Digits(const std::string& time) {
    // Collection stops at '+' so the zone offset is ignored, and only the first 14 digits are
    // kept, which drops milliseconds; both example forms reduce to the same digits. Equal-length
    // results then compare as times in plain string order. Empty input gives an empty result.
    std::string digits;
    for (char c : time) {
        if (c == '+') break;
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    }
    return digits.substr(0, 14);
}

std::string Html(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" +
           body + "</body></html>";
}

// Escapes the four characters that matter inside text and inside double-quoted attribute values,
// which is how every page here embeds them; single quotes pass through unchanged.
std::string Escape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Makes a deep copy, so an answer can be released without touching the seed's own objects.
json_object* Copy(json_object* object) {
    json_object* copy = nullptr;
    json_object_deep_copy(object, &copy, nullptr);
    return copy;
}

}  // namespace

// Local wall-clock time with milliseconds, 17 digits, followed by a fixed +0800 whatever the
// host's zone; Digits reduces it back to 14 digits.
std::string PlatformTime(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyyMMddHHmmsszzz")).toStdString() + "+0800";
}

// Signs the path followed by each name+value pair, with pairs sorted by their ASCII-lowercased
// text. It skips _aop_signature and any pair with an empty name or value. Example: path p with b=2
// and a=1 signs "pa1b2". The HMAC-SHA1 is taken over LowBytes of the message and the secret, and
// returned as 40 uppercase hex digits. Authorize passes an empty path.
std::string Signature(const std::string& path, const std::string& secret, const httplib::Params& params) {
    std::vector<std::string> texts;
    for (const auto& [name, value] : params) {
        if (name != "_aop_signature" && !name.empty() && !value.empty()) texts.push_back(name + value);
    }
    std::sort(texts.begin(), texts.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    std::string message = path;
    for (const std::string& text : texts) message += text;
    const QByteArray digest =
        QMessageAuthenticationCode::hash(LowBytes(message), LowBytes(secret), QCryptographicHash::Sha1);
    return digest.toHex().toUpper().toStdString();
}

SimState::SimState(JsonPtr seed, int token_ttl_seconds)
    : seed_(std::move(seed)), token_ttl_seconds_(token_ttl_seconds), requests_(json_object_new_array()) {
    // Sellers may come with tokens already issued, so tests and the demo need no browser to start.
    json_object* sellers = Member(seed_.get(), "sellers");
    for (size_t i = 0; sellers && i < json_object_array_length(sellers); ++i) {
        json_object* seller = json_object_array_get_idx(sellers, i);
        // A seller without appKey is bound to the default app key.
        const std::string app = Str(seller, "appKey", "1000000");
        const std::string login = Str(seller, "loginId");
        // Pre-issued refresh tokens carry no expiry. Pre-issued access tokens expire
        // token_ttl_seconds after construction.
        if (!Str(seller, "refreshToken").empty())
            refresh_tokens_[Str(seller, "refreshToken")] = {app, login, {}};
        if (!Str(seller, "accessToken").empty())
            access_tokens_[Str(seller, "accessToken")] = {
                app, login, QDateTime::currentDateTime().addSecs(token_ttl_seconds_)};
    }
}

// The first element of the seed's list whose key member equals value.
json_object* SimState::FindInSeed(const char* list, const char* key, const std::string& value) {
    json_object* elements = Member(seed_.get(), list);
    for (size_t i = 0; elements && i < json_object_array_length(elements); ++i) {
        json_object* element = json_object_array_get_idx(elements, i);
        // The comparison goes through Str, so a non-string member matches its JSON text. A missing
        // list gives nullptr.
        if (Str(element, key) == value) return element;
    }
    return nullptr;
}

json_object* SimState::App(const std::string& app_key) {
    return FindInSeed("apps", "appKey", app_key);
}

json_object* SimState::SellerByLogin(const std::string& login_id) {
    return FindInSeed("sellers", "loginId", login_id);
}

json_object* SimState::SellerByMember(const std::string& member_id) {
    return FindInSeed("sellers", "memberId", member_id);
}

// Indexes only the orders appended since the last call. This holds as long as the seed's orders
// array only grows, as ArriveOrders grows it. When the length is unchanged it returns early and
// skips the re-sort.
void SimState::IndexOrders() {
    json_object* orders = Member(seed_.get(), "orders");
    const size_t count = orders ? json_object_array_length(orders) : 0;
    if (count == indexed_orders_) return;
    for (size_t i = indexed_orders_; i < count; ++i) {
        json_object* order = json_object_array_get_idx(orders, i);
        orders_by_id_.emplace(Str(order, "id"), order);  // the first of an id wins, as a scan would find it
        // sorted uses gmtPayment, or gmtCreate for an unpaid order. paid keeps gmtPayment alone,
        // so it is empty for unpaid orders.
        std::string paid = Str(order, "gmtPayment");
        if (paid.empty()) paid = Str(order, "gmtCreate");
        orders_by_payment_.push_back({Digits(paid), Digits(Str(order, "gmtPayment")), order});
    }
    // The sort is stable, so orders with equal times keep their seed order across repeated sorts.
    std::stable_sort(orders_by_payment_.begin(), orders_by_payment_.end(),
                     [](const PaidOrder& a, const PaidOrder& b) { return a.sorted < b.sorted; });
    indexed_orders_ = count;
}

// Ids are matched as text, so a numeric id is found by its decimal digits.
json_object* SimState::Order(const std::string& id) {
    IndexOrders();
    const auto found = orders_by_id_.find(id);
    return found == orders_by_id_.end() ? nullptr : found->second;
}

// A token works only for the app it was issued to and only until it expires. The seller is looked
// up again by login on every call.
json_object* SimState::SellerOfToken(const std::string& token, const std::string& app_key) {
    const auto it = access_tokens_.find(token);
    if (it == access_tokens_.end() || it->second.app_key != app_key) return nullptr;
    if (it->second.expires < QDateTime::currentDateTime()) return nullptr;
    return SellerByLogin(it->second.login_id);
}

// The counter keeps tokens unique within this process, and the base-36 milliseconds vary them
// between runs, giving the form prefix-counter-time.
std::string SimState::NewToken(const char* prefix) {
    return std::string(prefix) + "-" + std::to_string(++counter_) + "-" +
           QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36).toStdString();
}

// Earlier access tokens of the same login stay valid, each with its own expiry.
std::string SimState::IssueAccessToken(const std::string& app_key, const std::string& login_id) {
    const std::string token = NewToken("at");
    access_tokens_[token] = {app_key, login_id, QDateTime::currentDateTime().addSecs(token_ttl_seconds_)};
    return token;
}

// Every value goes out as a string, expires_in included. A null seller gives empty fields.
json_object* SimState::TokenAnswer(json_object* seller, const std::string& access_token) {
    json_object* answer = json_object_new_object();
    Set(answer, "aliId", Str(seller, "aliId"));
    Set(answer, "resource_owner", Str(seller, "loginId"));
    Set(answer, "memberId", Str(seller, "memberId"));
    Set(answer, "expires_in", std::to_string(token_ttl_seconds_));
    Set(answer, "access_token", access_token);
    Set(answer, "uid", Str(seller, "uid"));
    return answer;
}

Answer SimState::Gateway(const std::string& path, const httplib::Params& params) {
    std::lock_guard lock(mutex_);
    // path: param2/1/<namespace>/<api>/<appKey>, param2/1/system/currentTime/<appKey>, or a token call.
    const size_t last = path.rfind('/');
    if (last == std::string::npos) return Error(404, "gw.NotFound", "unknown path");
    // Example: param2/1/system/currentTime/1000000 splits into app key 1000000 and head
    // param2/1/system/currentTime.
    const std::string app_key = path.substr(last + 1);
    const std::string head = path.substr(0, last);
    // The code exchange is checked before the signature, because it authenticates with client_id
    // and client_secret instead.
    if (head == "http/1/system.oauth2/getToken") return GetToken(app_key, params);
    json_object* app = App(app_key);
    if (!app) return Error(400, "gw.AppKeyInvalid", "app key not found");
    // Every other call, refreshToken included, must carry a matching _aop_signature.
    if (Param(params, "_aop_signature") != Signature(path, Str(app, "appSecret"), params))
        return Error(401, "gw.SignatureInvalid", "signature does not match");
    if (head == "param2/1/system.oauth2/refreshToken") return RefreshToken(app_key, params);
    if (head == "param2/1/system/currentTime") {
        json_object* records = json_object_new_array();
        json_object_array_add(records,
                              json_object_new_string(PlatformTime(QDateTime::currentDateTime()).c_str()));
        return JsonAnswer(ListResult(records, 1));
    }
    const std::string prefix = "param2/1/cn.alibaba.open/";
    // rfind at position 0 is a starts-with test. The rest of the head, such as
    // trade.order.orderList.get, names the API.
    if (head.rfind(prefix, 0) != 0) return Error(404, "gw.APIUnsupported", "unknown api");
    return Api(head.substr(prefix.size()), app_key, params);
}

Answer SimState::Api(const std::string& api, const std::string& app_key, const httplib::Params& params) {
    // Every API needs a live access token for this app, and the seller's memberId limits what the
    // call can see.
    json_object* seller = SellerOfToken(Param(params, "access_token"), app_key);
    if (!seller) return Error(401, "401", "Request need user authorized");
    const std::string member_id = Str(seller, "memberId");

    if (api == "trade.order.orderList.get") {
        if (Param(params, "sellerMemberId") != member_id)
            return Error(400, "400", "sellerMemberId does not match the token");
        const std::string status = Param(params, "orderStatus");
        const std::string since = Digits(Param(params, "payStartTime"));
        IndexOrders();
        // Matches are rebuilt only when the query or the orders change: a different member, status
        // or start time, newly indexed orders, or a shipment that changed a status. Paging through
        // one query reuses them. Only membership is cached; the matches point at live seed orders,
        // so edits such as memos appear without a rebuild.
        if (!last_list_ || last_list_->member != member_id || last_list_->status != status ||
            last_list_->since != since || last_list_->orders != indexed_orders_ ||
            last_list_->status_changes != status_changes_) {
            last_list_ = ListMatches{member_id, status, since, indexed_orders_, status_changes_, {}};
            for (const PaidOrder& paid : orders_by_payment_) {
                json_object* order = paid.order;
                // Orders paid before payStartTime are skipped. Unpaid ones are skipped too,
                // because their empty paid text sorts before any start time.
                if (!since.empty() && paid.paid < since) continue;
                // An order without sellerMemberId falls back to the asking member, so it matches
                // any seller.
                if (Str(order, "sellerMemberId", member_id) != member_id) continue;
                if (!status.empty() && Str(order, "status") != status) continue;
                last_list_->matches.push_back(order);
            }
        }
        const std::vector<json_object*>& matches = last_list_->matches;
        json_object* records = json_object_new_array();
        // The page is cut from the full match list, while total counts all matches.
        const auto [first, end] = PageBounds(params, "pageNO", matches.size());
        for (size_t i = first; i < end; ++i) {
            json_object* record = Copy(matches[i]);
            // The list does not carry what the detail call is for.
            for (const char* hidden :
                 {"buyerFeedback", "buyerMobile", "buyerPhone", "remarks", "refundStatus", "status"})
                json_object_object_del(record, hidden);
            json_object_array_add(records, record);
        }
        return JsonAnswer(ListResult(records, static_cast<int64_t>(matches.size())));
    }
    if (api == "trade.order.orderDetail.get") {
        // The detail answer carries the whole order, including the fields the list hides.
        json_object* order = Order(Param(params, "orderId"));
        if (!order || Str(order, "sellerMemberId", member_id) != member_id)
            return Error(400, "400", "order not found");
        json_object* records = json_object_new_array();
        json_object_array_add(records, Copy(order));
        return JsonAnswer(ListResult(records, 1));
    }
    if (api == "trade.logisticsCompany.logisticsCompanyList.get") {
        json_object* carriers = Member(seed_.get(), "carriers");
        // Returns the whole carrier list, unpaged.
        json_object* records = carriers ? Copy(carriers) : json_object_new_array();
        return JsonAnswer(ListResult(records, static_cast<int64_t>(json_object_array_length(records))));
    }
    if (api == "offer.getPublishOfferList") {
        json_object* products = Member(seed_.get(), "products");
        const size_t count = products ? json_object_array_length(products) : 0;
        json_object* records = json_object_new_array();
        // Offers are paged by the page parameter, while orders use pageNO.
        const auto [first, end] = PageBounds(params, "page", count);
        for (size_t i = first; i < end; ++i)
            json_object_array_add(records, Copy(json_object_array_get_idx(products, i)));
        // A seed may make the answer claim another total, as a faulty or hostile gateway could.
        json_object* claimed = Member(seed_.get(), "products_total");
        return JsonAnswer(
            ListResult(records, claimed ? json_object_get_int64(claimed) : static_cast<int64_t>(count)));
    }
    // Ships only the caller's own order, only while it awaits shipment and only when a bill number
    // is given. The answer is HTTP 200 either way, with success reported in the body.
    if (api == "trade.logisticsOrder.sendGoodsNoOnline") {
        json_object* order = Order(Param(params, "orderId"));
        json_object* result = json_object_new_object();
        const bool ok = order && Str(order, "sellerMemberId", member_id) == member_id &&
                        Str(order, "status") == "waitsellersend" && !Param(params, "logisticsBillNo").empty();
        json_object_object_add(result, "success", json_object_new_boolean(ok));
        if (ok) {
            // The order and each of its entries move to waitbuyerreceive. status_changes_ is
            // bumped so that a cached list filtered by status gets rebuilt.
            Set(order, "status", "waitbuyerreceive");
            ++status_changes_;
            Set(order, "logisticsBillNo", Param(params, "logisticsBillNo"));
            Set(order, "logisticsCompanyId", Param(params, "logisticsCompanyId"));
            json_object* entries = Member(order, "orderEntries");
            for (size_t i = 0; entries && i < json_object_array_length(entries); ++i)
                Set(json_object_array_get_idx(entries, i), "entryStatus", "waitbuyerreceive");
        } else {
            // An existing order that belongs to another seller also gets the status message.
            Set(result, "message", order ? "订单状态不允许发货" : "订单不存在");
        }
        json_object* root = json_object_new_object();
        json_object_object_add(root, "result", result);
        return JsonAnswer(root);
    }
    return Error(404, "gw.APIUnsupported", "unknown api " + api);
}

// client_id must equal the app key in the path, and client_secret must equal the app's secret.
Answer SimState::GetToken(const std::string& app_key, const httplib::Params& params) {
    json_object* app = App(app_key);
    if (!app || Param(params, "client_id") != app_key ||
        Param(params, "client_secret") != Str(app, "appSecret"))
        return Error(401, "invalid_client", "client authentication failed");
    // The code must have been granted to this same app with exactly the same redirect_uri.
    const auto it = codes_.find(Param(params, "code"));
    if (it == codes_.end() || it->second.app_key != app_key ||
        it->second.redirect_uri != Param(params, "redirect_uri"))
        return Error(400, "invalid_grant", "authorization code is invalid");
    const GrantRecord grant = it->second;
    codes_.erase(it);  // a code is good for one exchange
    json_object* seller = SellerByLogin(grant.login_id);
    // The refresh token keeps the whole grant record. Refresh tokens here never expire, although
    // the answer reports a timeout 180 days ahead.
    const std::string refresh = NewToken("rt");
    refresh_tokens_[refresh] = grant;
    json_object* answer = TokenAnswer(seller, IssueAccessToken(app_key, grant.login_id));
    Set(answer, "refresh_token", refresh);
    Set(answer, "refresh_token_timeout", PlatformTime(QDateTime::currentDateTime().addDays(180)));
    return JsonAnswer(answer);
}

// Gateway has already checked the app and the signature, so only the secret is compared here. The
// refresh token stays usable, and each call issues one more access token.
Answer SimState::RefreshToken(const std::string& app_key, const httplib::Params& params) {
    json_object* app = App(app_key);
    if (Param(params, "client_secret") != Str(app, "appSecret"))
        return Error(401, "invalid_client", "client authentication failed");
    const auto it = refresh_tokens_.find(Param(params, "refresh_token"));
    if (it == refresh_tokens_.end() || it->second.app_key != app_key)
        return Error(400, "invalid_grant", "refresh token is invalid or revoked");
    json_object* seller = SellerByLogin(it->second.login_id);
    return JsonAnswer(TokenAnswer(seller, IssueAccessToken(app_key, it->second.login_id)));
}

// Checks the signature of the query with an empty path. On failure it returns an HTML page with
// status 400. On success it returns a login form that posts loginId, password and the escaped
// client_id and redirect_uri to /auth/grant.
Answer SimState::Authorize(const httplib::Params& params) {
    std::lock_guard lock(mutex_);
    json_object* app = App(Param(params, "client_id"));
    if (!app || Param(params, "_aop_signature") != Signature("", Str(app, "appSecret"), params)) {
        Answer answer{400, kHtml, Html("授权失败", "<p id=\"error\">签名错误或应用不存在</p>"), {}, false};
        return answer;
    }
    const std::string form =
        "<h1>授权登录</h1><form method=\"post\" action=\"/auth/grant\">"
        "<p>会员名：<input id=\"loginId\" name=\"loginId\"></p>"
        "<p>密码：<input id=\"password\" name=\"password\" type=\"password\"></p>"
        "<input type=\"hidden\" name=\"client_id\" value=\"" +
        Escape(Param(params, "client_id")) +
        "\">"
        "<input type=\"hidden\" name=\"redirect_uri\" value=\"" +
        Escape(Param(params, "redirect_uri")) +
        "\">"
        "<button id=\"grant\" type=\"submit\">授权并登录</button></form>";
    return {200, kHtml, Html("授权登录", form), {}, false};
}

// Bad credentials or an unknown app get status 200 and an error page, not a redirect.
Answer SimState::Grant(const httplib::Params& form) {
    std::lock_guard lock(mutex_);
    json_object* seller = SellerByLogin(Param(form, "loginId"));
    if (!App(Param(form, "client_id")) || !seller || Str(seller, "password") != Param(form, "password"))
        return {200, kHtml, Html("授权失败", "<p id=\"error\">会员名或密码错误</p>"), {}, false};
    const std::string code = NewToken("code");
    codes_[code] = {Param(form, "client_id"), Str(seller, "loginId"), Param(form, "redirect_uri")};
    Answer answer{302, kHtml, std::string(), {}, false};
    // Success redirects to redirect_uri followed by /?code=. With the seed's redirectUri this
    // lands on /oauth/?code=code-N-..., and GetToken later needs the same redirect_uri with that
    // code.
    answer.headers.emplace_back("Location", Param(form, "redirect_uri") + "/?code=" + code);
    return answer;
}

// Finds sim_session= anywhere in the Cookie header and reads up to the next semicolon. Example:
// "a=1; sim_session=s-4-x; b=2" gives s-4-x, which must be a known session, or the result is
// empty.
std::string SimState::SessionLogin(const std::string& cookie_header) {
    const std::string name = "sim_session=";
    const size_t at = cookie_header.find(name);
    if (at == std::string::npos) return {};
    const size_t end = cookie_header.find(';', at);
    const std::string value = cookie_header.substr(
        at + name.size(), end == std::string::npos ? std::string::npos : end - at - name.size());
    const auto it = sessions_.find(value);
    return it == sessions_.end() ? std::string() : it->second;
}

// A known session gets the logged-in workbench; anything else gets the login form, which posts to
// /login.
Answer SimState::WorkBench(const std::string& cookie_header) {
    std::lock_guard lock(mutex_);
    const std::string login = SessionLogin(cookie_header);
    if (!login.empty())
        return {200,
                kHtml,
                Html("工作台", "<h1>卖家工作台</h1><p id=\"status\">已登录：" + Escape(login) + "</p>"),
                {},
                false};
    const std::string form =
        "<h1>卖家登录</h1><form method=\"post\" action=\"/login\">"
        "<p>会员名：<input id=\"loginId\" name=\"loginId\"></p>"
        "<p>密码：<input id=\"password\" name=\"password\" type=\"password\"></p>"
        "<button id=\"login\" type=\"submit\">登录</button></form>";
    return {200, kHtml, Html("卖家登录", form), {}, false};
}

// Each successful login adds a session that is never removed, sets it as an HttpOnly cookie for
// the whole site and redirects to /.
Answer SimState::Login(const httplib::Params& form) {
    std::lock_guard lock(mutex_);
    json_object* seller = SellerByLogin(Param(form, "loginId"));
    if (!seller || Str(seller, "password") != Param(form, "password"))
        return {200, kHtml, Html("卖家登录", "<p id=\"error\">会员名或密码错误</p>"), {}, false};
    const std::string session = NewToken("s");
    sessions_[session] = Str(seller, "loginId");
    Answer answer{302, kHtml, std::string(), {}, false};
    answer.headers.emplace_back("Set-Cookie", "sim_session=" + session + "; Path=/; HttpOnly");
    answer.headers.emplace_back("Location", "/");
    return answer;
}

// Needs a session seller who owns the order; orders without sellerMemberId count as owned.
Answer SimState::Memo(const std::string& cookie_header, const httplib::Params& form) {
    std::lock_guard lock(mutex_);
    const std::string login = SessionLogin(cookie_header);
    json_object* seller = SellerByLogin(login);
    json_object* order = Order(Param(form, "tradeId"));
    const bool ok =
        seller && order && Str(order, "sellerMemberId", Str(seller, "memberId")) == Str(seller, "memberId");
    if (ok) {
        // The seller's entry in the remark list takes the new memo.
        json_object* remarks = Member(order, "remarks");
        if (!remarks) {
            remarks = json_object_new_array();
            json_object_object_add(order, "remarks", remarks);
        }
        // The loop runs to the end, so when the seller has several remarks the last one is
        // updated.
        json_object* own = nullptr;
        for (size_t i = 0; i < json_object_array_length(remarks); ++i) {
            json_object* remark = json_object_array_get_idx(remarks, i);
            if (Str(remark, "memberId") == Str(seller, "memberId")) own = remark;
        }
        if (!own) {
            own = json_object_new_object();
            json_object_array_add(remarks, own);
        }
        Set(own, "remark", Param(form, "remark"));
        Set(own, "remarkIcon", Param(form, "remarkIcon"));
        Set(own, "memberId", Str(seller, "memberId"));
    }
    // The status is always HTTP 200; success is reported in the body.
    return {200, "text/plain;charset=UTF-8", ok ? "{\"success\":true}" : "{\"success\":false}", {}, false};
}

// Looks the order up by id alone; a missing order gives 404.
Answer SimState::OrderPage(const httplib::Params& params) {
    std::lock_guard lock(mutex_);
    json_object* order = Order(Param(params, "orderId"));
    if (!order) return {404, kHtml, Html("订单详情", "<p>订单不存在</p>"), {}, false};
    return {200,
            kHtml,
            Html("订单详情", "<h1>订单 " + Escape(Str(order, "id")) + "</h1><p>买家：" +
                                 Escape(Str(order, "buyerMemberId")) + "</p><p>状态：" +
                                 Escape(Str(order, "status")) + "</p>"),
            {},
            false};
}

// Ignores its argument and falls back to the same version string that the demo seed sets.
Answer SimState::UpdateVersion(const std::string&) {
    std::lock_guard lock(mutex_);
    return {200, "text/plain;charset=UTF-8", Str(seed_.get(), "updateVersion", "1.00.00(1005)"), {}, false};
}

// Reads only the query, so it takes no lock.
Answer SimState::RedirectLanding(const httplib::Params& params) {
    return {
        200, kHtml, Html("授权完成", "<p id=\"code\">" + Escape(Param(params, "code")) + "</p>"), {}, false};
}

// Merges a url-encoded form body into the query parameters, so posted fields appear under params.
// A name given twice keeps its last value in the JSON object. The raw body, the cookie and the
// user agent are kept as well.
void SimState::Record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    json_object* entry = json_object_new_object();
    Set(entry, "method", request.method);
    Set(entry, "path", request.path);
    json_object* params = json_object_new_object();
    httplib::Params all = request.params;
    if (request.get_header_value("Content-Type").find("application/x-www-form-urlencoded") !=
        std::string::npos)
        httplib::detail::parse_query_text(request.body, all);
    for (const auto& [name, value] : all) Set(params, name.c_str(), value);
    json_object_object_add(entry, "params", params);
    Set(entry, "body", request.body);
    Set(entry, "cookie", request.get_header_value("Cookie"));
    Set(entry, "userAgent", request.get_header_value("User-Agent"));
    json_object_array_add(requests_.get(), entry);
}

std::string SimState::Requests() {
    std::lock_guard lock(mutex_);
    return Text(requests_.get());
}

// Returns the live seed orders as JSON text, or [] when the seed has none.
std::string SimState::Orders() {
    std::lock_guard lock(mutex_);
    json_object* orders = Member(seed_.get(), "orders");
    return orders ? Text(orders) : "[]";
}

// Appends count copies of a model order as newly paid orders and returns how many were added. It
// returns 0 when no model exists, and fewer than count if a copy fails.
int SimState::ArriveOrders(int count) {
    std::lock_guard lock(mutex_);
    json_object* orders = Member(seed_.get(), "orders");
    if (!orders) return 0;
    json_object* model = nullptr;
    // New ids continue from the highest ids over the whole array. With the demo seed that is the
    // factory's 2302000000090, so the first arrival is numbered 2302000000091.
    int64_t top_id = 0;
    int64_t top_line = 0;
    // The orders arrive at the seed's first seller; a second shop's orders stay as seeded.
    json_object* sellers = Member(seed_.get(), "sellers");
    // first_seller is empty when there are no sellers, and then orders of any seller can serve as
    // the model.
    const std::string first_seller = sellers && json_object_array_length(sellers) > 0
                                         ? Str(json_object_array_get_idx(sellers, 0), "memberId")
                                         : std::string();
    // One pass finds the highest order and entry ids and picks the model. The model is the last
    // refund-free waitsellersend order of the first seller; a refunded one is kept only while
    // nothing else has been found. Orders without sellerMemberId qualify through the fallback.
    for (size_t i = 0; i < json_object_array_length(orders); ++i) {
        json_object* order = json_object_array_get_idx(orders, i);
        top_id = std::max(top_id, json_object_get_int64(Member(order, "id")));
        // A new order is paid and waiting, never one with a refund asked: a model without one is preferred.
        if (Str(order, "status") == "waitsellersend" && (!model || !Member(order, "refundStatus")) &&
            (first_seller.empty() || Str(order, "sellerMemberId", first_seller) == first_seller))
            model = order;
        json_object* lines = Member(order, "orderEntries");
        for (size_t l = 0; lines && l < json_object_array_length(lines); ++l)
            top_line =
                std::max(top_line, json_object_get_int64(Member(json_object_array_get_idx(lines, l), "id")));
    }
    if (!model) return 0;
    const std::string now = PlatformTime(QDateTime::currentDateTime());
    for (int n = 0; n < count; ++n) {
        json_object* copy = nullptr;
        if (json_object_deep_copy(model, &copy, nullptr) != 0) return n;
        json_object_object_add(copy, "id", json_object_new_int64(++top_id));
        // refundStatus is removed and both times are set to now. The status and the entry statuses
        // stay as copied from the model.
        json_object_object_del(copy, "refundStatus");
        Set(copy, "gmtPayment", now);
        Set(copy, "gmtCreate", now);
        json_object* lines = Member(copy, "orderEntries");
        for (size_t l = 0; lines && l < json_object_array_length(lines); ++l)
            json_object_object_add(json_object_array_get_idx(lines, l), "id",
                                   json_object_new_int64(++top_line));
        json_object_array_add(orders, copy);
    }
    return count;
}

// reset releases the old log.
void SimState::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.reset(json_object_new_array());
}

// Armed faults are served in the order they were armed, before any random fault.
void SimState::ArmFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(fault);
}

// The values are percentages out of 100, consulted only when no armed fault is queued.
void SimState::SetRandomFaults(int drop_percent, int error_percent, int malformed_percent) {
    std::lock_guard lock(mutex_);
    random_drop_ = drop_percent;
    random_error_ = error_percent;
    random_malformed_ = malformed_percent;
}

std::optional<Fault> SimState::TakeFault() {
    std::lock_guard lock(mutex_);
    if (faults_.empty()) {
        // One roll in [0, 100) is checked against running totals. Example: drop 5, error 10 and
        // malformed 0 give drop for rolls 0-4, error for 5-14 and nothing for the rest. If the
        // percentages add up past 100, the later kinds get whatever is left.
        const int roll = static_cast<int>(QRandomGenerator::global()->bounded(100));
        if (roll < random_drop_) return Fault{"drop", 0, 1};
        if (roll < random_drop_ + random_error_) return Fault{"error", 0, 1};
        if (roll < random_drop_ + random_error_ + random_malformed_) return Fault{"malformed", 0, 1};
        return std::nullopt;
    }
    // The front fault is handed out with its count from before the decrement, and is dropped once
    // the count reaches zero. A fault armed with count 3 is therefore served three times.
    Fault fault = faults_.front();
    if (--faults_.front().count <= 0) faults_.erase(faults_.begin());
    return fault;
}

// Moves access-token expiry one second into the past, for every login or for login_id alone. With
// revoke, the refresh tokens go too, so RefreshToken then answers invalid_grant. Without revoke, a
// refresh still yields a fresh access token.
void SimState::ExpireTokens(bool revoke, const std::string& login_id) {
    std::lock_guard lock(mutex_);
    for (auto& [token, record] : access_tokens_)
        if (login_id.empty() || record.login_id == login_id)
            record.expires = QDateTime::currentDateTime().addSecs(-1);
    if (!revoke) return;
    std::erase_if(refresh_tokens_,
                  [&](const auto& entry) { return login_id.empty() || entry.second.login_id == login_id; });
}

}  // namespace sim
