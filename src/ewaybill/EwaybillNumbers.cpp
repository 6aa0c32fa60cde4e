/*
 * Applies for, reads and gives back electronic waybill numbers, keeping them in the 电子面单 table
 * beside the order rows in 订单详表. Apply sorts parcels into kept, refused and pending, asks the
 * gateway in calls of up to ten parcels over at most three rounds, and checks each answer before
 * storing it in one transaction. It reports each parcel exactly once through settled.
 * CancelEwaybills gives numbers back only for orders not shipped, shipping or queued, asks the
 * seller before recycling printed labels, and then marks the rows inactive. The remaining
 * functions read live numbers, unprinted orders holding one, and closed orders still holding one.
 */
#include "ewaybill/EwaybillNumbers.h"

#include <json-c/json.h>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <memory>
#include <utility>

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "config/LabelSizes.h"
#include "ewaybill/TopGateway.h"
#include "orders/OrderEdits.h"
#include "orders/OrderStatus.h"
#include "orders/StationClaims.h"
#include "store/OrderStore.h"
#include "store/SqlText.h"
#include "store/StoreRetry.h"

namespace oa {
namespace {

// The service methods named to the gateway: kGet applies for numbers in Apply, and kCancel gives
// one number back in Apply and CancelEwaybills.
const QString kGet = QStringLiteral("cainiao.waybill.ii.get");
const QString kCancel = QStringLiteral("cainiao.waybill.ii.cancel");
// Pending parcels are split into calls of at most this many; for example, 23 pending parcels make
// calls of 10, 10 and 3.
constexpr qsizetype kParcelsPerCall = 10;
// Only calls that got no answer are asked again, so a parcel is asked for at most three times.
constexpr int kRounds = 3;

// Putting the root frees the whole request tree, because json-c makes each member added with
// json_object_object_add owned by its parent.
struct JsonFree {
    void operator()(json_object* object) const { json_object_put(object); }
};
using JsonObject = std::unique_ptr<json_object, JsonFree>;

// The QString is converted to UTF-8 and copied into a new json string, which the object then owns.
void Put(json_object* object, const char* name, const QString& value) {
    json_object_object_add(object, name, json_object_new_string(value.toUtf8().constData()));
}

// The returned object belongs to the caller until it is added to a parent. Town is left out when
// empty, while the other four fields are always present, even if empty.
json_object* Address(const QString& province, const QString& city, const QString& district,
                     const QString& town, const QString& detail) {
    json_object* address = json_object_new_object();
    Put(address, "province", province);
    Put(address, "city", city);
    Put(address, "district", district);
    if (!town.isEmpty()) Put(address, "town", town);
    Put(address, "detail", detail);
    return address;
}

// The routing texts inside the print data (unencrypted: {"data":{"routingInfo":{…}}}).
WaybillRouting ReadRouting(const QString& print_data) {
    // A parse failure or a missing data or routingInfo member leaves a non-object node, so the
    // routing comes back with all three texts empty.
    const JsonNode routing = JsonNode::Parse(print_data).Member("data").Member("routingInfo");
    WaybillRouting read;
    if (!routing.IsObject()) return read;
    // A member that is present but not a string reads as empty; a numeric routeCode, for example,
    // gives an empty route_code.
    const auto text = [](const JsonNode& node) { return node.IsString() ? node.Text() : QString(); };
    read.sortation = text(routing.Member("sortation").Member("name"));
    read.consolidation = text(routing.Member("consolidation").Member("name"));
    read.route_code = text(routing.Member("routeCode"));
    return read;
}

// The service's print data is a few kilobytes; a larger one is not a label's.
constexpr qsizetype kMaxPrintData = 256 * 1024;

// A carrier's waybill number: letters, digits and '-', of a length carriers use.
bool WaybillCodeForm(const QString& code) {
    // One leading letter or digit plus 5 to 39 more, so 6 to 40 characters in all. "AB-12" (5
    // characters) fails, and so does "-ABC123".
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9-]{5,39}$"));
    return form.match(code).hasMatch();
}

// The service's answer quoted in a message: short, without control characters.
QString Quoted(const QString& text) {
    // The cut to 60 happens before control and format characters are removed, so the quote can be
    // shorter than 60. The ellipsis depends on the length of the original text.
    QString quoted = text.left(60);
    quoted.removeIf(
        [](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; });
    return QStringLiteral("“") + quoted + (text.size() > 60 ? QStringLiteral("…”") : QStringLiteral("”"));
}

// A number usable for the parcel: a number the service gave it, a phone it can be sent to.
bool UsablePhone(const QString& phone) {
    // A blank phone, or one that is just "0" after trimming, counts as missing.
    const QString trimmed = phone.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String("0");
}

// The number is live on an order outside the parcel.
// The orders holding each of these numbers live, by number.
QHash<QString, QList<qint64>> HoldersOf(OrderStore& store, const QStringList& codes) {
    QHash<QString, QList<qint64>> holders;
    // An empty list returns at once, so no query with an empty IN () list is ever built.
    if (codes.isEmpty()) return holders;
    // One placeholder per code, bound in the same order as codes.
    const QStringList marks(codes.size(), QStringLiteral("?"));
    QVariantList values;
    for (const QString& code : codes) values.append(code);
    RecordCursor rows =
        store.Query(QStringLiteral("SELECT 面单号, 订单ID FROM 电子面单 WHERE 有效=1 AND 面单号 IN (") +
                        marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                    values);
    // A number stored for a parcel of several orders has one row per order, so it maps to all of
    // their IDs.
    while (rows.Next())
        holders[rows.Text(QStringLiteral("面单号"))].append(rows.Integer(QStringLiteral("订单ID")));
    return holders;
}

// One answer's numbers stored with their parcels' orders, all or none: one commit per call answered.
bool StoreNumbers(OrderStore& store, const QList<EwaybillParcel>& parcels,
                  const QList<std::pair<int, EwaybillNumber>>& numbers, const QString& carrier_name,
                  const QString& now) {
    // One row per order of each parcel: a parcel of three orders gets three 电子面单 rows with the
    // same number, and each of the three orders gets its carrier and waybill number set.
    QList<QVariantList> rows;
    QList<QVariantList> orders;
    for (const auto& [p, number] : numbers) {
        for (const qint64 id : parcels[p].ids) {
            rows.append({id, number.number, number.cp_code, number.routing.sortation,
                         number.routing.consolidation, number.routing.route_code, number.print_data, now});
            orders.append({carrier_name, number.number, id});
        }
    }
    // If the transaction did not start or either statement fails, Commit is not reached and false
    // comes back, so the caller treats the whole answer as not stored.
    OrderStore::Transaction transaction(store);
    return transaction.Active() &&
           store.ExecuteEach(
               QStringLiteral("INSERT INTO 电子面单 (订单ID, 面单号, 面单公司编码, 大头笔, 集包地, "
                              "三段码, 打印数据, 有效, 取号时间) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)"),
               rows) &&
           store.ExecuteEach(QStringLiteral("UPDATE 订单详表 SET 物流公司=?, 运单号=? WHERE ID=?"), orders) &&
           transaction.Commit();
}

}  // namespace

QString UnmappedCarrierText(const QString& cp_code) {
    return QStringLiteral("电子面单的快递公司代码 %1 没有对应的快递公司，请在设置的电子面单页指定")
        .arg(cp_code);
}

// An order with no live number gives a default EwaybillNumber with an empty number; callers test
// number.isEmpty() for that case.
EwaybillNumber StoredEwaybill(OrderStore& store, qint64 id) {
    return StoredEwaybills(store, {id}).value(id);
}

QHash<qint64, EwaybillNumber> StoredEwaybills(OrderStore& store, const QList<qint64>& ids) {
    // The ids are queried in chunks to bound the placeholders per statement; 1000 ids make three
    // queries of 400, 400 and 200.
    constexpr qsizetype kChunk = 400;
    QHash<qint64, EwaybillNumber> held;
    for (qsizetype at = 0; at < ids.size(); at += kChunk) {
        const QList<qint64> chunk = ids.mid(at, kChunk);
        // Newest first, so an order's first row is the live number it holds now.
        RecordCursor rows = store.Query(
            QStringLiteral(
                "SELECT 订单ID, 面单号, 面单公司编码, 大头笔, 集包地, 三段码, 打印数据 FROM 电子面单 "
                "WHERE 有效=1 AND 订单ID IN (%1) ORDER BY ID DESC")
                .arg(Placeholders(chunk.size())),
            QVariantList(chunk.cbegin(), chunk.cend()));
        while (rows.Next()) {
            const qint64 id = rows.Integer(QStringLiteral("订单ID"));
            // Rows after an order's first are older live numbers and are skipped, so each order
            // maps to its newest one.
            if (held.contains(id)) continue;
            EwaybillNumber& number = held[id];
            number.number = rows.Text(QStringLiteral("面单号"));
            number.cp_code = rows.Text(QStringLiteral("面单公司编码"));
            number.routing = {rows.Text(QStringLiteral("大头笔")), rows.Text(QStringLiteral("集包地")),
                              rows.Text(QStringLiteral("三段码"))};
            number.print_data = rows.Text(QStringLiteral("打印数据"));
        }
    }
    return held;
}

// Only references are kept, so the store, gateway, config, carrier and clock must outlive this
// object.
EwaybillApplication::EwaybillApplication(OrderStore& store, TopGateway& gateway, const EwaybillConfig& config,
                                         const EwaybillCarrier& carrier, const Clock& clock)
    : store_(store), gateway_(gateway), config_(config), carrier_(carrier), clock_(clock) {}

// Builds the body of one kGet call: a single sender and one trade_order_info_dtos entry per
// parcel, all for carrier_.cp_code.
QString EwaybillApplication::RequestJson(const QList<EwaybillParcel>& parcels,
                                         const EwaybillSender& sender) const {
    JsonObject request(json_object_new_object());
    Put(request.get(), "cp_code", carrier_.cp_code);
    json_object* from = json_object_new_object();
    json_object_object_add(from, "address",
                           Address(sender.address.province, sender.address.city, sender.address.district,
                                   sender.address.town, sender.address.detail));
    Put(from, "name", sender.name);
    Put(from, "mobile", sender.mobile);
    if (!sender.phone.isEmpty()) Put(from, "phone", sender.phone);
    json_object_object_add(request.get(), "sender", from);
    json_object* dtos = json_object_new_array();
    for (const EwaybillParcel& parcel : parcels) {
        json_object* dto = json_object_new_object();
        // The object_id is the parcel's first order ID as text, and Apply matches answer modules
        // back to parcels by this same value, so the two must stay in step. An empty ids list
        // sends "0".
        Put(dto, "object_id", QString::number(parcel.ids.value(0)));
        json_object* order_info = json_object_new_object();
        Put(order_info, "order_channels_type", QStringLiteral("ALIBABA"));
        json_object* trades = json_object_new_array();
        for (const QString& number : parcel.order_numbers)
            json_object_array_add(trades, json_object_new_string(number.toUtf8().constData()));
        json_object_object_add(order_info, "trade_order_list", trades);
        json_object_object_add(dto, "order_info", order_info);
        json_object* package = json_object_new_object();
        // Every parcel is sent as a single package with id "1", listing its items by name and
        // count.
        Put(package, "id", QStringLiteral("1"));
        json_object* items = json_object_new_array();
        for (const auto& [name, count] : parcel.items) {
            json_object* item = json_object_new_object();
            json_object_object_add(item, "count", json_object_new_int64(count));
            Put(item, "name", name);
            json_object_array_add(items, item);
        }
        json_object_object_add(package, "items", items);
        json_object_object_add(dto, "package_info", package);
        json_object* to = json_object_new_object();
        const ReceiverInfo& r = parcel.receiver;
        // The receiver has no town, and the street goes as the address detail.
        json_object_object_add(to, "address", Address(r.province, r.city, r.district, {}, r.street));
        Put(to, "name", r.name);
        // Each phone is sent only if usable; Apply has already refused parcels that have neither.
        if (UsablePhone(r.mobile)) Put(to, "mobile", r.mobile);
        if (UsablePhone(r.phone)) Put(to, "phone", r.phone);
        json_object_object_add(dto, "recipient", to);
        // The template comes from the carrier's label size when FindLabelSize knows it, and
        // otherwise from the first entry of LabelSizes().
        Put(dto, "template_url",
            QStringLiteral("http://cloudprint.cainiao.com/template/standard/") +
                (FindLabelSize(carrier_.label_size) ? FindLabelSize(carrier_.label_size)->service_template
                                                    : LabelSizes().front().service_template));
        json_object_array_add(dtos, dto);
    }
    json_object_object_add(request.get(), "trade_order_info_dtos", dtos);
    // The routing texts are printed by us: the print data comes unencrypted.
    json_object_object_add(request.get(), "need_encrypt", json_object_new_boolean(false));
    // The json-c text belongs to request, so it is copied into a QString here, before request is
    // freed when it goes out of scope.
    return QString::fromUtf8(json_object_to_json_string_ext(
        request.get(), JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE));
}

QList<EwaybillNumber> EwaybillApplication::Apply(const QList<EwaybillParcel>& parcels,
                                                 const EwaybillSender& sender, int parallelism,
                                                 const StoreWait& wait, const RunWatch& watch,
                                                 const Settled& settled) {
    // At every return, each results[p] holds either a number or an error for parcels[p], in the
    // same order as parcels.
    QList<EwaybillNumber> results(parcels.size());
    const QString carrier_name = config_.CarrierName(carrier_.cp_code);
    QList<int> pending;
    QList<qint64> all_ids;
    for (const EwaybillParcel& parcel : parcels) all_ids += parcel.ids;
    // One lookup covers the orders of all parcels, rather than one lookup per parcel.
    const QHash<qint64, EwaybillNumber> stored_numbers = StoredEwaybills(store_, all_ids);
    for (int p = 0; p < parcels.size(); ++p) {
        // Kept when every order of the parcel holds the same live number of this carrier.
        QSet<QString> held;
        int without = 0;
        EwaybillNumber stored;
        for (const qint64 id : parcels[p].ids) {
            const EwaybillNumber one = stored_numbers.value(id);
            if (one.number.isEmpty()) {
                ++without;
            } else {
                held.insert(one.cp_code + QLatin1Char('/') + one.number);
                stored = one;
            }
        }
        // For a parcel of orders A and B: if neither holds a number, it is pending, unless the
        // carrier is unmapped or no phone is usable. If both hold 123 from this carrier, 123 is
        // kept. If A holds 123 and B holds nothing, or the number comes from another carrier, the
        // parcel gets the recycle-first error.
        if (without == parcels[p].ids.size()) {
            if (carrier_name.isEmpty())
                results[p].error = UnmappedCarrierText(carrier_.cp_code);
            else if (!UsablePhone(parcels[p].receiver.mobile) && !UsablePhone(parcels[p].receiver.phone))
                // The carrier cannot call the receiver: no number is taken for a parcel it must refuse.
                results[p].error = QStringLiteral("收件人没有手机或电话，没有取号");
            else
                pending.append(p);
        } else if (without == 0 && held.size() == 1 && stored.cp_code == carrier_.cp_code) {
            results[p] = stored;
        } else {
            // The message names the last stored number found among the parcel's orders.
            results[p].error =
                QStringLiteral("订单已有其他电子面单号（%1），请先回收单号").arg(stored.number);
        }
    }
    // told makes settled fire at most once per parcel: std::exchange sets the flag and returns its
    // old value.
    QList<bool> told(parcels.size(), false);
    const auto settle = [&](int p) {
        if (settled && !std::exchange(told[p], true)) settled(p, results[p]);
    };
    QList<bool> asked_for(parcels.size(), false);
    for (int p : std::as_const(pending)) asked_for[p] = true;
    // Kept and refused parcels are reported at once, before any call is made.
    for (int p = 0; p < parcels.size(); ++p)
        if (!asked_for[p]) settle(p);
    // One timestamp serves every row stored in this run.
    const QString now = DateTimeText(clock_.Now());
    QStringList extras;
    // Progress counts only pending parcels, starting from 0 of total before the first call.
    const int total = static_cast<int>(pending.size());
    int answered = 0;
    watch.Tell(0, total);
    // Rounds end when three have been used, when nothing is left to ask again, or when the watch
    // has stopped the run.
    for (int round = 0; round < kRounds && !pending.isEmpty() && !watch.Stopped(); ++round) {
        QList<QList<int>> batches;
        // Batches are rebuilt from pending each round, so a parcel asked again may share a call
        // with different parcels than before.
        for (qsizetype start = 0; start < pending.size(); start += kParcelsPerCall)
            batches.append(pending.mid(start, kParcelsPerCall));
        QList<TopGateway::Call> calls;
        for (const QList<int>& batch : batches) {
            QList<EwaybillParcel> chunk;
            for (int p : batch) chunk.append(parcels[p]);
            calls.append({kGet,
                          {{QStringLiteral("param_waybill_cloud_print_apply_new_request"),
                            RequestJson(chunk, sender)}}});
        }
        QList<int> again;
        QSet<qsizetype> asked;
        // The callback gets each call's index into batches. The final argument lets the gateway
        // stop asking once the watch stops the run.
        gateway_.AskAll(
            calls, parallelism,
            [&](qsizetype index, const TopAnswer& answer) {
                const QList<int>& batch = batches[index];
                // asked records which batches reached the callback; any batch missing after AskAll
                // is marked cancelled below.
                asked.insert(index);
                // The guard runs on every return from the callback, so progress is told even after
                // an early return. With kRounds 3, a call unanswered in round 0 is not counted
                // yet. If it is still unanswered in round 2, it is counted and settled with its
                // error.
                const auto tell = qScopeGuard([&] {
                    // A call without an answer is asked again next round: its parcels count once, when final.
                    if (answer.reached || round + 1 == kRounds) {
                        answered += static_cast<int>(batch.size());
                        for (int p : batch) settle(p);
                    }
                    watch.Tell(answered, total);
                });
                // The error set here stays only if no later round answers the call; a later answer
                // overwrites it.
                if (!answer.reached) {
                    // No answer: the service may have issued the numbers; asking again gets the same ones.
                    again += batch;
                    for (int p : batch) results[p].error = answer.ErrorText();
                    return;
                }
                // The service answered but refused the call: the error is final and these parcels
                // are not asked again.
                if (!answer.ok) {
                    for (int p : batch) results[p].error = answer.ErrorText();
                    return;
                }
                const JsonNode modules = TopList(answer.body.Member("modules"));
                // Each answer is checked before anything is stored: one number of the carrier's form per
                // parcel, never one number for two parcels, print data of a label's size. A parcel given more
                // than one number gets none of them; they are given back after the call.
                QHash<QString, int> parcels_of_code;
                QHash<int, QStringList> codes_of;
                QHash<int, QString> print_data_of;
                QHash<int, QString> bad_of;
                // Each parcel scans every module for its object_id, so one parcel can collect
                // several modules.
                for (int p : batch) {
                    const QString object_id = QString::number(parcels[p].ids.value(0));
                    for (qsizetype m = 0; m < modules.Size(); ++m) {
                        const JsonNode module = modules.At(m);
                        if (module.Member("object_id").Text() != object_id) continue;
                        const JsonNode code = module.Member("waybill_code");
                        const JsonNode print_data = module.Member("print_data");
                        // A bad module is noted but skipped, so a later well-formed module for the
                        // same parcel can still give it a code.
                        if (!code.IsString() || !WaybillCodeForm(code.Text())) {
                            bad_of[p] = QStringLiteral("电子面单服务给出的单号不是快递单号：") +
                                        Quoted(code.JsonText());
                            continue;
                        }
                        // Print data over kMaxPrintData (256 KiB) makes the module count as bad,
                        // like a malformed number.
                        if (print_data.IsValid() && print_data.Text().size() > kMaxPrintData) {
                            bad_of[p] = QStringLiteral("电子面单服务给出的打印数据过大（%1字节）")
                                            .arg(print_data.Text().size());
                            continue;
                        }
                        // A code repeated for the same parcel counts once. parcels_of_code counts
                        // how many parcels of this answer got each code.
                        if (codes_of[p].contains(code.Text())) continue;
                        codes_of[p].append(code.Text());
                        print_data_of[p] = print_data.IsValid() ? print_data.Text() : QString();
                        ++parcels_of_code[code.Text()];
                    }
                }
                // The numbers held already, for the whole answer in one look.
                QStringList single_codes;
                // Only parcels with exactly one code can be stored, so only their codes are looked
                // up.
                for (int p : batch)
                    if (codes_of.value(p).size() == 1) single_codes.append(codes_of.value(p).front());
                const QHash<QString, QList<qint64>> holders = HoldersOf(store_, single_codes);
                QList<std::pair<int, EwaybillNumber>> storing;
                for (int p : batch) {
                    EwaybillNumber number;
                    const QStringList codes = codes_of.value(p);
                    // All codes of a parcel given more than one go into extras and are cancelled
                    // after the last round.
                    if (codes.size() > 1) {
                        extras += codes;
                        results[p].error =
                            QStringLiteral("电子面单服务给这个包裹的单号不止一个（%1），都没有使用")
                                .arg(codes.join(QStringLiteral("、")));
                        continue;
                    }
                    if (codes.isEmpty()) {
                        // Without a usable code, the parcel shows the bad-module reason if one was
                        // seen, and otherwise a generic one.
                        results[p].error =
                            bad_of.value(p, QStringLiteral("电子面单服务没有给出这个包裹的单号"));
                        continue;
                    }
                    number.number = codes.front();
                    number.print_data = print_data_of.value(p);
                    bool held_by_others = false;
                    // Holders that are orders of this same parcel do not count as a conflict; only
                    // orders outside it do.
                    for (const qint64 holder : holders.value(number.number))
                        held_by_others = held_by_others || !parcels[p].ids.contains(holder);
                    // A code given to two parcels of one answer refuses both, so neither parcel
                    // stores it.
                    if (parcels_of_code.value(number.number) > 1 || held_by_others) {
                        results[p].error =
                            QStringLiteral("电子面单服务给出的单号 %1 已经用于另一个包裹，没有使用")
                                .arg(number.number);
                        continue;
                    }
                    number.cp_code = carrier_.cp_code;
                    number.routing = ReadRouting(number.print_data);
                    // fresh marks numbers applied for in this run, unlike the kept ones copied
                    // from the store above.
                    number.fresh = true;
                    storing.append({p, number});
                }
                // Nothing valid in this answer: no transaction is opened.
                if (storing.isEmpty()) return;
                QString why;
                // RetryStoreWork runs the storing under wait and fills why when it gives up.
                if (RetryStoreWork(
                        store_, wait,
                        [&] { return StoreNumbers(store_, parcels, storing, carrier_name, now); }, &why)) {
                    // results gets the numbers only after the commit succeeded, so a number
                    // reported here is always one that is stored.
                    for (const auto& [p, number] : storing) results[p] = number;
                } else {
                    // Not stored: the next run asks again and gets these numbers back.
                    for (const auto& [p, number] : storing)
                        results[p].error =
                            QStringLiteral("单号 %1 没能存入订单库：").arg(number.number) + why;
                }
            },
            [&watch] { return watch.Stopped(); });
        // The next round asks only for parcels whose calls got no answer.
        pending = again;
        // A batch that never reached the callback was skipped by the stop. Its parcels are not in
        // again, so they end cancelled.
        for (qsizetype b = 0; b < batches.size(); ++b) {
            if (asked.contains(b)) continue;
            for (int p : batches[b]) results[p].error = kCancelledText;
        }
    }
    // A stop leaves parcels from unanswered calls in pending, and their no-answer error is
    // replaced by the cancelled text.
    if (watch.Stopped())
        for (int p : pending) results[p].error = kCancelledText;
    // The final sweep settles every parcel not yet told, such as cancelled ones; parcels already
    // told are skipped by told.
    for (int p = 0; p < parcels.size(); ++p) settle(p);
    // Numbers given beyond one per parcel are live at the carrier: given back, so none is left unused.
    for (const QString& code : std::as_const(extras))
        gateway_.Ask(kCancel,
                     {{QStringLiteral("cp_code"), carrier_.cp_code}, {QStringLiteral("waybill_code"), code}});
    return results;
}

// Lists order numbers marked not printed whose current 运单号 is a live 电子面单 row of that same order.
// It runs one query per order number, and a number given twice in the input is listed twice.
QStringList UnprintedEwaybills(OrderStore& store, const QStringList& order_numbers) {
    QStringList unprinted;
    for (const QString& number : order_numbers) {
        RecordCursor row = store.Query(
            QStringLiteral(
                "SELECT COUNT(*) FROM 订单详表 o JOIN 电子面单 e ON e.订单ID = o.ID AND e.有效 = 1 "
                "AND e.面单号 = o.运单号 WHERE o.订单号 = ? AND o.快递单打印状态 = ?"),
            {number, kNotPrinted});
        if (row.Next() && row.ValueAt(0).toLongLong() > 0) unprinted.append(number);
    }
    return unprinted;
}

// Gives a reason for each order whose number must not be recycled, checked in order: shipped by
// status or with a seller ship time, then holding a shipment claim, then queued with state 0 or 1.
// Orders with no reason, or with no row, are absent.
QHash<qint64, QString> ParcelsOnTheirWay(OrderStore& store, const QList<qint64>& ids) {
    QHash<qint64, QString> leaving;
    for (const qint64 id : ids) {
        RecordCursor row = store.Query(
            QStringLiteral(
                "SELECT 订单状态, 卖家发货时间, "
                "(SELECT COUNT(*) FROM 订单认领 c WHERE c.订单ID = o.ID AND c.用途 = ?) AS 发货中, "
                "(SELECT COUNT(*) FROM 发货队列 q WHERE q.订单ID = o.ID AND q.状态 IN (0, 1)) AS 排队 "
                "FROM 订单详表 o WHERE o.ID = ?"),
            {static_cast<int>(ClaimPurpose::kShipment), id});
        if (!row.Next()) continue;
        if (IsShippedList(ListForStatus(row.Text(QStringLiteral("订单状态")))) ||
            !row.Text(QStringLiteral("卖家发货时间")).isEmpty())
            leaving.insert(id, QStringLiteral("已发货的订单不能回收单号"));
        else if (row.Integer(QStringLiteral("发货中")) > 0)
            leaving.insert(id, QStringLiteral("订单正在发货，不能回收单号"));
        else if (row.Integer(QStringLiteral("排队")) > 0)
            leaving.insert(id, QStringLiteral("包裹已验货，在发货队列中，不能回收单号"));
    }
    return leaving;
}

// cancelled is reset and counted through the pointer, so it must not be null. The result holds one
// "订单号：reason" line for each order not recycled.
QStringList CancelEwaybills(
    OrderStore& store, const QList<qint64>& ids, const EwaybillConfig& config,
    const std::function<TopGateway&(const QString& cp_code, const QString& shop)>& gateway_of,
    const StoreWait& wait, int* cancelled, const std::function<bool(const QStringList&)>& cancel_printed) {
    *cancelled = 0;
    QStringList failures;
    QSet<QString> done;
    const QHash<qint64, QString> leaving = ParcelsOnTheirWay(store, ids);
    // A printed label may be on a parcel already: its number goes only when the seller says so.
    QList<qint64> candidates;
    // The order numbers and IDs of printed orders are kept side by side, so index k refers to the
    // same order in both lists.
    QStringList printed_numbers;
    QList<qint64> printed_ids;
    for (const qint64 id : ids) {
        RecordCursor row =
            store.Query(QStringLiteral("SELECT 订单号, 快递单打印状态 FROM 订单详表 WHERE ID=?"), {id});
        if (!row.Next()) continue;
        const QString order_number = row.Text(QStringLiteral("订单号"));
        // Any status other than kNotPrinted counts as printed.
        const bool printed = row.Text(QStringLiteral("快递单打印状态")) != kNotPrinted;
        // The cursor is closed before StoredEwaybill queries the store again.
        row.Close();
        // An order without a live number is skipped with no failure line.
        if (StoredEwaybill(store, id).number.isEmpty()) continue;
        if (leaving.contains(id)) {
            failures.append(order_number + QStringLiteral("：") + leaving.value(id));
            continue;
        }
        if (printed) {
            printed_numbers.append(order_number);
            printed_ids.append(id);
        }
        candidates.append(id);
    }
    // cancel_printed is asked once, with all printed order numbers. If it is null or returns
    // false, every printed order leaves the candidates with a failure line; if it returns true,
    // they all stay.
    if (!printed_ids.isEmpty() && !(cancel_printed && cancel_printed(printed_numbers))) {
        for (qsizetype k = 0; k < printed_ids.size(); ++k) {
            candidates.removeOne(printed_ids[k]);
            failures.append(printed_numbers[k] +
                            QStringLiteral("：面单已经打印，可能已经贴在包裹上，没有回收"));
        }
    }
    for (const qint64 id : std::as_const(candidates)) {
        RecordCursor row = store.Query(QStringLiteral("SELECT 订单号, 店铺 FROM 订单详表 WHERE ID=?"), {id});
        if (!row.Next()) continue;
        const QString order_number = row.Text(QStringLiteral("订单号"));
        const QString shop = row.Text(QStringLiteral("店铺"));
        row.Close();
        const EwaybillNumber number = StoredEwaybill(store, id);
        // done recycles a number shared by the orders of one parcel only once. Once it is
        // recycled, its rows are inactive, so the other orders read an empty number here anyway.
        if (number.number.isEmpty() || done.contains(number.number)) continue;
        // Without an account for this carrier and shop, no gateway is asked.
        if (!config.Carrier(number.cp_code, shop)) {
            failures.append(order_number +
                            QStringLiteral("：没有设置快递公司 %1 的电子面单账号").arg(number.cp_code));
            continue;
        }
        // Looked at again just before the call: a shipment or a bench may have taken the order meanwhile.
        if (const QHash<qint64, QString> now = ParcelsOnTheirWay(store, {id}); !now.isEmpty()) {
            failures.append(order_number + QStringLiteral("：") + now.value(id));
            continue;
        }
        const auto cancel_through = [&](const QString& account_shop) {
            return gateway_of(number.cp_code, account_shop)
                .Ask(kCancel, {{QStringLiteral("cp_code"), number.cp_code},
                               {QStringLiteral("waybill_code"), number.number}});
        };
        const auto taken_back = [](const TopAnswer& answer) {
            return answer.ok && answer.body.Member("cancel_result").IsTrue();
        };
        // The shop's own account is asked first.
        TopAnswer answer = cancel_through(shop);
        // A number taken before the shop had an account of its own was issued through the shared one, and
        // only the issuing account can give it back: refused by the shop's, it is asked of the shared.
        const EwaybillCarrier* shared = config.Carrier(number.cp_code, QString());
        // The shared account is tried only when the shop's account answered without giving the
        // number back. It also requires that the shop's account belongs to the shop and that a
        // shared account with no shop exists; an unreached call is not retried this way.
        if (answer.reached && !taken_back(answer) && !config.Carrier(number.cp_code, shop)->shop.isEmpty() &&
            shared && shared->shop.isEmpty())
            answer = cancel_through(QString());
        if (!taken_back(answer)) {
            failures.append(
                order_number + QStringLiteral("：") +
                (answer.ok ? QStringLiteral("电子面单服务没有回收这个单号") : answer.ErrorText()));
            continue;
        }
        // The number counts as cancelled once the service gave it back, even if storing that fails
        // below.
        done.insert(number.number);
        ++*cancelled;
        QString why;
        if (!RetryStoreWork(
                store, wait,
                [&] {
                    // The order update selects rows where 有效=1, so it must run before the rows are
                    // set inactive; in the other order, no order would match. Orders whose 运单号 has
                    // since changed keep it.
                    OrderStore::Transaction transaction(store);
                    // The label of a recycled number is no label: the next print is not a reprint.
                    return transaction.Active() &&
                           store.Execute(
                               QStringLiteral(
                                   "UPDATE 订单详表 SET 物流公司='', 运单号='', 快递单打印状态=? "
                                   "WHERE ID IN (SELECT 订单ID FROM 电子面单 WHERE 面单号=? AND 有效=1) "
                                   "AND 运单号=?"),
                               {kNotPrinted, number.number, number.number}) &&
                           store.Execute(QStringLiteral("UPDATE 电子面单 SET 有效=0 WHERE 面单号=?"),
                                         {number.number}) &&
                           transaction.Commit();
                },
                &why))
            failures.append(order_number + QStringLiteral("：单号已回收，但没能存入订单库：") + why);
    }
    return failures;
}

// Lists orders in the closed list that still hold a live number, leaving out any that
// ParcelsOnTheirWay gives a reason for.
QList<qint64> RefundedWithEwaybill(OrderStore& store) {
    QList<qint64> ids;
    RecordCursor rows =
        store.Query(QStringLiteral("SELECT DISTINCT d.ID AS ID, d.订单状态 AS 订单状态 FROM 电子面单 e JOIN "
                                   "订单详表 d ON d.ID = e.订单ID WHERE e.有效=1"));
    while (rows.Next())
        if (ListForStatus(rows.Text(QStringLiteral("订单状态"))) == OrderListId::kClosed)
            ids.append(rows.Integer(QStringLiteral("ID")));
    // The cursor is closed before ParcelsOnTheirWay queries the store.
    rows.Close();
    const QHash<qint64, QString> leaving = ParcelsOnTheirWay(store, ids);
    ids.removeIf([&leaving](qint64 id) { return leaving.contains(id); });
    return ids;
}

}  // namespace oa
