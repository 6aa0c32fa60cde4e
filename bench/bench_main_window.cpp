// From the click on 登录 to the seven lists shown, as a seller meets it: the password checked on the
// account server (a private MariaDB with the demo accounts), the session started with a fresh token, and
// the main window over a store of 50,000 and of 200,000 orders paid in the last three days (the window's
// first filter shows them all), painted offscreen. Memory is read after the process has settled 1.5 s
// longer. Each login runs in a process of its own, five per size; the figures are medians.
// Usage: bench_main_window [platform-sim] (default: the one beside this program, for the public IP echo).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>

#include "BenchMariaDb.h"
#include "BenchOrders.h"
#include "BenchSupport.h"
#include "common/HeapTuning.h"
#include "config/AccountsFile.h"
#include "config/RunDirectory.h"
#include "config/ServerProfiles.h"
#include "gui/app/AppController.h"
#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/shell/AppSession.h"
#include "store/OrderStore.h"

using namespace oa;

namespace {

const QString kSeller = QStringLiteral("demo_seller");

void Wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Painted(QWidget* window) {
    return window && window->windowHandle() && window->windowHandle()->isExposed();
}

// The seller's computer before the program starts: the run directory, the server profile, today's token and
// the order file. Written by the parent, so the filling's memory is not the program's.
bool Prepare(const QString& root, int orders, int port) {
    const RunDirectory run_dir(root);
    if (!SeedRunDirectory(run_dir.Root(), ShareDirectory(QApplication::applicationDirPath()))) return false;
    ServerProfile profile;
    profile.name = QStringLiteral("测试服务器");
    profile.port = QString::number(port);
    profile.user = QStringLiteral("oa_app");
    profile.password = bench::kPassword;
    profile.database = QStringLiteral("qrx4418265_db");
    const ServerProfiles profiles(run_dir.ServerIni());
    if (profiles.Save(&profile) != ServerProfiles::SaveResult::kSaved ||
        !profiles.SetDefaultName(profile.name))
        return false;
    // Authorised today, so the session starts without a renewal, as on every login but the first of a day.
    if (!accounts_file::SaveToken(run_dir, kSeller, QStringLiteral("bench-token"),
                                  QStringLiteral("b2b-2201234567"), QDateTime::currentDateTime()))
        return false;
    QDir().mkpath(run_dir.UserFolder(kSeller));
    QString error;
    std::unique_ptr<OrderStore> store = OrderStore::Open(run_dir.UserDatabase(kSeller), &error);
    if (!store || !bench::StoreOrderRows(*store, 0, orders, orders, 2, QDateTime::currentDateTime())) {
        std::fprintf(stderr, "the store could not be filled\n");
        return false;
    }
    return true;
}

int One(const QString& root, const QString& sim_base) {
    AppSession session;
    session.run_dir = RunDirectory(root);
    session.endpoints.gateway = sim_base;
    session.endpoints.ip_echo = sim_base + QStringLiteral("/ip");
    bool asked = false;
    session.message_boxes.SetAnswerer([&asked](const MessageRequest& request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        asked = true;
        return 0;
    });

    AppController controller(session);
    controller.ShowLogin();
    LoginWindow* login = controller.Login();
    while (!Painted(login)) QApplication::processEvents();
    Wait(500);  // the seller reads the window; the public IP comes in meanwhile
    login->findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(kSeller);
    login->findChild<QLineEdit*>(QStringLiteral("密码编辑框"))->setText(QStringLiteral("demo123"));
    const double before = bench::ResidentMib();

    QElapsedTimer timer;
    timer.start();
    login->findChild<QPushButton*>(QStringLiteral("确定按钮"))->click();
    MainWindow* main = controller.Main();
    if (!main) {
        std::fprintf(stderr, "the login did not open the main window\n");
        return 1;
    }
    while (!Painted(main)) QApplication::processEvents();
    QApplication::processEvents();  // the first paint
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    Wait(1500);
    // One line for the parent: the time, the memory settled, the part of it that is the process's own
    // (not file pages: libraries, fonts, the order file's map), and the memory at the login window.
    std::printf("%.1f %.1f %.1f %.1f\n", ms, bench::ResidentMib(), bench::ResidentMib("RssAnon:"), before);
    return asked ? 1 : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    oa::KeepFreedMemoryForReuse();  // as the programs do
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--one")); at >= 0)
        return One(arguments.value(at + 1), arguments.value(at + 2));
    const bench::MariaDbServer server(/*demo_accounts=*/true);
    if (!server.Started()) return 1;
    const QString sim_program = arguments.size() > 1 && !arguments[1].startsWith(QLatin1Char('-'))
                                    ? arguments[1]
                                    : QApplication::applicationDirPath() + QStringLiteral("/platform-sim");
    const bench::Simulator sim(sim_program, {});
    constexpr int kRounds = 5;
    for (const int orders : {50000, 200000}) {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("run"));
        if (!Prepare(root, orders, server.Port())) return 1;
        QList<double> ms, settled, own, login;
        for (int round = 0; round < kRounds; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QApplication::applicationFilePath(), {QStringLiteral("--one"), root, sim.Base()});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) return 1;
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() != 4) return 1;
            ms.append(figures[0].toDouble());
            settled.append(figures[1].toDouble());
            own.append(figures[2].toDouble());
            login.append(figures[3].toDouble());
        }
        const int k = orders / 1000;
        std::printf("figure login_to_lists_%dk_ms %.0f ms\n", k, bench::Median(ms));
        std::printf("figure rss_lists_settled_%dk_mib %.1f MiB\n", k, bench::Median(settled));
        std::printf("figure anon_lists_settled_%dk_mib %.1f MiB\n", k, bench::Median(own));
        std::printf("figure rss_login_window_%dk_mib %.1f MiB\n", k, bench::Median(login));
        std::fflush(stdout);
    }
    return 0;
}
