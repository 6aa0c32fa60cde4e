#include "market/alibaba/AlibabaOrders.h"

#include "common/NumberText.h"
#include "common/TextUtil.h"
#include "orders/OrderLineText.h"
#include "orders/OrderStatus.h"

namespace oa {
namespace {

constexpr int kPageSize = kOrderPageSize;

// 1688's codes for an order's (and a line's) state, and the program's status for each it knows. A code the
// program does not know stays as it came, and lists as closed.
const QString kLineWaiting = QStringLiteral("waitsellersend");
const QString kRefundWaiting = QStringLiteral("waitselleragree");
const QString kRefundDone = QStringLiteral("refundsuccess");

const QList<QPair<QString, QString>>& StatusTable() {
    static const QList<QPair<QString, QString>> table = {
        {kLineWaiting, kStatusWaiting},
        {kRefundWaiting, kStatusRefunding},
        {QStringLiteral("waitbuyerreceive"), kStatusShipped},
        {QStringLiteral("alreadysend"), kStatusShippedOffline},
        {kRefundDone, kStatusRefunded},
        {QStringLiteral("success"), kStatusSucceeded},
        {QStringLiteral("cancel"), kStatusCancelled}};
    return table;
}

// Each line's value goes in front of what was collected, so the texts list the lines from last to first;
// the cut at the last separator then drops the trailing one.
void Prepend(QString* joined, const QString& value, const QString& separator) {
    *joined = QString(value + separator + *joined).trimmed();
}

QString CutAtLast(const QString& joined, const QString& separator) {
    const qsizetype at = joined.lastIndexOf(separator);
    return at < 0 ? joined : joined.left(at);
}

QString FirstPicture(const JsonNode& pictures) {
    QString text = pictures.JsonText();
    for (const QString& drop :
         {QStringLiteral("\""), QStringLiteral("["), QStringLiteral("]"), QStringLiteral("\\")})
        text.remove(drop);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? text : text.left(comma);
}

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
        if (lines.At(i).Member("entryStatus").Text() == kLineWaiting) return kStatusWaiting;
    }
    return ProgramStatus(Field(lines.At(0), "entryStatus"));
}

}  // namespace

int OrderPageCount(qint64 total) {
    if (total <= 0) return 0;
    return static_cast<int>(
        std::min<qint64>(total / kPageSize + (total % kPageSize ? 1 : 0), kMaxOrderPages));
}

QList<JsonNode> UsableRecords(const JsonNode& records, int* refused) {
    QList<JsonNode> usable;
    for (qsizetype i = 0; i < records.Size(); ++i) {
        const JsonNode record = records.At(i);
        if (record.Member("id").IdText().isEmpty()) {
            if (refused) ++*refused;
            continue;
        }
        usable.append(record);
    }
    return usable;
}

QStringList OrderNumbers(const QList<JsonNode>& records) {
    QStringList numbers;
    for (const JsonNode& record : records) numbers.append(record.Member("id").IdText());
    return numbers;
}

QString ProgramStatus(const QString& code) {
    for (const auto& [alibaba, program] : StatusTable()) {
        if (alibaba == code) return program;
    }
    return code;
}

QString AlibabaStatusCode(const QString& status) {
    for (const auto& [alibaba, program] : StatusTable()) {
        if (program == status) return alibaba;
    }
    return status;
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
    if (refund == kRefundWaiting || refund == kRefundDone) {
        detail.status = ProgramStatus(refund);
    } else {
        detail.status = EntryStatus(order.Member("orderEntries"));
    }
    return detail;
}

FoldedOrder FoldOrder(const JsonNode& order, const OrderDetail& detail, FoldMode mode) {
    FoldedOrder folded;
    folded.detail = detail;
    folded.order_number = order.Member("id").IdText();
    folded.buyer = order.Member("buyerMemberId").Text();
    folded.receiver_name = order.Member("toFullName").Text();
    folded.receiver_mobile = order.Member("toMobile").Text();
    folded.receiver_phone = order.Member("toPhone").Text();
    folded.receiver_area = order.Member("toArea").Text();
    folded.receiver_post = order.Member("toPost").Text();
    const JsonNode payment = order.Member("gmtPayment");
    folded.paid = payment.IsValid() && !payment.Text().isEmpty() && payment.Text() != QLatin1String("0")
                      ? payment.Time()
                      : order.Member("gmtCreate").Time();
    folded.total = order.Member("sumPayment").YuanText().toDouble();
    folded.freight = order.Member("carriage").YuanText().toDouble();

    const JsonNode lines = order.Member("orderEntries");
    folded.line_count = lines.Size();
    const QString joint = QStringLiteral(" + ");
    for (qsizetype i = 0; i < lines.Size(); ++i) {
        const JsonNode line = lines.At(i);
        if (mode == FoldMode::kWaiting && line.Member("entryStatus").Text() != kLineWaiting) continue;
        Prepend(&folded.line_ids, line.Member("id").IdText(), QStringLiteral(";"));
        Prepend(&folded.prices, line.Member("price").YuanText(), joint);
        Prepend(&folded.quantities, line.Member("quantity").Text(), joint);
        if (mode == FoldMode::kWaiting)
            Prepend(&folded.discounts, line.Member("entryDiscount").YuanText(), joint);
        Prepend(&folded.pictures, FirstPicture(line.Member("productPic")), joint);
        folded.quantity = SaturatingAdd(folded.quantity, line.Member("quantity").Int64());
        QString spec;
        const JsonNode specs = line.Member("specInfo");
        for (qsizetype s = 0; s < specs.Size(); ++s)
            spec = QString(spec + QLatin1Char(' ') + specs.At(s).Member("specValue").Text()).trimmed();
        folded.attributes = EscapeLine(spec) + QStringLiteral("| + ") + folded.attributes;
        const QString title = line.Member("productName").Text();
        Prepend(&folded.titles, EscapeLine(title), joint);
        folded.product_names.append(title);
    }
    const QString plus = QStringLiteral(" +");
    folded.titles = CutAtLast(folded.titles, plus);
    folded.prices = CutAtLast(folded.prices, plus);
    folded.quantities = CutAtLast(folded.quantities, plus);
    folded.attributes = CutAtLast(folded.attributes, plus);
    folded.pictures = CutAtLast(folded.pictures, plus);
    folded.discounts =
        mode == FoldMode::kWaiting ? CutAtLast(folded.discounts, plus) : order.Member("discount").YuanText();
    folded.line_ids = CutAtLast(folded.line_ids, QStringLiteral(";"));
    folded.receiver = ReceiverSummary(folded.receiver_name, folded.receiver_mobile, folded.receiver_phone,
                                      folded.receiver_area, folded.receiver_post);
    return folded;
}

}  // namespace oa
