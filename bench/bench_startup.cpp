// The program's start as a seller meets it, timed from outside: the program (a fresh run directory each
// time, so the login window opens) and a trivial Qt widgets program are started alternately on the X server
// the environment names (run it under xvfb-run), and the window server is asked every millisecond whether a
// window of the process (_NET_WM_PID) is mapped. Medians of 10 rounds each, their ratio, and the resident
// memory of each process 3 s after its window mapped, when it has settled.
// Usage: xvfb-run -a bench_startup
#include <signal.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BenchSupport.h"

namespace {

constexpr int kRounds = 10;

struct XConnection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pid_atom = 0;

    bool Open() {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) return false;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const char name[] = "_NET_WM_PID";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr),
            &std::free);
        if (!atom) return false;
        pid_atom = atom->atom;
        return true;
    }
    ~XConnection() {
        if (connection) xcb_disconnect(connection);
    }

    // A top-level window of the process is mapped.
    bool Mapped(qint64 pid) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
                xcb_get_property_reply(
                    connection,
                    xcb_get_property(connection, 0, children[i], pid_atom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
                &std::free);
            if (!property || xcb_get_property_value_length(property.get()) != 4 ||
                *static_cast<const quint32*>(xcb_get_property_value(property.get())) != pid)
                continue;
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(connection,
                                                xcb_get_window_attributes(connection, children[i]), nullptr),
                &std::free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) return true;
        }
        return false;
    }
};

double ResidentMibOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return -1;
}

// Milliseconds from the start to the mapped window, and the memory once settled; -1 when no window came.
double Start(XConnection& x, const QString& program, const QStringList& arguments, double* rss_mib) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    double ms = -1;
    if (process.waitForStarted(10000)) {
        while (timer.elapsed() < 30000 && process.state() == QProcess::Running) {
            if (x.Mapped(process.processId())) {
                ms = double(timer.nsecsElapsed()) / 1e6;
                break;
            }
            QThread::usleep(1000);
        }
    }
    if (ms >= 0) {
        QThread::msleep(3000);
        *rss_mib = ResidentMibOf(process.processId());
    }
    process.kill();
    process.waitForFinished(5000);
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    XConnection x;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !x.Open()) {
        std::fprintf(stderr, "no X server: run it under xvfb-run -a\n");
        return 2;
    }
    qunsetenv("QT_QPA_PLATFORM");
    const QString dir = QCoreApplication::applicationDirPath();
    const QString ours = dir + QStringLiteral("/orderassistant");
    const QString trivial = dir + QStringLiteral("/trivial_window");
    double rss = 0;
    double trivial_rss = 0;
    QTemporaryDir warm;
    Start(x, ours, {QStringLiteral("--root"), warm.path()},
          &rss);  // the file cache, as a second start finds it
    Start(x, trivial, {}, &trivial_rss);
    QList<double> our_ms;
    QList<double> trivial_ms;
    QList<double> our_rss;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir root;
        const double a = Start(x, ours, {QStringLiteral("--root"), root.path()}, &rss);
        const double b = Start(x, trivial, {}, &trivial_rss);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a window did not map\n");
            return 1;
        }
        our_ms.append(a);
        trivial_ms.append(b);
        our_rss.append(rss);
    }
    const double ours_median = bench::Median(our_ms);
    const double trivial_median = bench::Median(trivial_ms);
    std::printf("figure startup_login_window_ms %.1f ms\n", ours_median);
    std::printf("figure trivial_window_ms %.1f ms\n", trivial_median);
    std::printf("ratio startup_vs_trivial_window %.2f\n", ours_median / trivial_median);
    std::printf("figure rss_login_settled_mib %.1f MiB\n", bench::Median(our_rss));
    std::printf("figure rss_trivial_window_settled_mib %.1f MiB\n", trivial_rss);
    return 0;
}
