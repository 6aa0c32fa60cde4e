#include "ewaybill/EwaybillNumbers.h"

#include <json-c/json.h>

#include <QSet>
#include <memory>

#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "ewaybill/TopGateway.h"
#include "orders/OrderStatus.h"
#include "store/OrderStore.h"
#include "store/StoreRetry.h"

namespace oa {
namespace {

const QString kGet = QStringLiteral("cainiao.waybill.ii.get");
const QString kCancel = QStringLiteral("cainiao.waybill.ii.cancel");
constexpr qsizetype kParcelsPerCall = 10;
constexpr int kRounds = 3;

struct JsonFree {
    void operator()(json_object* object) const { json_object_put(object); }
};
using JsonObject = std::unique_ptr<json_object, JsonFree>;

void Put(json_object* object, const char* name, const QString& value) {
    json_object_object_add(object, name, json_object_new_string(value.toUtf8().constData()));
}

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
    const JsonNode routing = JsonNode::Parse(print_data).Member("data").Member("routingInfo");
    WaybillRouting read;
    if (!routing.IsObject()) return read;
    const auto text = [](const JsonNode& node) { return node.IsString() ? node.Text() : QString(); };
    read.sortation = text(routing.Member("sortation").Member("name"));
    read.consolidation = text(routing.Member("consolidation").Member("name"));
    read.route_code = text(routing.Member("routeCode"));
    return read;
}

bool StoreNumber(OrderStore& store, const EwaybillParcel& parcel, const EwaybillNumber& number,
                 const QString& carrier_name, const QString& now) {
    OrderStore::Transaction transaction(store);
    if (!transaction.Active()) return false;
    for (const qint64 id : parcel.ids) {
        if (!store.Execute(
                QStringLiteral("INSERT INTO 电子面单 (订单ID, 面单号, 面单公司编码, 大头笔, 集包地, "
                               "三段码, 打印数据, 有效, 取号时间) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                {id, number.number, number.cp_code, number.routing.sortation, number.routing.consolidation,
                 number.routing.route_code, number.print_data, now}) ||
            !store.Execute(QStringLiteral("UPDATE 订单详表 SET 物流公司=?, 运单号=? WHERE ID=?"),
                           {carrier_name, number.number, id}))
            return false;
    }
    return transaction.Commit();
}

}  // namespace

QString UnmappedCarrierText(const QString& cp_code) {
    return QStringLiteral("电子面单的快递公司代码 %1 没有对应的快递公司，请在设置的电子面单页指定")
        .arg(cp_code);
}

EwaybillNumber StoredEwaybill(OrderStore& store, qint64 id) {
    RecordCursor row =
        store.Query(QStringLiteral("SELECT 面单号, 面单公司编码, 大头笔, 集包地, 三段码, 打印数据 "
                                   "FROM 电子面单 WHERE 订单ID=? AND 有效=1 ORDER BY ID DESC"),
                    {id});
    EwaybillNumber number;
    if (!row.Next()) return number;
    number.number = row.Text(QStringLiteral("面单号"));
    number.cp_code = row.Text(QStringLiteral("面单公司编码"));
    number.routing = {row.Text(QStringLiteral("大头笔")), row.Text(QStringLiteral("集包地")),
                      row.Text(QStringLiteral("三段码"))};
    number.print_data = row.Text(QStringLiteral("打印数据"));
    return number;
}

EwaybillApplication::EwaybillApplication(OrderStore& store, TopGateway& gateway, const EwaybillConfig& config,
                                         const EwaybillCarrier& carrier, const Clock& clock)
    : store_(store), gateway_(gateway), config_(config), carrier_(carrier), clock_(clock) {}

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
        Put(dto, "object_id", QString::number(parcel.ids.value(0)));
        json_object* order_info = json_object_new_object();
        Put(order_info, "order_channels_type", QStringLiteral("ALIBABA"));
        json_object* trades = json_object_new_array();
        for (const QString& number : parcel.order_numbers)
            json_object_array_add(trades, json_object_new_string(number.toUtf8().constData()));
        json_object_object_add(order_info, "trade_order_list", trades);
        json_object_object_add(dto, "order_info", order_info);
        json_object* package = json_object_new_object();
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
        json_object_object_add(to, "address", Address(r.province, r.city, r.district, {}, r.street));
        Put(to, "name", r.name);
        if (!r.mobile.isEmpty()) Put(to, "mobile", r.mobile);
        if (!r.phone.isEmpty()) Put(to, "phone", r.phone);
        json_object_object_add(dto, "recipient", to);
        Put(dto, "template_url",
            QStringLiteral("http://cloudprint.cainiao.com/template/standard/") +
                (carrier_.label_size == QLatin1String("100x180") ? QStringLiteral("201")
                                                                 : QStringLiteral("101")));
        json_object_array_add(dtos, dto);
    }
    json_object_object_add(request.get(), "trade_order_info_dtos", dtos);
    // The routing texts are printed by us: the print data comes unencrypted.
    json_object_object_add(request.get(), "need_encrypt", json_object_new_boolean(false));
    return QString::fromUtf8(json_object_to_json_string_ext(
        request.get(), JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE));
}

QList<EwaybillNumber> EwaybillApplication::Apply(const QList<EwaybillParcel>& parcels,
                                                 const EwaybillSender& sender, int parallelism,
                                                 const StoreWait& wait) {
    QList<EwaybillNumber> results(parcels.size());
    const QString carrier_name = config_.CarrierName(carrier_.cp_code);
    QList<int> pending;
    for (int p = 0; p < parcels.size(); ++p) {
        // Kept when every order of the parcel holds the same live number of this carrier.
        QSet<QString> held;
        int without = 0;
        EwaybillNumber stored;
        for (const qint64 id : parcels[p].ids) {
            const EwaybillNumber one = StoredEwaybill(store_, id);
            if (one.number.isEmpty()) {
                ++without;
            } else {
                held.insert(one.cp_code + QLatin1Char('/') + one.number);
                stored = one;
            }
        }
        if (without == parcels[p].ids.size()) {
            if (carrier_name.isEmpty())
                results[p].error = UnmappedCarrierText(carrier_.cp_code);
            else
                pending.append(p);
        } else if (without == 0 && held.size() == 1 && stored.cp_code == carrier_.cp_code) {
            results[p] = stored;
        } else {
            results[p].error =
                QStringLiteral("订单已有其他电子面单号（%1），请先回收单号").arg(stored.number);
        }
    }
    const QString now = DateTimeText(clock_.Now());
    for (int round = 0; round < kRounds && !pending.isEmpty(); ++round) {
        QList<QList<int>> batches;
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
        gateway_.AskAll(calls, parallelism, [&](qsizetype index, const TopAnswer& answer) {
            const QList<int>& batch = batches[index];
            if (!answer.reached) {
                // No answer: the service may have issued the numbers; asking again gets the same ones.
                again += batch;
                for (int p : batch) results[p].error = answer.ErrorText();
                return;
            }
            if (!answer.ok) {
                for (int p : batch) results[p].error = answer.ErrorText();
                return;
            }
            const JsonNode modules = TopList(answer.body.Member("modules"));
            for (int p : batch) {
                const QString object_id = QString::number(parcels[p].ids.value(0));
                EwaybillNumber number;
                for (qsizetype m = 0; m < modules.Size(); ++m) {
                    const JsonNode module = modules.At(m);
                    if (module.Member("object_id").Text() != object_id) continue;
                    number.number = module.Member("waybill_code").Text();
                    number.print_data = module.Member("print_data").Text();
                }
                if (number.number.isEmpty() || number.number == QLatin1String("0")) {
                    results[p].error = QStringLiteral("电子面单服务没有给出这个包裹的单号");
                    continue;
                }
                number.cp_code = carrier_.cp_code;
                number.routing = ReadRouting(number.print_data);
                number.fresh = true;
                QString why;
                if (RetryStoreWork(
                        store_, wait,
                        [&] { return StoreNumber(store_, parcels[p], number, carrier_name, now); }, &why)) {
                    results[p] = number;
                } else {
                    // Not stored: the next run asks again and gets this number back.
                    results[p].error = QStringLiteral("单号 %1 没能存入订单库：").arg(number.number) + why;
                }
            }
        });
        pending = again;
    }
    return results;
}

QStringList CancelEwaybills(OrderStore& store, const QList<qint64>& ids, const EwaybillConfig& config,
                            const std::function<TopGateway&(const QString& cp_code)>& gateway_of,
                            const StoreWait& wait, int* cancelled) {
    *cancelled = 0;
    QStringList failures;
    QSet<QString> done;
    for (const qint64 id : ids) {
        RecordCursor row =
            store.Query(QStringLiteral("SELECT 订单号, 订单状态 FROM 订单详表 WHERE ID=?"), {id});
        if (!row.Next()) continue;
        const QString order_number = row.Text(QStringLiteral("订单号"));
        const bool shipped = IsShippedList(ListForStatus(row.Text(QStringLiteral("订单状态"))));
        row.Close();
        const EwaybillNumber number = StoredEwaybill(store, id);
        if (number.number.isEmpty() || done.contains(number.number)) continue;
        if (shipped) {
            failures.append(order_number + QStringLiteral("：已发货的订单不能回收单号"));
            continue;
        }
        if (!config.Carrier(number.cp_code)) {
            failures.append(order_number +
                            QStringLiteral("：没有设置快递公司 %1 的电子面单账号").arg(number.cp_code));
            continue;
        }
        const TopAnswer answer = gateway_of(number.cp_code)
                                     .Ask(kCancel, {{QStringLiteral("cp_code"), number.cp_code},
                                                    {QStringLiteral("waybill_code"), number.number}});
        if (!answer.ok || !answer.body.Member("cancel_result").IsTrue()) {
            failures.append(
                order_number + QStringLiteral("：") +
                (answer.ok ? QStringLiteral("电子面单服务没有回收这个单号") : answer.ErrorText()));
            continue;
        }
        done.insert(number.number);
        ++*cancelled;
        QString why;
        if (!RetryStoreWork(
                store, wait,
                [&] {
                    OrderStore::Transaction transaction(store);
                    return transaction.Active() &&
                           store.Execute(
                               QStringLiteral("UPDATE 订单详表 SET 物流公司='', 运单号='' WHERE ID IN "
                                              "(SELECT 订单ID FROM 电子面单 WHERE 面单号=? AND 有效=1) "
                                              "AND 运单号=?"),
                               {number.number, number.number}) &&
                           store.Execute(QStringLiteral("UPDATE 电子面单 SET 有效=0 WHERE 面单号=?"),
                                         {number.number}) &&
                           transaction.Commit();
                },
                &why))
            failures.append(order_number + QStringLiteral("：单号已回收，但没能存入订单库：") + why);
    }
    return failures;
}

QList<qint64> RefundedWithEwaybill(OrderStore& store) {
    QList<qint64> ids;
    RecordCursor rows =
        store.Query(QStringLiteral("SELECT DISTINCT d.ID AS ID, d.订单状态 AS 订单状态 FROM 电子面单 e JOIN "
                                   "订单详表 d ON d.ID = e.订单ID WHERE e.有效=1"));
    while (rows.Next()) {
        const OrderListId list = ListForStatus(rows.Text(QStringLiteral("订单状态")));
        if (list == OrderListId::kRefunding || list == OrderListId::kClosed)
            ids.append(rows.Integer(QStringLiteral("ID")));
    }
    return ids;
}

}  // namespace oa
