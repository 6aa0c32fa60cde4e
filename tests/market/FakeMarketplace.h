#pragma once

// A marketplace of the tests' own, with its own order codes, paging and answers, kept in memory: it proves
// that the runs above the seam need nothing of 1688. Its codes are mapped to the program's statuses here, as
// each marketplace maps its own in its folder.
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include "market/Marketplace.h"
#include "orders/OrderStatus.h"

struct FakeOrder {
    QString number;
    QString code = QStringLiteral("PAID");  // PAID, SENT, DONE, REFUND_ASKED, REFUNDED, CLOSED
    QString buyer;
    QString receiver_name;
    QString mobile;
    QString area;
    QString title;
    int quantity = 1;
    double price = 0;
    QDateTime paid;
};

class FakeMarketplace : public oa::Marketplace {
  public:
    static QString ProgramStatus(const QString& code) {
        static const QHash<QString, QString> map = {{QStringLiteral("PAID"), oa::kStatusWaiting},
                                                    {QStringLiteral("SENT"), oa::kStatusShipped},
                                                    {QStringLiteral("DONE"), oa::kStatusSucceeded},
                                                    {QStringLiteral("REFUND_ASKED"), oa::kStatusRefunding},
                                                    {QStringLiteral("REFUNDED"), oa::kStatusRefunded},
                                                    {QStringLiteral("CLOSED"), oa::kStatusCancelled}};
        return map.value(code, code);
    }

    QList<FakeOrder> orders;
    int page_size = 2;
    int renewals = 0;
    bool refuse_until_renewed = false;
    QStringList detail_calls;
    QStringList shipped;                  // order numbers, in call order
    QMap<QString, QString> sent_carrier;  // order number -> carrier name
    QMap<QString, QString> memos;         // order number -> memo
    QMap<QString, QString> memo_flags;

    const oa::MarketplaceTraits& Traits() const override {
        static const oa::MarketplaceTraits traits{QStringLiteral("fake"), QStringLiteral("测试市场"), true,
                                                  false, false};
        return traits;
    }
    bool RenewAuthorisation() override {
        ++renewals;
        return true;
    }

    oa::PagesEnd Orders(const oa::OrderQuery& query, int, const PageSink& sink) override {
        if (refuse_until_renewed && renewals == 0) return oa::PagesEnd::kFirstPageFailed;
        QList<const FakeOrder*> matching;
        const QDateTime since = QDateTime::fromString(query.since, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (const FakeOrder& order : orders) {
            // Refunds are asked on shipped orders: the marketplace lists them under their shipment.
            const QString listed =
                order.code == QLatin1String("REFUND_ASKED") ? QStringLiteral("SENT") : order.code;
            if (ProgramStatus(listed) != query.status) continue;
            if (since.isValid() && order.paid < since) continue;
            matching.append(&order);
        }
        if (matching.isEmpty()) return oa::PagesEnd::kNone;
        for (qsizetype from = 0, number = 1; from < matching.size(); from += page_size, ++number) {
            oa::OrderPage page;
            page.number = static_cast<int>(number);
            page.total = matching.size();
            page.before = from;
            for (qsizetype i = from; i < std::min(matching.size(), from + page_size); ++i)
                page.orders.append(Fold(*matching[i]));
            if (!sink(page)) return oa::PagesEnd::kStopped;
        }
        return oa::PagesEnd::kDone;
    }

    QList<oa::OrderDetail> Details(const QStringList& numbers, int) override {
        QList<oa::OrderDetail> details;
        for (const QString& number : numbers) {
            detail_calls.append(number);
            const FakeOrder* order = Find(number);
            details.append(order ? Detail(*order) : oa::OrderDetail{});
        }
        return details;
    }

    void Ship(int, const NextShipment& next, const ShipmentAnswered& answered) override {
        qsizetype call = 0;
        while (const std::optional<oa::ShipmentOrder> order = next()) {
            FakeOrder* found = Find(order->order_number);
            oa::ShipmentAnswer answer;
            if (!found || found->code != QLatin1String("PAID")) {
                answer = {false, QStringLiteral("订单状态不允许发货"), true};
            } else {
                found->code = QStringLiteral("SENT");
                shipped.append(order->order_number);
                sent_carrier.insert(order->order_number, order->carrier);
                answer = {true, {}, true};
            }
            answered(call++, answer);
        }
    }

    oa::CarrierList Carriers() override {
        return {true, {}, {{QStringLiteral("测试快递"), {}, QStringLiteral("T1"), QStringLiteral("TST")}}};
    }
    oa::ProductPage Products(int) override { return {true, 0, {}}; }
    oa::MemoAnswer SetSellerMemo(const QString& number, const QString& flag, const QString& memo) override {
        memos.insert(number, memo);
        memo_flags.insert(number, flag);
        return oa::MemoAnswer::kDone;
    }
    QString MemoLoginText() const override { return QStringLiteral("请先登录测试市场"); }

    FakeOrder* Find(const QString& number) {
        for (FakeOrder& order : orders)
            if (order.number == number) return &order;
        return nullptr;
    }

  private:
    static oa::OrderDetail Detail(const FakeOrder& order) {
        oa::OrderDetail detail;
        detail.status = ProgramStatus(order.code);
        detail.memo_known = false;
        return detail;
    }
    static oa::FoldedOrder Fold(const FakeOrder& order) {
        oa::FoldedOrder folded;
        folded.order_number = order.number;
        folded.line_ids = order.number + QStringLiteral("-1");
        folded.titles = order.title;
        folded.attributes = QStringLiteral("|");
        folded.prices = QString::number(order.price, 'f', 2);
        folded.quantities = QString::number(order.quantity);
        folded.discounts = QStringLiteral("0.00");
        folded.quantity = order.quantity;
        folded.line_count = 1;
        folded.total = order.price * order.quantity;
        folded.paid = order.paid;
        folded.buyer = order.buyer;
        folded.receiver_name = order.receiver_name;
        folded.receiver_mobile = order.mobile;
        folded.receiver_phone = QStringLiteral("0");
        folded.receiver_area = order.area;
        folded.receiver_post = QStringLiteral("000000");
        folded.receiver = oa::ReceiverSummary(order.receiver_name, order.mobile, QStringLiteral("0"),
                                              order.area, QStringLiteral("000000"));
        folded.product_names = {order.title};
        folded.detail = Detail(order);
        return folded;
    }
};
