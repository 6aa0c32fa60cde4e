#include "packing/PackingBench.h"

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "market/Marketplace.h"
#include "store/OrderStore.h"
#include "store/SqlText.h"

namespace oa {
namespace {

// The parcel's orders are looked up this many at once.
constexpr int kDetailCalls = 4;

using Kind = PackingVerdict::Kind;

QVariantList Ids(const QList<qint64>& ids) {
    QVariantList values;
    for (qint64 id : ids) values.append(id);
    return values;
}

// 卖家发货时间 holds the day of the shipment (at midnight): the day is what it knows.
QString ShippedDay(const QString& stored) {
    return stored.isEmpty() ? QStringLiteral("（无）") : stored.left(10);
}

}  // namespace

PackingBench::PackingBench(Context context) : c_(std::move(context)) {}

PackingBench::~PackingBench() = default;

PackingVerdict PackingBench::Refuse(Kind kind, const QString& text) {
    return {kind, text};
}

void PackingBench::Drop() {
    checking_ = false;
    claims_.reset();  // gives the claim back
}

PackingVerdict PackingBench::Scan(const QString& text) {
    const QString scanned = text.trimmed();
    if (scanned.isEmpty()) return {Kind::kIdle, QStringLiteral("请扫描快递单号")};
    if (checking_) {
        int done_match = -1;
        for (int i = 0; i < parcel_.lines.size(); ++i) {
            if (!parcel_.lines[i].Matches(scanned)) continue;
            if (!parcel_.lines[i].Done()) return Count(i, 1);
            done_match = i;
        }
        if (done_match >= 0) return Refuse(Kind::kTooMany, QStringLiteral("这件商品已经验够了：") + scanned);
    }
    Parcel found;
    QString why;
    if (!FindParcel(c_.store, scanned, &found, &why))
        return Refuse(Kind::kStoreFailed, QStringLiteral("订单库读取失败：") + why);
    if (found.Empty()) {
        if (checking_) return Refuse(Kind::kWrongItem, QStringLiteral("这个包裹里没有这件商品：") + scanned);
        // The last parcel is not shown under a refusal of another label: it would look refused.
        parcel_ = {};
        return Refuse(Kind::kUnknown, QStringLiteral("没有找到这个快递单号的订单：") + scanned);
    }
    Drop();
    return Open(scanned, found);
}

PackingVerdict PackingBench::Open(const QString& waybill, const Parcel& found) {
    // A new label: the last parcel leaves the bench whatever this one's checks say.
    parcel_ = {};
    for (qsizetype i = 0; i < found.order_ids.size(); ++i) {
        const QString& status = found.statuses[i];
        const QString& number = found.order_numbers[i];
        const StatusStop stop = StopOf(status);
        if (stop == StatusStop::kRefund)
            return Refuse(Kind::kRefund, QStringLiteral("订单%1有退款，不能发货").arg(number));
        if (stop == StatusStop::kShipped)
            return Refuse(Kind::kShipped,
                          QStringLiteral("这个包裹已经发货：订单%1，核单人%2，发货时间%3")
                              .arg(number, found.checker.isEmpty() ? QStringLiteral("（无）") : found.checker,
                                   ShippedDay(found.shipped_at)));
        if (stop == StatusStop::kClosed)
            return Refuse(Kind::kClosed, QStringLiteral("订单%1的状态是%2，不能发货").arg(number, status));
    }
    // Checked before, waiting for its shipment or shipped from the queue.
    RecordCursor queued = c_.store.Query(
        QStringLiteral(
            "SELECT 订单号, 核单人, 站点, 核单时间 FROM 发货队列 WHERE 状态 IN (0, 1) AND 订单ID IN (%1)")
            .arg(Placeholders(found.order_ids.size())),
        Ids(found.order_ids));
    if (!queued.Ok()) return Refuse(Kind::kStoreFailed, QStringLiteral("订单库读取失败：") + queued.Error());
    if (queued.Next()) {
        return Refuse(Kind::kQueued,
                      QStringLiteral("这个包裹已经验过货，正在发货：订单%1，核单人%2（%3），%4")
                          .arg(queued.Text(QStringLiteral("订单号")), queued.Text(QStringLiteral("核单人")),
                               queued.Text(QStringLiteral("站点")), queued.Text(QStringLiteral("核单时间"))));
    }
    queued.Close();
    // Two stations never check the same parcel at once.
    auto claims = std::make_unique<StationClaims>(c_.store, c_.station, ClaimPurpose::kCheck);
    ClaimOutcome outcome;
    QString why;
    if (!claims->Take(found.order_ids, false, &outcome, &why))
        return Refuse(Kind::kStoreFailed, QStringLiteral("订单库写入失败：") + why);
    if (!outcome.elsewhere.isEmpty())
        return Refuse(Kind::kHeldElsewhere,
                      StationClaims::HeldElsewhereText(outcome.elsewhere, found.order_numbers) +
                          QStringLiteral("，不能同时验货"));
    // A refund the platform knows before the next download does.
    if (c_.market) {
        const QList<OrderDetail> details = c_.market->Details(found.order_numbers, kDetailCalls);
        for (qsizetype i = 0; i < details.size() && i < found.order_numbers.size(); ++i) {
            const OrderDetail& detail = details[i];
            if (!detail.Fetched()) continue;
            const StatusStop stop = StopOf(detail.status);
            if (stop == StatusStop::kRefund)
                return Refuse(Kind::kRefund,
                              QStringLiteral("平台上订单%1有退款，不能发货").arg(found.order_numbers[i]));
            if (stop == StatusStop::kShipped)
                return Refuse(Kind::kShipped,
                              QStringLiteral("平台上订单%1已经发货").arg(found.order_numbers[i]));
        }
    }
    parcel_ = found;
    parcel_.waybill = waybill;
    claims_ = std::move(claims);
    checking_ = true;
    if (!c_.check_items) return Finish();
    int pieces = 0;
    for (const ParcelLine& line : parcel_.lines) pieces += line.pieces;
    return {Kind::kShown, QStringLiteral("请验货 %1：%2个订单，%3件商品")
                              .arg(parcel_.waybill)
                              .arg(parcel_.order_ids.size())
                              .arg(pieces)};
}

PackingVerdict PackingBench::CheckLine(int index) {
    if (!checking_ || index < 0 || index >= parcel_.lines.size())
        return {Kind::kIdle, QStringLiteral("请扫描快递单号")};
    const ParcelLine& line = parcel_.lines[index];
    if (line.Done()) return Refuse(Kind::kTooMany, QStringLiteral("这件商品已经验够了：") + line.name);
    return Count(index, line.pieces - line.counted);
}

PackingVerdict PackingBench::Count(int index, int pieces) {
    ParcelLine& line = parcel_.lines[index];
    line.counted = std::min(line.pieces, line.counted + pieces);
    if (parcel_.AllCounted()) return Finish();
    const QString shown = line.short_name.isEmpty() ? line.name : line.short_name;
    return {Kind::kCounted, QStringLiteral("%1：%2/%3").arg(shown).arg(line.counted).arg(line.pieces)};
}

PackingVerdict PackingBench::Finish() {
    const QString now = DateTimeText(c_.clock.Now());
    OrderStore::Transaction transaction(c_.store);
    bool ok = transaction.Active();
    for (qsizetype i = 0; ok && i < parcel_.order_ids.size(); ++i) {
        ok = c_.store.Execute(QStringLiteral("UPDATE 订单详表 SET 核单人=? WHERE ID=?"),
                              {c_.station.user, parcel_.order_ids[i]}) &&
             c_.store.Execute(
                 QStringLiteral(
                     "INSERT INTO 发货队列 (订单ID, 订单号, 运单号, 收货人, 核单人, 站点, 核单时间, 状态, "
                     "原因, 已看) VALUES (?, ?, ?, ?, ?, ?, ?, 0, '', 0) "
                     "ON CONFLICT(订单ID) DO UPDATE SET 运单号=excluded.运单号, 收货人=excluded.收货人, "
                     "核单人=excluded.核单人, 站点=excluded.站点, 核单时间=excluded.核单时间, 状态=0, "
                     "原因='', 已看=0"),
                 {parcel_.order_ids[i], parcel_.order_numbers[i], parcel_.waybill, parcel_.receiver,
                  c_.station.user, c_.station.name, now});
    }
    if (!ok || !transaction.Commit())
        return Refuse(Kind::kStoreFailed, QStringLiteral("验货结果没有存下：") + c_.store.LastError());
    parcel_.checker = c_.station.user;
    Drop();
    return {Kind::kReady, QStringLiteral("验货完成，已加入发货队列：") + parcel_.waybill};
}

}  // namespace oa
