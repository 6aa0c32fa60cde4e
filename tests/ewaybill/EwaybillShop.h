/*
 * Builds a test seller wired to the platform simulator: the constructor seeds the run directory,
 * points the waybill gateway at the simulator's router, saves Config as the user's e-waybill
 * settings and writes the orders in one transaction. Orders and Parcels read those rows back and
 * group them as an application run would. Gateway and Sender supply the credentials and sender to
 * call with. LiveNumbers and WaybillState let a test set the numbers the store holds against the
 * service's own count.
 */
#pragma once

// A seller with electronic waybills set up against one simulator (addresses as long as real ones: a call of
// ten parcels is a form of some 16 KB): the demo subscription's app keys and
// session, two carriers (ZTO on OA-PDF, YTO on the label queue), and orders in the store, optionally in
// pairs that merge (same buyer and receiver).
#include <QJsonDocument>
#include <QJsonObject>

#include "config/UserSettings.h"
#include "ewaybill/EwaybillNumbers.h"
#include "ewaybill/TopGateway.h"
#include "orders/CommandDispatcher.h"
#include "store/OrderStore.h"
#include "support/OrderFixtures.h"
#include "support/PlatformClient.h"

inline QString EOrderNumber(int i) {
    // A fixed base plus i, so order 1 is the base plus one and numbers rise with i without
    // repeating.
    return QString::number(qint64(2301000000500000) + i);
}

struct EwaybillShop {
    oa::Client client;
    std::unique_ptr<oa::OrderStore> store;

    // orders 1..count; orders 2k-1 and 2k for k <= pairs go to one receiver and buyer.
    EwaybillShop(PlatformSim& sim, int count, int pairs = 0) : client(sim) {
        // Seeding comes first: the store below is opened at the user database path inside this run
        // directory.
        oa::SeedRunDirectory(client.run_dir.Root(), qEnvironmentVariable("OA_RUN_DIR"));
        // Gateway builds its gateway on this endpoint, so every call from a shop reaches the
        // simulator.
        client.endpoints.waybill_gateway = sim.Base() + QStringLiteral("/router/rest");
        QString error;
        store = oa::OrderStore::Open(client.run_dir.UserDatabase(client.user.user_name), &error);
        oa::UserSettings settings(client.run_dir, client.user.user_name);
        // Saved so code that reads the user's settings rather than calling Config finds the same
        // two carriers.
        settings.SetEwaybill(Config());
        settings.Save();
        // All inserts share one transaction, made visible together by the Commit after the loop.
        oa::OrderStore::Transaction transaction(*store);
        for (int i = 1; i <= count; ++i) {
            // With pairs=2, i=1,2 give who=1, i=3,4 give who=2, i=5 gives 5. Paired values never
            // exceed pairs and unpaired ones exceed 2*pairs, so only the pairs collide: 25 orders
            // with 2 pairs give 23 receivers.
            const int who = i <= 2 * pairs ? (i + 1) / 2 : i;
            // The phone pads who to four digits, so who=1 gives 13900000001.
            AddOrder(*store, EOrderNumber(i), QStringLiteral("waitsellersend"), QDateTime::currentDateTime(),
                     {{QStringLiteral("买家会员名"), QStringLiteral("buyer%1").arg(who)},
                      {QStringLiteral("收货人信息"),
                       QStringLiteral("李四%1, 1390000%2, , 江苏省 苏州市 姑苏区 观前街%1号 "
                                      "星湖街328号创意产业园12栋3单元1502室(215000)")
                           .arg(who)
                           .arg(who, 4, 10, QLatin1Char('0'))},
                      {QStringLiteral("子数量"), QStringLiteral("2")}});
        }
        transaction.Commit();
    }

    static oa::EwaybillConfig Config() {
        oa::EwaybillConfig config;
        config.app_key = QStringLiteral("oa-waybill-demo");
        config.app_secret = QStringLiteral("oa-waybill-demo-secret");
        const oa::WaybillAddress from{QStringLiteral("浙江省"), QStringLiteral("杭州市"),
                                      QStringLiteral("滨江区"), QStringLiteral("长河街道"),
                                      QStringLiteral("江南大道 588 号")};
        oa::EwaybillCarrier zto{QStringLiteral("ZTO"),
                                QStringLiteral("demo-waybill-session"),
                                QStringLiteral("571001"),
                                QStringLiteral("杭州滨江网点"),
                                from,
                                QStringLiteral("76x130"),
                                QStringLiteral("OA-PDF"),
                                QString()};
        // Copied from ZTO, so YTO keeps the same session, branch name and sender address. Only
        // code, branch code, label size and printer differ.
        oa::EwaybillCarrier yto = zto;
        yto.cp_code = QStringLiteral("YTO");
        yto.branch_code = QStringLiteral("571088");
        yto.label_size = QStringLiteral("100x180");
        yto.printer = QStringLiteral("OA-LABEL");
        config.carriers = {zto, yto};
        return config;
    }

    // The default session is Config's carrier session. Another value lets a test see the service
    // refuse it.
    oa::TopGateway Gateway(const QString& session = QStringLiteral("demo-waybill-session")) {
        return oa::TopGateway(client.http,
                              {client.endpoints.waybill_gateway, QStringLiteral("oa-waybill-demo"),
                               QStringLiteral("oa-waybill-demo-secret"), session},
                              client.clock);
    }

    QList<oa::WaybillOrder> Orders() {
        QList<oa::WaybillOrder> orders;
        oa::RecordCursor row = store->Query(QStringLiteral("SELECT * FROM 订单详表 ORDER BY ID"));
        while (row.Next()) {
            oa::WaybillOrder order;
            order.id = row.Integer(QStringLiteral("ID"));
            order.order_number = row.Text(QStringLiteral("订单号"));
            order.buyer = row.Text(QStringLiteral("买家会员名"));
            order.receiver = row.Text(QStringLiteral("收货人信息"));
            // Keyed by buyer and receiver only, so paired orders share a key here.
            order.merge_key = oa::MergeKey(order.buyer, order.receiver);
            order.product_names = row.Text(QStringLiteral("宝贝名称"));
            order.line_quantities = row.Text(QStringLiteral("子数量"));
            order.attributes = QStringLiteral("0|");
            order.quantity = row.Text(QStringLiteral("数量"));
            orders.append(order);
        }
        return orders;
    }

    // The parcels of the orders, merged by receiver or one per order.
    QList<oa::EwaybillParcel> Parcels(bool merge) {
        const QList<oa::WaybillOrder> orders = Orders();
        QList<oa::EwaybillParcel> parcels;
        // Each group is a list of indexes into orders. All of a group's ids and order numbers go
        // on one parcel.
        for (const QList<int>& group : oa::WaybillGroups(orders, merge)) {
            oa::EwaybillParcel parcel;
            for (int i : group) {
                parcel.ids.append(orders[i].id);
                parcel.order_numbers.append(orders[i].order_number);
            }
            parcel.receiver = oa::ReceiverInfoParse(oa::WaybillReceiver(orders, group, merge));
            // Every parcel gets the same item, whatever the rows' product names.
            parcel.items = {{QStringLiteral("毛衣"), 2}};
            parcels.append(parcel);
        }
        return parcels;
    }

    static oa::EwaybillSender Sender() {
        // The sender ships from the ZTO carrier's branch address.
        return {QStringLiteral("王五"), QStringLiteral("13700000000"), QString(),
                Config().carriers[0].address};
    }

    // Every live number each order holds (an order must never hold two).
    QMap<qint64, QStringList> LiveNumbers() {
        QMap<qint64, QStringList> numbers;
        // Only rows with 有效=1 count, so a recycled number drops out. A merged parcel's number is
        // listed under each of its order IDs.
        oa::RecordCursor row =
            store->Query(QStringLiteral("SELECT 订单ID, 面单号 FROM 电子面单 WHERE 有效=1"));
        while (row.Next())
            numbers[row.Integer(QStringLiteral("订单ID"))].append(row.Text(QStringLiteral("面单号")));
        return numbers;
    }
};

// The service's own count of what it issued.
inline QJsonObject WaybillState(PlatformSim& sim) {
    // Unparsable output gives an empty object, so every count read from it comes back as 0.
    return QJsonDocument::fromJson(sim.Control("GET", QStringLiteral("/__sim/waybills"))).object();
}
