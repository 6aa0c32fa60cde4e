#include "sync/OrderFolding.h"

#include "common/NumberText.h"
#include "orders/OrderLineText.h"
#include "orders/OrderStatus.h"

namespace oa {
namespace {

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

}  // namespace

QString ReceiverSummary(const QString& name, const QString& mobile, const QString& phone, const QString& area,
                        const QString& post) {
    const QString zero = QStringLiteral("0");
    QString summary;
    if (mobile != zero && phone != zero) {
        summary =
            name + QStringLiteral(", ") + mobile + QStringLiteral(", ") + phone + QStringLiteral(", ") + area;
    } else if (mobile != zero) {
        summary = name + QStringLiteral(", ") + mobile + QStringLiteral(",  , ") + area;
    } else {
        summary = name + QStringLiteral(", , ") + phone + QStringLiteral(", ") + area;
    }
    summary += QLatin1Char('(') + post + QLatin1Char(')');
    return summary.remove(QStringLiteral("\r\n"));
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
        if (mode == FoldMode::kWaiting && line.Member("entryStatus").Text() != kStatusWaiting) continue;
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
