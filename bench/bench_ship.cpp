// Shipping 500 orders against the simulated platform answering each call after 30 ms, one call at a time
// against the default parallelism. The floor of a run is calls x latency / parallelism.
// Usage: bench_ship PLATFORM_SIM
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "BenchSupport.h"
#include "common/Clock.h"
#include "common/DateTimeText.h"
#include "common/Notifier.h"
#include "config/Endpoints.h"
#include "config/IniFile.h"
#include "config/RunDirectory.h"
#include "market/alibaba/AlibabaMarketplace.h"
#include "platform/HttpClient.h"
#include "platform/OpenApi.h"
#include "platform/TokenService.h"
#include "platform/UserContext.h"
#include "shipping/BatchShipment.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

constexpr int kOrders = 500;
constexpr int kRounds = 3;
constexpr int kLatencyMs = 30;

qint64 OrderId(int i) {
    return qint64(9100000000000) + i;
}

// Every run ships orders of its own, so the platform never refuses one already shipped.
QString WriteSeed(const QTemporaryDir& dir) {
    QJsonArray orders;
    for (int i = 0; i < kOrders * kRounds * 2; ++i) {
        orders.append(QJsonObject{
            {QStringLiteral("id"), OrderId(i)},
            {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-1")},
            {QStringLiteral("status"), QStringLiteral("waitsellersend")},
            {QStringLiteral("buyerMemberId"), QStringLiteral("b%1").arg(i)},
            {QStringLiteral("orderEntries"), QJsonArray{QJsonObject{{QStringLiteral("id"), i}}}}});
    }
    const QJsonObject seed{
        {QStringLiteral("apps"),
         QJsonArray{QJsonObject{{QStringLiteral("appKey"), QStringLiteral("1000000")},
                                {QStringLiteral("appSecret"), QStringLiteral("test123")}}}},
        {QStringLiteral("sellers"),
         QJsonArray{QJsonObject{{QStringLiteral("loginId"), QStringLiteral("s")},
                                {QStringLiteral("memberId"), QStringLiteral("b2b-1")},
                                {QStringLiteral("appKey"), QStringLiteral("1000000")},
                                {QStringLiteral("accessToken"), QStringLiteral("at")},
                                {QStringLiteral("refreshToken"), QStringLiteral("rt")}}}},
        {QStringLiteral("orders"), orders}};
    const QString path = dir.filePath(QStringLiteral("seed.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(seed).toJson(QJsonDocument::Compact));
    return path;
}

// One whole run over orders [first, first + kOrders) in a fresh store; the wall time in milliseconds.
double Ship(const QString& gateway, int first, int parallelism) {
    QTemporaryDir dir;
    const RunDirectory run_dir(dir.path());
    Endpoints endpoints = Endpoints::Defaults();
    endpoints.gateway = gateway;
    SystemClock clock;
    bench::QuietNotifier notifier;
    QNetworkAccessManager network;
    HttpClient http(network, notifier, 30000);
    TokenService tokens(http, endpoints, run_dir, clock, notifier);
    UserContext user;
    user.user_name = QStringLiteral("s");
    user.app_key = QStringLiteral("1000000");
    user.app_secret = QStringLiteral("test123");
    user.member_id = QStringLiteral("b2b-1");
    user.access_token = QStringLiteral("at");
    WriteIni(run_dir.AccountsIni(), user.user_name, QStringLiteral("Accesstoken时间"),
             ChineseDateTimeText(clock.Now()));
    WriteIni(run_dir.CarrierIni(), QStringLiteral("中通快递"), QStringLiteral("id"), QStringLiteral("3"));
    QString error;
    auto store = OrderStore::Open(run_dir.UserDatabase(user.user_name), &error);
    QList<ShipmentOrder> orders;
    {
        OrderStore::Transaction transaction(*store);
        for (int i = first; i < first + kOrders; ++i) {
            const QString number = QString::number(OrderId(i));
            store->Append(QStringLiteral("订单详表"),
                          {{QStringLiteral("订单号"), number},
                           {QStringLiteral("订单状态"), QStringLiteral("waitsellersend")}});
            orders.append({number,
                           QString::number(i),
                           QStringLiteral("中通快递"),
                           QStringLiteral("ZT%1").arg(i),
                           QStringLiteral("b%1").arg(i),
                           {}});
        }
        transaction.Commit();
    }
    AlibabaMarketplace market(http, endpoints, tokens, user, run_dir);
    BatchShipment shipment({*store, market, run_dir, user.user_name, clock, parallelism});
    QElapsedTimer timer;
    timer.start();
    shipment.Run(orders, {});
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (shipment.Progress().successes != kOrders)
        std::fprintf(stderr, "%s\n", qPrintable(shipment.Progress().Text()));
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ship PLATFORM_SIM\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString seed = WriteSeed(dir);
    const bench::Simulator sim(
        QString::fromLocal8Bit(argv[1]),
        {QStringLiteral("--seed"), seed, QStringLiteral("--latency-ms"), QString::number(kLatencyMs)});
    const QString gateway = sim.Base();

    constexpr int kDefault = 4;
    QList<double> sequential, parallel;
    int first = 0;
    for (int round = 0; round < kRounds; ++round) {  // side by side, so drift hits both alike
        sequential.append(Ship(gateway, first, 1));
        first += kOrders;
        parallel.append(Ship(gateway, first, kDefault));
        first += kOrders;
    }
    bench::ParallelRuns{"ship_", sequential, parallel, kDefault, double(kOrders) * kLatencyMs}.Print();
    return 0;
}
