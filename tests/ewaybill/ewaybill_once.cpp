// Applies for the electronic waybills of every order in the test seller's store (the demo subscription's
// ZTO account), as a process of its own, so a test can kill it at any moment: ewaybill_once RUN_DIR SIM_BASE
#include <cstdio>

#include "ewaybill/EwaybillNumbers.h"
#include "ewaybill/EwaybillShop.h"
#include "ewaybill/TopGateway.h"
#include "orders/CommandDispatcher.h"
#include "store/StoreRetry.h"
#include "support/ChildSeller.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ChildSeller seller(QCoreApplication::arguments());
    if (!seller.store) return 2;
    QList<oa::EwaybillParcel> parcels;
    oa::RecordCursor row = seller.store->Query(QStringLiteral("SELECT * FROM 订单详表 ORDER BY ID"));
    while (row.Next()) {
        oa::EwaybillParcel parcel;
        parcel.ids = {row.Integer(QStringLiteral("ID"))};
        parcel.order_numbers = {row.Text(QStringLiteral("订单号"))};
        parcel.receiver = oa::ReceiverInfoParse(row.Text(QStringLiteral("收货人信息")));
        parcel.items = {{QStringLiteral("毛衣"), 2}};
        parcels.append(parcel);
    }
    row.Close();
    const oa::EwaybillConfig config = EwaybillShop::Config();
    oa::TopGateway gateway(seller.http,
                           {QCoreApplication::arguments().value(2) + QStringLiteral("/router/rest"),
                            config.app_key, config.app_secret, config.carriers[0].session},
                           seller.clock);
    oa::EwaybillApplication apply(*seller.store, gateway, config, config.carriers[0], seller.clock);
    const QList<oa::EwaybillNumber> numbers =
        apply.Apply(parcels, EwaybillShop::Sender(), 4, oa::StoreWait{0, 1});
    std::printf("%lld\n", static_cast<long long>(numbers.size()));
    return 0;
}
