// The program's start as a seller meets it, timed as a whole process on a fresh run directory each time:
// to the first paint of the login window ("--quit-when-shown"), against the same process stopped just before
// the window is made ("--quit-before-window": the libraries, the application object, the run directory),
// alternated run by run, medians. The resident memory at the login window is printed beside it. The window
// system is the one the environment gives (offscreen when none).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"

namespace {

constexpr int kPairs = 9;

// Milliseconds to the process's end, and the memory it printed.
double Run(const QString& program, const QString& flag, double* rss_mib) {
    QTemporaryDir root;
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, {QStringLiteral("--root"), root.path(), flag});
    process.waitForFinished(60000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() >= 3 && words[1] == "rss_kb") *rss_mib = words[2].toDouble() / 1024.0;
    }
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orderassistant");
    double rss = 0;
    double floor_rss = 0;
    Run(program, QStringLiteral("--quit-when-shown"), &rss);  // warm the file cache
    QList<double> shown;
    QList<double> ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
        const double ours = Run(program, QStringLiteral("--quit-when-shown"), &rss);
        const double floor = Run(program, QStringLiteral("--quit-before-window"), &floor_rss);
        shown.append(ours);
        ratios.append(ours / floor);
    }
    std::printf("# window system: %s\n", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                             ? "xcb"
                                             : qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("figure startup_login_ms %.1f ms\n", bench::Median(shown));
    std::printf("figure rss_login_mib %.1f MiB\n", rss);
    std::printf("figure rss_before_window_mib %.1f MiB\n", floor_rss);
    std::printf("ratio startup_vs_before_window %.2f\n", bench::Median(ratios));
    return 0;
}
