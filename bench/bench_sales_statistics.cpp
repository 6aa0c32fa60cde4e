// The statistics window's 30-day view over a shop of 200,000 orders paid over a year (about 16,400 in the
// range, two lines each), or as many as the first argument says: ReadSalesFigures against a bare pass that
// reads each of the range's orders and each of their lines once, written here on a connection of its own,
// alternated run by run, median of the pairs' ratios.
// Usage: bench_sales_statistics [ORDERS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchOrders.h"
#include "BenchSupport.h"
#include "orders/OrderLineRows.h"
#include "stats/SalesStatistics.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kSpreadDays = 365;
constexpr int kPairs = 9;

double Ms(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int orders = argc > 1 ? QByteArray(argv[1]).toInt() : 200000;
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    QString error;
    std::unique_ptr<OrderStore> store = OrderStore::Open(dir.filePath(QStringLiteral("shop.db")), &error);
    if (!store || !bench::StoreOrderRows(*store, 0, orders, orders, kSpreadDays, now)) {
        std::fprintf(stderr, "the store could not be filled: %s\n",
                     qPrintable(store ? store->LastError() : error));
        return 1;
    }
    // Receivers across six provinces, and the stalls of the products.
    bool ok =
        store->Execute(QStringLiteral("UPDATE 订单详表 SET 收货人地址 = CASE ID % 6 WHEN 0 THEN '浙江省 "
                                      "杭州市 西湖区' WHEN 1 THEN '广东省 广州市 "
                                      "天河区' WHEN 2 THEN '江苏省 苏州市 姑苏区' WHEN 3 THEN '上海市 上海市 "
                                      "浦东新区' WHEN 4 THEN '北京 北京市 "
                                      "朝阳区' ELSE '四川省 成都市 武侯区' END"));
    for (int i = 0; ok && i < 100; ++i)
        ok = store->Execute(
            QStringLiteral("INSERT INTO 宝贝档口对应表 (宝贝名称, 宝贝简称, 供货商) VALUES (?, ?, ?)"),
            {QStringLiteral("A12%1 韩版宽松圆领毛衣女").arg(i, 2, 10, QLatin1Char('0')),
             QStringLiteral("毛衣%1").arg(i), QStringLiteral("档口%1").arg(i % 8)});
    // The line rows, as the downloads write them with every page.
    ok = ok && FillMissingOrderLines(*store, QStringLiteral("0000"), QStringLiteral("9999"), &error);
    if (!ok) {
        std::fprintf(stderr, "the shop could not be set up: %s %s\n", qPrintable(store->LastError()),
                     qPrintable(error));
        return 1;
    }

    const SalesRange range = RangeOf(SalesPeriod::kThirtyDays, now.date());
    SalesFigures figures;
    const auto ours = [&] {
        if (!ReadSalesFigures(*store, range, &figures, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    };
    // The floor: every order of the range and every line of theirs read once, nothing summed.
    QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    bare.setDatabaseName(dir.filePath(QStringLiteral("shop.db")));
    if (!bare.open()) return 1;
    qint64 rows_read = 0;
    const auto floor = [&] {
        for (const QString& sql :
             {QStringLiteral(
                  "SELECT 付款时间, 数量, 商品总价, 订单状态, 收货人地址 FROM 订单详表 WHERE 付款时间 "
                  ">= ? AND 付款时间 < ?"),
              QStringLiteral(
                  "SELECT l.宝贝名称, l.数量, l.金额分 FROM 订单详表 d JOIN 订单商品 l ON l.订单号 = "
                  "d.订单号 WHERE d.付款时间 >= ? AND d.付款时间 < ?")}) {
            QSqlQuery query(bare);
            query.setForwardOnly(true);
            query.prepare(sql);
            query.addBindValue(range.FromText());
            query.addBindValue(range.ToText());
            query.exec();
            const int columns = query.record().count();
            while (query.next())
                for (int c = 0; c < columns; ++c) rows_read += query.value(c).isNull() ? 0 : 1;
        }
    };
    ours();  // warm: the page cache and the statements
    floor();
    QList<double> ours_ms;
    QList<double> ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
        const double a = Ms(ours);
        const double b = Ms(floor);
        ours_ms.append(a);
        ratios.append(a / b);
    }
    std::printf("# %lld orders in the range, %lld products ranked\n", static_cast<long long>(figures.orders),
                static_cast<long long>(figures.top_by_pieces.size()));
    const QString size = orders % 1000000 == 0 ? QStringLiteral("%1m").arg(orders / 1000000)
                         : orders % 1000 == 0  ? QStringLiteral("%1k").arg(orders / 1000)
                                               : QString::number(orders);
    std::printf("figure stats_30_days_%s_ms %.2f ms\n", qPrintable(size), bench::Median(ours_ms));
    std::printf("ratio stats_vs_bare_pass %.2f\n", bench::Median(ratios));
    return 0;
}
