// The main window as a seller opens it after the login, on a store of 50,000 and of 200,000 orders paid in
// the last three days (the window's first filter shows them all): from the window's construction to its
// first paint with the lists filled (offscreen), and the resident memory then. Each size runs in a process
// of its own, so one's memory is not counted in the other's.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>

#include "BenchOrders.h"
#include "BenchSupport.h"
#include "common/HeapTuning.h"
#include "config/RunDirectory.h"
#include "gui/app/MainWindow.h"
#include "gui/shell/AppSession.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

int One(int orders) {
    QTemporaryDir dir;
    AppSession session;
    session.run_dir = RunDirectory(dir.path());
    session.user.user_name = QStringLiteral("seller");
    QDir().mkpath(session.run_dir.UserFolder(session.user.user_name));
    {
        QString error;
        std::unique_ptr<OrderStore> store =
            OrderStore::Open(session.run_dir.UserDatabase(session.user.user_name), &error);
        if (!store || !bench::StoreOrderRows(*store, 0, orders, orders, 2, QDateTime::currentDateTime())) {
            std::fprintf(stderr, "the store could not be filled\n");
            return 1;
        }
    }
    const double before = bench::ResidentMib();
    QElapsedTimer timer;
    timer.start();
    MainWindow main(session);
    main.show();
    while (!main.windowHandle() || !main.windowHandle()->isExposed()) QApplication::processEvents();
    QApplication::processEvents();  // the first paint
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("figure main_window_%dk_ms %.0f ms\n", orders / 1000, ms);
    std::printf("figure rss_main_window_%dk_mib %.1f MiB\n", orders / 1000, bench::ResidentMib());
    std::printf("figure rss_before_main_window_%dk_mib %.1f MiB\n", orders / 1000, before);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    oa::KeepFreedMemoryForReuse();  // as the programs do
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--one")); at >= 0)
        return One(arguments.value(at + 1).toInt());
    for (const int orders : {50000, 200000}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QApplication::applicationFilePath(), {QStringLiteral("--one"), QString::number(orders)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) return 1;
    }
    return 0;
}
