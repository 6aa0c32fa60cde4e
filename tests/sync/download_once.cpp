// Runs one order download for the test seller against a simulator, as a process of its own, so a test can
// kill it at any moment: download_once RUN_DIR GATEWAY
#include <cstdio>

#include "support/ChildSeller.h"
#include "sync/OrderDownload.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ChildSeller seller(QCoreApplication::arguments());
    if (!seller.store) return 2;
    oa::OrderDownloader downloader(
        {*seller.store, seller.market, seller.run_dir, seller.user.user_name, seller.clock.Now(), 4});
    const auto result = downloader.Run(false, {});
    std::printf("stored %d result %d\n", downloader.StoredCount(), static_cast<int>(result));
    return 0;
}
