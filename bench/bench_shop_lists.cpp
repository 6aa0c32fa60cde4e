// The seven lists of a seller with three shops of 70,000 orders each, against the same fill of one shop of
// 210,000 (the shop column's cost), and the shop filter: one shop's orders read into the lists, against
// the fill of all three.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchOrders.h"
#include "BenchSupport.h"
#include "orders/OrderLists.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

const QDateTime kNow = QDateTime::currentDateTime();
constexpr int kOrders = 210000;
constexpr int kDays = 59;

std::unique_ptr<OrderStore> MakeStore(const QString& path, bool three_shops) {
    QString error;
    auto store = OrderStore::Open(path, &error);
    bool ok = store && bench::StoreOrderRows(*store, 0, kOrders, kOrders, kDays, kNow);
    // Every third order to each shop: interleaved in time, as three shops' orders arrive.
    if (ok && three_shops)
        ok =
            store->Execute(QStringLiteral("UPDATE 订单详表 SET 店铺 = CASE ID % 3 WHEN 0 THEN '' WHEN 1 THEN "
                                          "'factory_shop' ELSE 'brand_shop' END"));
    if (!ok)
        std::fprintf(stderr, "the store could not be filled: %s\n",
                     qPrintable(store ? store->LastError() : error));
    return ok ? std::move(store) : nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    auto one = MakeStore(dir.filePath(QStringLiteral("one.db")), false);
    auto three = MakeStore(dir.filePath(QStringLiteral("three.db")), true);
    if (!one || !three) return 1;
    const QString sql = PaidSinceSql();
    const QVariantList values = PaidSinceValues(kNow, 60);
    OrderLists one_lists;
    OrderLists shop_lists;
    shop_lists.SetShops({{QString(), QStringLiteral("本店")},
                         {QStringLiteral("factory_shop"), QStringLiteral("工厂店")},
                         {QStringLiteral("brand_shop"), QStringLiteral("品牌店")}},
                        true);
    QString filter_sql = sql;
    QVariantList filter_values = values;
    LimitToShop(QStringLiteral("1688"), QStringLiteral("factory_shop"), &filter_sql, &filter_values);
    OrderLists filter_lists;

    // Alternated run by run, so a load that comes and goes moves all alike; ratios are medians of pairs.
    QList<double> one_ms, shops_ms, filter_ms, pair_ratios, filter_ratios;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        one_lists.Fill(*one, sql, values);
        const double one_run = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        shop_lists.Fill(*three, sql, values);
        const double shops_run = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        filter_lists.Fill(*three, filter_sql, filter_values);
        const double filter_run = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents();
        if (run == 0) continue;  // warm-up
        one_ms.append(one_run);
        shops_ms.append(shops_run);
        filter_ms.append(filter_run);
        pair_ratios.append(shops_run / one_run);
        filter_ratios.append(filter_run / shops_run);
    }
    int rows = 0;
    for (int i = 0; i < kOrderListCount; ++i)
        rows += filter_lists.List(static_cast<OrderListId>(i)).rowCount();
    std::printf("figure shop_filter_rows %d rows\n", rows);
    std::printf("figure fill_one_shop_210k %.2f ms\n", bench::Median(one_ms));
    std::printf("figure fill_three_shops_3x70k %.2f ms\n", bench::Median(shops_ms));
    std::printf("figure shop_filter_fill_70k %.2f ms\n", bench::Median(filter_ms));
    std::printf("ratio shops_fill_vs_one_shop %.2f\n", bench::Median(pair_ratios));
    std::printf("ratio shop_filter_vs_all_shops_fill %.2f\n", bench::Median(filter_ratios));
    return 0;
}
