#include "market/alibaba/AlibabaMarketplace.h"

#include <algorithm>

#include "common/DateTimeText.h"
#include "common/TextUtil.h"
#include "config/CarrierFile.h"
#include "config/Endpoints.h"
#include "market/alibaba/AlibabaOrders.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"

namespace oa {
namespace {

const QString kOrderList = QStringLiteral("trade.order.orderList.get");
const QString kOrderDetail = QStringLiteral("trade.order.orderDetail.get");
const QString kSendGoods = QStringLiteral("trade.logisticsOrder.sendGoodsNoOnline");
const QString kCarrierList = QStringLiteral("trade.logisticsCompany.logisticsCompanyList.get");
const QString kOfferList = QStringLiteral("offer.getPublishOfferList");
// A token this many hours old is renewed before a call.
constexpr double kTokenLimitHours = 10;

OpenApiClient::Call DetailCall(const QString& token, const QString& order_number) {
    return {kOrderDetail,
            {{QStringLiteral("access_token"), token}, {QStringLiteral("orderId"), order_number}}};
}

// The style number among a product's features (feature 1398, 货号).
QString StyleNumberOf(const JsonNode& product) {
    QString style;
    const JsonNode features = product.Member("productFeatureList");
    for (qsizetype i = 0; i < features.Size(); ++i) {
        const JsonNode feature = features.At(i);
        if (feature.Member("fid").Text() == QLatin1String("1398")) style = feature.Member("value").Text();
    }
    return style;
}

}  // namespace

AlibabaMarketplace::AlibabaMarketplace(HttpClient& http, const Endpoints& endpoints, TokenService& tokens,
                                       UserContext& user, const RunDirectory& run_dir)
    : AlibabaMarketplace(http, http, QString(), endpoints, tokens, user, run_dir) {}

AlibabaMarketplace::AlibabaMarketplace(HttpClient& http, HttpClient& web_pages, const QString& shop,
                                       const Endpoints& endpoints, TokenService& tokens, UserContext& user,
                                       const RunDirectory& run_dir)
    : http_(http),
      web_pages_(web_pages),
      shop_(shop),
      endpoints_(endpoints),
      tokens_(tokens),
      user_(user),
      run_dir_(run_dir),
      api_(http, endpoints) {}

const MarketplaceTraits& AlibabaMarketplace::Traits() const {
    static const MarketplaceTraits traits{kAlibabaMarketplaceId, QStringLiteral("1688"), true, true, false};
    return traits;
}

bool AlibabaMarketplace::RenewAuthorisation() {
    return tokens_.RefreshAccessToken(user_);
}

QString AlibabaMarketplace::FreshToken() {
    return tokens_.EnsureFreshToken(user_, kTokenLimitHours);
}

OpenApiClient::Call AlibabaMarketplace::ListPageCall(const QString& token, const QString& status, int page,
                                                     const QString& since) const {
    return {kOrderList,
            {{QStringLiteral("sellerMemberId"), user_.member_id},
             {QStringLiteral("orderStatus"), AlibabaStatusCode(status)},
             {QStringLiteral("access_token"), token},
             {QStringLiteral("pageSize"), QString::number(kOrderPageSize)},
             {QStringLiteral("pageNO"), QString::number(page)},
             {QStringLiteral("payStartTime"), since}}};
}

PagesEnd AlibabaMarketplace::Orders(const OrderQuery& query, int parallelism, const PageSink& sink) {
    const OpenApiClient::Call first_call = ListPageCall(FreshToken(), query.status, 1, query.since);
    const QString first =
        api_.CallOpenApi(first_call.api_name, user_.app_key, user_.app_secret, first_call.params);
    if (!AnswerSucceeded(first)) return PagesEnd::kFirstPageFailed;
    const ListPage page_one = ReadListPage(first);
    if (page_one.parsed && page_one.total == 0) return PagesEnd::kNone;
    // The pages the first one promises, but no further than the first empty one. Page 1 is asked again, as
    // the download always has. The calls run as one pool kept `parallelism` deep: a list page's answer brings
    // the next list page (first, so list calls hide behind details) and its own details; pages are handed on
    // in order as soon as their details are in.
    const int pages = OrderPageCount(page_one.total);
    const QString token = FreshToken();
    struct Call {
        int page;
        qsizetype detail;  // -1 for the list page itself
    };
    struct Page {
        QList<JsonNode> records;
        QStringList details;
        qsizetype arrived = 0;
        bool listed = false;
        int refused = 0;
    };
    QList<Call> calls = {{1, -1}};
    QList<Page> book(pages + 1);
    int last_page = pages;  // no page past this one is handed on
    int next_to_hand = 1;
    PagesEnd ending = PagesEnd::kDone;
    const auto hand_ready = [&] {
        while (next_to_hand <= last_page && book[next_to_hand].listed &&
               book[next_to_hand].arrived == book[next_to_hand].records.size()) {
            Page& ready = book[next_to_hand];
            OrderPage page{next_to_hand,
                           page_one.total,
                           {},
                           ready.refused,
                           static_cast<qint64>(next_to_hand - 1) * kOrderPageSize};
            for (qsizetype i = 0; i < ready.records.size(); ++i)
                page.orders.append(FoldOrder(
                    ready.records[i], ParseOrderDetail(ready.details.value(i), user_.member_id), query.mode));
            ready = Page{};  // the answers are no longer needed
            ready.listed = true;
            if (!sink(page)) {
                ending = PagesEnd::kStopped;
                last_page = next_to_hand - 1;
                return;
            }
            ++next_to_hand;
        }
    };
    api_.CallOpenApiPool(user_.app_key, user_.app_secret, {ListPageCall(token, query.status, 1, query.since)},
                         parallelism, [&](qsizetype index, const QString& answer) {
                             QList<OpenApiClient::Call> more;
                             const Call call = calls[index];
                             // After a stop, calls still out are let finish and set aside.
                             if (call.page > last_page) return more;
                             Page& page = book[call.page];
                             if (call.detail >= 0) {
                                 page.details[call.detail] = answer;
                                 ++page.arrived;
                                 hand_ready();
                                 return more;
                             }
                             const ListPage list = ReadListPage(answer);
                             const bool failed = !AnswerSucceeded(answer) || !list.parsed;
                             if (failed || list.total == 0 || list.records.Size() == 0) {
                                 if (failed)
                                     ending = PagesEnd::kCallFailed;
                                 else if (list.total == 0)
                                     ending = PagesEnd::kNone;
                                 last_page = call.page - 1;
                                 hand_ready();
                                 return more;
                             }
                             page.records = UsableRecords(list.records, &page.refused);
                             page.details = QStringList(page.records.size());
                             page.listed = true;
                             if (call.page < pages) {
                                 more.append(ListPageCall(token, query.status, call.page + 1, query.since));
                                 calls.append({call.page + 1, -1});
                             }
                             const QStringList numbers = OrderNumbers(page.records);
                             for (qsizetype i = 0; i < numbers.size(); ++i) {
                                 more.append(DetailCall(token, numbers[i]));
                                 calls.append({call.page, i});
                             }
                             hand_ready();  // a page without usable records is complete at once
                             return more;
                         });
    return ending;
}

QList<OrderDetail> AlibabaMarketplace::Details(const QStringList& order_numbers, int parallelism) {
    const QString token = FreshToken();
    QList<ParamList> params;
    for (const QString& number : order_numbers) params.append(DetailCall(token, number).params);
    QList<OrderDetail> details;
    for (const QString& answer :
         api_.CallOpenApiAll(kOrderDetail, user_.app_key, user_.app_secret, params, std::max(1, parallelism)))
        details.append(ParseOrderDetail(answer, user_.member_id));
    return details;
}

void AlibabaMarketplace::Ship(int parallelism, const NextShipment& next, const ShipmentAnswered& answered) {
    FreshToken();
    const CarrierFile carriers = CarrierFile::Load(run_dir_);
    const auto calls = [&](qsizetype count) {
        QList<OpenApiClient::Call> out;
        for (; count > 0; --count) {
            const std::optional<ShipmentOrder> order = next();
            if (!order) break;
            out.append({kSendGoods,
                        ShipmentParams(*order, carriers.MarketplaceId(order->carrier), user_, order->sent)});
        }
        return out;
    };
    const int width = std::max(1, parallelism);
    api_.CallOpenApiPool(user_.app_key, user_.app_secret, calls(width), width,
                         [&](qsizetype call, const QString& text) {
                             answered(call, ReadShipmentAnswer(text));
                             return calls(1);
                         });
}

CarrierList AlibabaMarketplace::Carriers() {
    return ReadCarrierList(api_.CallOpenApi(kCarrierList, user_.app_key, user_.app_secret,
                                            {{QStringLiteral("memberId"), user_.user_name},
                                             {QStringLiteral("access_token"), user_.access_token}}));
}

ProductPage AlibabaMarketplace::Products(int page) {
    const JsonNode answer = JsonNode::Parse(api_.CallOpenApi(
        kOfferList, user_.app_key, user_.app_secret,
        {{QStringLiteral("type"), QStringLiteral("SALE")},
         {QStringLiteral("returnFields"), QStringLiteral("subject,productFeatureList,imageList")},
         {QStringLiteral("pageSize"), QString::number(kProductPageSize)},
         {QStringLiteral("page"), page > 0 ? QString::number(page) : QString()},
         {QStringLiteral("access_token"), FreshToken()}}));
    ProductPage read;
    const JsonNode result = answer.Member("result");
    if (page == 0) {
        const JsonNode count = result.Member("total");
        read.read = count.IsValid();
        read.total = count.Int64();
        return read;
    }
    const JsonNode products = result.Member("toReturn");
    if (!products.IsArray()) return read;
    read.read = true;
    read.total = result.Member("total").Int64();
    for (qsizetype i = 0; i < products.Size(); ++i) {
        const JsonNode product = products.At(i);
        read.products.append({product.Member("subject").Text(), StyleNumberOf(product)});
    }
    return read;
}

QString AlibabaMarketplace::MemoAddress() const {
    return endpoints_.trade_web + QStringLiteral("/order/ajax_order_memo.do?_input_charset=UTF-8");
}

MemoAnswer AlibabaMarketplace::SetSellerMemo(const QString& order_number, const QString& flag,
                                             const QString& memo) {
    return ClassifyMemoAnswer(web_pages_
                                  .WebPageAccess(MemoAddress(), 1, QString(),
                                                 MemoRequestBody(order_number, flag, memo), QString(), 1)
                                  .text);
}

QString AlibabaMarketplace::MemoLoginText() const {
    // An added shop's pages want that shop's own login, which the seller must be told by name.
    if (shop_.isEmpty()) return kMemoLoginNeededText;
    return QStringLiteral(
               "修改卖家备注失败！请在弹出的网页框中登陆店铺的阿里账户 %1，\r\n"
               "登陆成功后，关闭网页框并重新上传。")
        .arg(shop_);
}

ShipmentAnswer ReadShipmentAnswer(const QString& answer) {
    if (answer.isEmpty()) return {false, QStringLiteral("网络不通，平台没有回答"), false};
    const JsonNode root = JsonNode::Parse(answer);
    // Not the platform's own answer (a proxy's error page): it may have taken the call all the same.
    if (!root.IsObject()) return {false, QStringLiteral("平台的回答无法读取"), false};
    if (AnswerSucceeded(answer)) return {true, {}, true};
    const JsonNode result = root.Member("result");
    for (const JsonNode& node : {result.Member("message"), result.Member("errorMessage"),
                                 root.Member("error_message"), root.Member("message")}) {
        if (node.IsValid() && !node.Text().isEmpty() && node.Text() != QLatin1String("0"))
            return {false, node.Text(), true};
    }
    return {false, QStringLiteral("平台拒绝发货"), true};
}

ParamList ShipmentParams(const ShipmentOrder& order, const QString& carrier_id, const UserContext& user,
                         const QDateTime& now) {
    QString line_ids = order.line_ids;
    const QString sent = DateTimeText(now);
    return {{QStringLiteral("orderId"), order.order_number},
            {QStringLiteral("memberId"), user.member_id},
            {QStringLiteral("fromMemberId"), user.member_id},
            {QStringLiteral("toMemberId"), order.buyer},
            {QStringLiteral("operatorIp"), user.public_ip},
            {QStringLiteral("Remarks"), QString()},
            {QStringLiteral("sendGoodsType"),
             carrier_id == QLatin1String("8") ? QStringLiteral("2") : QStringLiteral("0")},
            {QStringLiteral("logisticsCompanyId"), carrier_id},
            {QStringLiteral("orderEntryIds"), line_ids.replace(QLatin1Char(';'), QLatin1Char(','))},
            {QStringLiteral("logisticsBillNo"), order.waybill_number},
            {QStringLiteral("gmtSystemSend"), sent},
            {QStringLiteral("gmtLogisticsCompanySend"), sent},
            {QStringLiteral("access_token"), user.access_token}};
}

CarrierList ReadCarrierList(const QString& answer) {
    if (answer.isEmpty()) return {false, QStringLiteral("网络不通，平台没有回答"), {}};
    const JsonNode result = JsonNode::Parse(answer).Member("result");
    const JsonNode list = result.Member("toReturn");
    if (!result.IsObject() || !list.IsArray())
        return {false, QStringLiteral("平台的回答里没有快递公司列表"), {}};
    CarrierList carriers{true, {}, {}};
    const qsizetype count = std::min<qsizetype>(result.Member("total").Int64(), list.Size());
    for (qsizetype i = 0; i < count; ++i) {
        const JsonNode carrier = list.At(i);
        carriers.carriers.append({carrier.Member("companyName").Text(), carrier.Member("companyPhone").Text(),
                                  carrier.Member("id").Text(), carrier.Member("companyNo").Text()});
    }
    return carriers;
}

QString MemoRequestBody(const QString& order_number, const QString& flag, const QString& memo) {
    return QStringLiteral("tradeId=") + order_number + QStringLiteral("&remarkIcon=") + flag +
           QStringLiteral("&remark=") + PercentEncode(memo);
}

MemoAnswer ClassifyMemoAnswer(const QString& answer) {
    if (answer.contains(QLatin1String("true"))) return MemoAnswer::kDone;
    if (answer.contains(QLatin1String("false"))) return MemoAnswer::kNotLoggedIn;
    return MemoAnswer::kNoAnswer;
}

}  // namespace oa
