// Runs one order download for the test seller against a simulator, as a process of its own, so a test can
// kill it at any moment: download_once RUN_DIR GATEWAY
#include <QCoreApplication>
#include <cstdio>

#include "store/OrderStore.h"
#include "support/PlatformClient.h"
#include "sync/OrderDownload.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) return 2;
    oa::RunDirectory run_dir(arguments[1]);
    oa::Endpoints endpoints = oa::Endpoints::Defaults();
    endpoints.gateway = arguments[2];
    oa::RecordingNotifier notifier;
    oa::SystemClock clock;
    QNetworkAccessManager network;
    oa::HttpClient http(network, notifier, 5000);
    oa::OpenApiClient api(http, endpoints);
    oa::TokenService tokens(http, endpoints, run_dir, clock, notifier);
    oa::UserContext user = oa::TestSeller(QStringLiteral("seller1"), clock.Now());
    QString error;
    auto store = oa::OrderStore::Open(run_dir.UserDatabase(user.user_name), &error);
    if (!store) return 1;
    oa::OrderDownloader downloader({*store, api, tokens, user, run_dir, clock.Now(), 4});
    const auto result = downloader.Run(false, {});
    std::printf("stored %d result %d\n", downloader.StoredCount(), static_cast<int>(result));
    return 0;
}
