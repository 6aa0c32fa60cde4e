#include "shipping/BatchShipment.h"

#include <QSet>
#include <algorithm>
#include <tuple>
#include <utility>

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/TextCodec.h"
#include "config/AtomicFile.h"
#include "config/RunDirectory.h"
#include "orders/OrderEdits.h"
#include "orders/OrderStatus.h"
#include "orders/StationClaims.h"
#include "store/OrderStore.h"
#include "store/StoreRetry.h"

namespace oa {

QString ShipmentProgress::Text() const {
    return QStringLiteral("发送完成%1条，成功%2条，失败%3条").arg(done).arg(successes).arg(failures);
}

void BatchShipment::Run(const QList<ShipmentOrder>& all_orders,
                        const std::function<void(const ShipmentProgress&)>& progress) {
    // What the store holds as shipped is not sent again: the platform would refuse it, and its refusals
    // would bury the log of the orders that matter.
    already_shipped_.clear();
    unconfirmed_.clear();
    confirmed_.clear();
    refusals_.clear();
    not_stored_.clear();
    held_elsewhere_.clear();
    unsaved_.clear();
    lost_.clear();
    lost_text_.clear();
    accepted_.clear();
    reasons_.clear();
    progress_ = {};
    QList<ShipmentOrder> candidates;
    QList<qint64> ids;
    const qint64 now = c_.store.ServerSeconds();
    QStringList asked;
    for (const ShipmentOrder& order : all_orders) asked.append(order.order_number);
    const QHash<QString, StoredOrder> stored_orders = StoredOrdersOf(c_.store, asked);
    for (const ShipmentOrder& order : all_orders) {
        const StoredOrder stored = stored_orders.value(order.order_number);
        const qint64 id = stored.id;
        if (stored.Shipped()) {
            already_shipped_.append(order.order_number);
            // A run that died between storing the answer and ending its journal entry left the entry: the
            // order is shipped, so a lapsed entry of it ends here.
            StationClaims::EndLapsed(c_.store, id, ClaimPurpose::kShipment, now);
        } else if (id > 0) {
            candidates.append(order);
            ids.append(id);
        } else {
            // Without its row the order can be neither claimed nor marked shipped: told, not sent.
            not_stored_.append(order.order_number);
            reasons_.insert(order.order_number, QStringLiteral("本地没有这笔订单，没有发送"));
        }
    }
    failures_.clear();
    if (candidates.isEmpty()) return;

    // Claimed for this run: two stations shipping the same orders send one call per order.
    const Station station = LoadStation(c_.run_dir, c_.user_name);
    StationClaims claims(c_.store, station, ClaimPurpose::kShipment);
    ClaimOutcome outcome;
    QString why;
    if (!claims.Take(ids, false, &outcome, &why)) {
        progress_.total = static_cast<int>(candidates.size());
        progress_.done = progress_.failures = progress_.total;
        failures_ = QStringList(candidates.size());
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            failures_[i] = QStringLiteral("订单号：") + candidates[i].order_number +
                           QStringLiteral("  原因：") + why + QStringLiteral("\r\n");
            reasons_.insert(candidates[i].order_number, why);
        }
        return;
    }
    if (!outcome.elsewhere.isEmpty()) {
        QStringList numbers;
        for (const ShipmentOrder& order : candidates) numbers.append(order.order_number);
        held_elsewhere_ = StationClaims::HeldElsewhereText(outcome.elsewhere, numbers);
        for (const ClaimHolder& holder : outcome.elsewhere)
            reasons_.insert(numbers.value(holder.position),
                            StationClaims::HeldElsewhereText({holder}, numbers));
    }
    const QDateTime shipped_day = c_.clock.Now().date().startOfDay();

    // Shipped by another station between the first look and the claim (its claim ended as it stored the
    // answer): the claim now held shows the store's state as it is, and such an order is not sent again.
    QSet<int> send;
    QList<qint64> taken_ids;
    for (int i : outcome.taken) taken_ids.append(ids[i]);
    const QHash<qint64, StoredOrder> taken_orders = StoredOrdersOf(c_.store, taken_ids);
    for (int i : outcome.taken) {
        if (taken_orders.value(ids[i]).Shipped()) {
            already_shipped_.append(candidates[i].order_number);
            claims.Finish(ids[i]);
            continue;
        }
        send.insert(i);
    }
    // A call of an earlier run went out with no answer: the platform says whether it took it.
    QList<int> in_doubt;
    for (int i : outcome.in_doubt)
        if (send.contains(i)) in_doubt.append(i);
    if (!in_doubt.isEmpty()) {
        QStringList numbers;
        for (int i : in_doubt) numbers.append(candidates[i].order_number);
        const QList<OrderDetail> details = c_.market.Details(numbers, std::max(1, c_.parallelism));
        for (qsizetype k = 0; k < in_doubt.size(); ++k) {
            const int i = in_doubt[k];
            const OrderDetail detail = details.value(k);
            if (!detail.Fetched()) {
                unconfirmed_.append(candidates[i].order_number);
                reasons_.insert(candidates[i].order_number,
                                QStringLiteral("上次发送没有回音，平台现在也查不到，没有再发"));
                send.remove(i);
                continue;
            }
            const OrderListId list = ListForStatus(detail.status);
            if (IsShippedList(list)) {
                send.remove(i);
                already_shipped_.append(candidates[i].order_number);
                if (RetryStoreWork(c_.store, station.wait, [&] {
                        return SaveShipped(c_.store, candidates[i].order_number, shipped_day);
                    }))
                    claims.Finish(ids[i]);
                else
                    unsaved_.append(candidates[i].order_number);
            }
        }
    }
    // Grouped by shop, in the selection's order within each: every shop's calls go out under its own
    // token, one pool per shop.
    QList<int> sending;
    for (int i = 0; i < candidates.size(); ++i)
        if (send.contains(i)) sending.append(i);
    std::stable_sort(sending.begin(), sending.end(), [&](int a, int b) {
        const StoredOrder& left = taken_orders[ids[a]];
        const StoredOrder& right = taken_orders[ids[b]];
        return std::tie(left.market, left.shop) < std::tie(right.market, right.shop);
    });
    QList<ShipmentOrder> orders;
    QList<qint64> order_ids;
    for (const int i : sending) {
        orders.append(candidates[i]);
        order_ids.append(ids[i]);
    }
    progress_.total = static_cast<int>(orders.size());
    failures_ = QStringList(orders.size());
    if (orders.isEmpty()) return;

    auto fail = [&](qsizetype i, const QString& reason) {
        ++progress_.failures;
        reasons_.insert(orders[i].order_number, reason);
        failures_[i] = QStringLiteral("订单号：") + orders[i].order_number + QStringLiteral("  快递单号：") +
                       orders[i].waybill_number + QStringLiteral("  原因：") + reason +
                       QStringLiteral("\r\n");
    };
    // Each call is made when a place in the pool frees, and carries that moment as its send time. An order
    // whose "sending" mark cannot be written is not sent: a crash could not tell whether it went.
    // One pool per shop, ended before the next shop's first order is marked: an order is marked sending
    // only as its call goes out, so a station stopped past its lease holds nothing it has not sent.
    qsizetype next = 0;
    qsizetype group_end = 0;
    QList<qsizetype> call_order;  // position in orders of each call made in this shop's pool
    const auto next_order = [&]() -> std::optional<ShipmentOrder> {
        for (; next < group_end; ++next) {
            // The claim is proved in the same statement that journals the call: a run that woke after its
            // lease sends nothing another station has taken over.
            if (!claims.MarkSending(order_ids[next])) {
                ++progress_.done;
                if (claims.Lost().contains(order_ids[next])) {
                    lost_.insert(order_ids[next], orders[next].order_number);
                    reasons_.insert(orders[next].order_number,
                                    QStringLiteral("另一台电脑在本站停顿时接手了这笔订单，本站没有发送"));
                } else {
                    fail(next, StoreFailureText(c_.store) + QStringLiteral("（没有发送）"));
                }
                if (progress) progress(progress_);
                continue;
            }
            ShipmentOrder order = orders[next];
            order.sent = c_.clock.Now();
            call_order.append(next++);
            return order;
        }
        return std::nullopt;
    };
    QList<Unsettled> unsettled;  // orders whose call got no answer or a refusal
    const auto answered = [&](qsizetype call, const ShipmentAnswer& answer) {
        const qsizetype i = call_order.value(call);
        const ShipmentOrder& order = orders[i];
        ++progress_.done;
        if (answer.accepted) {
            ++progress_.successes;
            accepted_.insert(order.order_number);
            // Stored at once: a run cut short keeps every shipment the marketplace took. Not stored, the
            // order stays journalled as sending, and the next run finds it shipped on the marketplace.
            if (RetryStoreWork(c_.store, station.wait,
                               [&] { return SaveShipped(c_.store, order.order_number, shipped_day); }))
                claims.Finish(order_ids[i]);
            else
                unsaved_.append(order.order_number);
        } else {
            fail(i, answer.reason);
            if (answer.answered) refusals_.insert(order.order_number, answer.reason);
            unsettled.append({i, answer.answered});
        }
        if (progress) progress(progress_);
    };
    const auto shop_of = [&](qsizetype i) {
        const StoredOrder& order = taken_orders[order_ids[i]];
        return std::pair(order.market, order.shop);
    };
    while (next < orders.size()) {
        group_end = next;
        while (group_end < orders.size() && shop_of(group_end) == shop_of(next)) ++group_end;
        call_order.clear();
        c_.market.Ship(std::max(1, c_.parallelism), next_order, answered);
        next = group_end;
    }
    Settle(orders, order_ids, unsettled, claims, shipped_day, station.wait);
    if (!lost_.isEmpty()) lost_text_ = claims.LostText(lost_) + QStringLiteral("，本站没有发送");
}

void BatchShipment::Settle(const QList<ShipmentOrder>& orders, const QList<qint64>& order_ids,
                           const QList<Unsettled>& unsettled, StationClaims& claims,
                           const QDateTime& shipped_day, const StoreWait& wait) {
    // An answer lost on the way back, a call the network layer sent a second time after a dropped connection
    // (the platform then refuses the repeat), or an order shipped on the platform's own pages leaves an order
    // the platform holds as shipped while this run saw it fail. The failure stays in the log as the platform
    // answered it; the store takes the platform's state now, so the order leaves 待发货 and is never sent
    // again.
    if (unsettled.isEmpty()) return;
    QStringList numbers;
    for (const Unsettled& order : unsettled) numbers.append(orders[order.position].order_number);
    const QList<OrderDetail> details = c_.market.Details(numbers, std::max(1, c_.parallelism));
    for (qsizetype k = 0; k < unsettled.size(); ++k) {
        const qsizetype i = unsettled[k].position;
        const OrderDetail detail = details.value(k);
        if (!detail.Fetched()) {
            // Refused: the platform did not take it, so its journal entry ends. Unanswered and not found out:
            // it stays, and the next run looks the order up before sending it again.
            if (unsettled[k].answered) claims.Finish(order_ids[i]);
            continue;
        }
        if (!IsShippedList(ListForStatus(detail.status))) {
            claims.Finish(order_ids[i]);
            continue;
        }
        confirmed_.append(orders[i].order_number);
        accepted_.insert(orders[i].order_number);
        refusals_.remove(orders[i].order_number);
        if (RetryStoreWork(c_.store, wait,
                           [&] { return SaveShipped(c_.store, orders[i].order_number, shipped_day); }))
            claims.Finish(order_ids[i]);
        else
            unsaved_.append(orders[i].order_number);
    }
}

QString BatchShipment::LeftOutText() const {
    QStringList parts;
    if (!already_shipped_.isEmpty()) parts.append(AlreadyShippedText());
    if (!held_elsewhere_.isEmpty()) parts.append(held_elsewhere_ + QStringLiteral("，没有发送"));
    if (!lost_text_.isEmpty()) parts.append(lost_text_);
    if (!not_stored_.isEmpty())
        parts.append(QStringLiteral("本地没有这笔订单，没有发送：") + not_stored_.join(QStringLiteral("、")));
    if (!unconfirmed_.isEmpty())
        parts.append(QStringLiteral("%1条订单上次发货没有收到平台回答，现在也查不到是否已发货，没有再发：")
                         .arg(unconfirmed_.size()) +
                     unconfirmed_.join(QStringLiteral("、")));
    if (!confirmed_.isEmpty())
        parts.append(
            QStringLiteral("%1条订单发货没有成功，但平台上已经发货，已记为已发货：").arg(confirmed_.size()) +
            confirmed_.join(QStringLiteral("、")));
    return parts.join(QStringLiteral("\r\n"));
}

QString BatchShipment::AlreadyShippedText() const {
    if (already_shipped_.isEmpty()) return {};
    return QStringLiteral("%1条订单已经发货，没有再发：").arg(already_shipped_.size()) +
           already_shipped_.join(QStringLiteral("、"));
}

QString BatchShipment::ReasonNotShipped(const QString& order_number) const {
    if (accepted_.contains(order_number)) return {};
    if (already_shipped_.contains(order_number)) return QStringLiteral("已经发货，没有再发");
    return reasons_.value(order_number, QStringLiteral("没有发送"));
}

QString BatchShipment::FailureText() const {
    return failures_.join(QString());
}

bool BatchShipment::WriteLog() const {
    const QString failures = FailureText();
    if (failures.isEmpty()) return true;
    return WriteFileAtomically(c_.run_dir.ShipmentLog(),
                               EncodeGb18030(QString(QStringLiteral("发送失败：\r\n") + failures)));
}

}  // namespace oa
