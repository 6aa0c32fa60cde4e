// Downloading 1,000 new orders from the simulated platform with 30 ms per call, one detail call at a time
// against the default parallelism. The floor of a run is its number of calls x latency / parallelism.
// Usage: bench_order_download PLATFORM_SIM
#include <QCoreApplication>
#include <QElapsedTimer>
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
#include "store/OrderStore.h"
#include "sync/OrderDownload.h"

using namespace oa;

namespace {

constexpr int kOrders = 1000;
constexpr int kLatencyMs = 30;

QString WriteSeed(const QTemporaryDir& dir) {
    QJsonArray orders;
    for (int i = 1; i <= kOrders; ++i) {
        QJsonObject line{{QStringLiteral("id"), i},
                         {QStringLiteral("entryStatus"), QStringLiteral("waitsellersend")},
                         {QStringLiteral("price"), 1000},
                         {QStringLiteral("quantity"), 1},
                         {QStringLiteral("productName"), QStringLiteral("A1203 毛衣")}};
        orders.append(QJsonObject{{QStringLiteral("id"), 500000 + i},
                                  {QStringLiteral("sellerMemberId"), QStringLiteral("b2b-1")},
                                  {QStringLiteral("status"), QStringLiteral("waitsellersend")},
                                  {QStringLiteral("buyerMemberId"), QStringLiteral("b%1").arg(i)},
                                  {QStringLiteral("paidMinutesAgo"), 20000 - i},
                                  {QStringLiteral("orderEntries"), QJsonArray{line}}});
    }
    QJsonObject seller{{QStringLiteral("loginId"), QStringLiteral("s")},
                       {QStringLiteral("memberId"), QStringLiteral("b2b-1")},
                       {QStringLiteral("appKey"), QStringLiteral("1000000")},
                       {QStringLiteral("accessToken"), QStringLiteral("at")},
                       {QStringLiteral("refreshToken"), QStringLiteral("rt")}};
    QJsonObject app{{QStringLiteral("appKey"), QStringLiteral("1000000")},
                    {QStringLiteral("appSecret"), QStringLiteral("test123")}};
    const QJsonObject seed{{QStringLiteral("apps"), QJsonArray{app}},
                           {QStringLiteral("sellers"), QJsonArray{seller}},
                           {QStringLiteral("orders"), orders}};
    const QString path = dir.filePath(QStringLiteral("seed.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(seed).toJson(QJsonDocument::Compact));
    return path;
}

// One whole download into a fresh store; the wall time in milliseconds.
double Download(const QString& gateway, int parallelism) {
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
    QString error;
    auto store = OrderStore::Open(run_dir.UserDatabase(user.user_name), &error);
    AlibabaMarketplace market(http, endpoints, tokens, user, run_dir);
    OrderDownloader downloader({*store, market, run_dir, user.user_name, clock.Now(), parallelism});
    QElapsedTimer timer;
    timer.start();
    downloader.Run(false, {});
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (downloader.StoredCount() != kOrders)
        std::fprintf(stderr, "stored %d of %d\n", downloader.StoredCount(), kOrders);
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_order_download PLATFORM_SIM\n");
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
    for (int run = 0; run < 3; ++run) {  // side by side, so drift hits both alike
        sequential.append(Download(gateway, 1));
        parallel.append(Download(gateway, kDefault));
    }
    // Calls: the first list call, one per page, and one detail per order.
    const int pages = kOrders / 20 + (kOrders % 20 ? 1 : 0);
    const double list_calls = 1 + pages;
    bench::ParallelRuns{"", sequential, parallel, kDefault, (list_calls + kOrders) * kLatencyMs}.Print();
    return 0;
}
