#include "sync/OrderDetail.h"

#include "common/TextUtil.h"
#include "orders/OrderEdits.h"
#include "orders/OrderStatus.h"
#include "platform/Json.h"
#include "platform/OpenApi.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

QString OneLine(const QString& text) {
    return ReplaceEach(text,
                       {{QStringLiteral("\r\n"), QStringLiteral(" ")},
                        {QStringLiteral("\\r\\n"), QStringLiteral(" ")},
                        {QStringLiteral("\\n"), QStringLiteral(" ")},
                        {QStringLiteral("\n"), QStringLiteral(" ")}},
                       Qt::CaseInsensitive);
}

// A text member; an absent or null one reads as empty here, since these fields are shown and stored.
QString Field(const JsonNode& object, const char* name) {
    const JsonNode member = object.Member(name);
    return member.IsValid() ? OneLine(member.Text()) : QString();
}

// Looks through the whole answer for objects holding a "remark": the memo is the remark of the last one that
// names the seller's member id, whatever the list holding them is called and wherever it stands.
void CollectSellerRemarks(const JsonNode& node, const QString& seller_member_id, bool* seen, QString* memo) {
    for (qsizetype i = 0; i < node.Size(); ++i)
        CollectSellerRemarks(node.At(i), seller_member_id, seen, memo);
    const QList<QPair<QString, JsonNode>> members = node.Members();
    const JsonNode remark = node.Member("remark");
    if (remark.IsValid() && !remark.IsObject() && !remark.IsArray()) {
        *seen = true;
        for (const auto& [name, value] : members) {
            if (name != QLatin1String("remark") && value.IsValid() && value.Text() == seller_member_id)
                *memo = OneLine(remark.Text());
        }
    }
    for (const auto& member : members) CollectSellerRemarks(member.second, seller_member_id, seen, memo);
}

// Returns whether the answer holds remarks at all, so that an answer without them never blanks a stored memo.
bool FindSellerMemo(const JsonNode& order, const QString& seller_member_id, QString* memo) {
    bool seen = false;
    memo->clear();
    if (!seller_member_id.isEmpty()) CollectSellerRemarks(order, seller_member_id, &seen, memo);
    return seen;
}

// An order with any line still waiting for shipment is waiting, whatever its first line says; otherwise the
// first line's status.
QString EntryStatus(const JsonNode& lines) {
    for (qsizetype i = 0; i < lines.Size(); ++i) {
        if (lines.At(i).Member("entryStatus").Text() == kStatusWaiting) return kStatusWaiting;
    }
    return Field(lines.At(0), "entryStatus");
}

}  // namespace

QString OrderDetail::ToText() const {
    return message + QLatin1Char('|') + memo + QLatin1Char('|') + buyer_mobile + QLatin1Char('|') +
           buyer_phone + QLatin1Char('|') + status + QLatin1Char('|');
}

OrderDetail ParseOrderDetail(const QString& answer, const QString& seller_member_id) {
    OrderDetail detail;
    const JsonNode records = JsonNode::Parse(answer).Member("result").Member("toReturn");
    const JsonNode order = records.IsArray() ? records.At(0) : records;
    if (!order.IsObject()) return detail;
    detail.message = Field(order, "buyerFeedback");
    detail.buyer_mobile = Field(order, "buyerMobile");
    detail.buyer_phone = Field(order, "buyerPhone");
    detail.memo_known = FindSellerMemo(order, seller_member_id, &detail.memo);
    const QString refund = Field(order, "refundStatus");
    if (refund == kStatusRefunding || refund == kStatusRefunded) {
        detail.status = refund;
    } else {
        detail.status = EntryStatus(order.Member("orderEntries"));
    }
    return detail;
}

OrderDetail FetchOrderDetail(OpenApiClient& api, TokenService& tokens, UserContext& user,
                             const QString& order_id) {
    const QString token = tokens.EnsureFreshToken(user, 10);
    const QString answer =
        api.CallOpenApi(QStringLiteral("trade.order.orderDetail.get"), user.app_key, user.app_secret,
                        {{QStringLiteral("access_token"), token}, {QStringLiteral("orderId"), order_id}});
    return ParseOrderDetail(answer, user.member_id);
}

QList<OrderDetail> FetchOrderDetails(OpenApiClient& api, TokenService& tokens, UserContext& user,
                                     const QStringList& order_ids, int parallelism) {
    const QString token = tokens.EnsureFreshToken(user, 10);
    QList<ParamList> params;
    for (const QString& id : order_ids)
        params.append({{QStringLiteral("access_token"), token}, {QStringLiteral("orderId"), id}});
    QList<OrderDetail> details;
    for (const QString& answer : api.CallOpenApiAll(QStringLiteral("trade.order.orderDetail.get"),
                                                    user.app_key, user.app_secret, params, parallelism))
        details.append(ParseOrderDetail(answer, user.member_id));
    return details;
}

ReloadOutcome ApplyReloadedRemarks(OrderStore& store, qint64 row_id, const OrderDetail& detail) {
    if (!detail.Fetched()) return ReloadOutcome::kNotFetched;
    const bool finished = detail.status == kStatusRefunded ||
                          detail.status == QLatin1String("success") ||
                          detail.status == QLatin1String("cancel");
    if (finished) {
        return DeleteOrderRow(store, row_id) ? ReloadOutcome::kDeleted : ReloadOutcome::kDeleteFailed;
    }
    const bool saved = SaveRefreshedOrder(store, row_id, detail.status, detail.message, detail.MemoValue());
    return saved ? ReloadOutcome::kUpdated : ReloadOutcome::kSaveFailed;
}

QString ReloadOutcomeMessage(ReloadOutcome outcome, QString* title) {
    *title = QStringLiteral("提示");
    switch (outcome) {
        case ReloadOutcome::kUpdated:
            *title = QStringLiteral("成功");
            return QStringLiteral("重新下载订单备注--成功");
        case ReloadOutcome::kDeleted:
            return {};
        case ReloadOutcome::kDeleteFailed:
            return QStringLiteral("此订单已经退款成功，数据删除失败，请手工删除");
        case ReloadOutcome::kSaveFailed:
            return QStringLiteral("保存失败");
        case ReloadOutcome::kNotFetched:
            return QStringLiteral("订单详情下载失败，请检查网络后重试。");
    }
    return {};
}

}  // namespace oa
