#pragma once

// What the benchmarks share: the median of runs, a notifier that only prints, and the simulated platform
// started on a free port with the latency it is to inject.
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/Notifier.h"

namespace bench {

inline double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

// Has glibc merge the small blocks freed so far, which it does at the next large request: without it, a
// timed part pays for what the part timed before it freed.
inline void SettleHeap() {
    void* volatile block = std::malloc(64 * 1024);
    std::free(block);
}

// The process's resident memory now, in MiB (or the part of it /proc/self/status names, "RssAnon:" the
// process's own, without file pages); -1 when it cannot be read.
inline double ResidentMib(const QByteArray& field = "VmRSS:") {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').front().toDouble() / 1024.0;
    return -1;
}

// The median wall time of runs of work, in milliseconds, after one run to warm up.
inline double MedianMs(int runs, const std::function<void()>& work) {
    work();
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return Median(times);
}

// The figures of a run one call at a time against one at the default parallelism, and their ratios to the
// floors (calls x latency / parallelism). A run faster than its floor did not wait for the latency it claims:
// then the figures measure something else, and no ratio is printed.
struct ParallelRuns {
    const char* name;  // the ratios' prefix, "" for none
    QList<double> sequential;
    QList<double> parallel;
    int parallelism = 4;
    double floor_sequential = 0;

    void Print() const {
        const double seq = Median(sequential);
        const double def = Median(parallel);
        const double floor_default = floor_sequential / parallelism;
        std::printf("figure %sparallelism_1 %.0f ms\n", name, seq);
        std::printf("figure %sparallelism_%d %.0f ms\n", name, parallelism, def);
        std::printf("figure floor_parallelism_1 %.0f ms\n", floor_sequential);
        std::printf("figure floor_parallelism_%d %.0f ms\n", parallelism, floor_default);
        if (seq < floor_sequential || def < floor_default) {
            std::printf("refused: a run beat its floor, so the latency was not injected; no ratios\n");
            return;
        }
        std::printf("ratio %ssequential_vs_floor %.2f\n", name, seq / floor_sequential);
        std::printf("ratio %sdefault_vs_floor %.2f\n", name, def / floor_default);
        std::printf("ratio %ssequential_vs_default %.2f\n", name, seq / def);
    }
};

#ifdef OA_PRINT_SERVER_SCRIPT
// The private print server's folder in dir, named to libcups (and the children, which inherit it) before Qt
// first asks for printers: libcups reads its server once. keep_inherited: a child keeps its parent's server.
inline QString UsePrivatePrintServer(const QTemporaryDir& dir, bool keep_inherited = false) {
    const QString print_dir = dir.filePath(QStringLiteral("cups"));
    if (!keep_inherited || qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        qputenv("CUPS_SERVER", (print_dir + QStringLiteral("/cups.sock")).toLocal8Bit());
    return print_dir;
}

// Starts or stops the project's private print server (OA-PDF, OA-LABEL) in dir.
inline bool PrintServer(const QString& command, const QString& dir) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(OA_PRINT_SERVER_SCRIPT), {command, dir});
    return script.waitForFinished(30000) && script.exitCode() == 0;
}
#endif

class QuietNotifier : public oa::Notifier {
  public:
    void Notify(const QString& text, const QString&) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

class Simulator {
  public:
    Simulator(const QString& program, const QStringList& options) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        process_.start(program, QStringList{QStringLiteral("--port"), QString::number(port_)} + options);
        while (process_.state() != QProcess::NotRunning &&
               !process_.readAllStandardOutput().contains("listening"))
            process_.waitForReadyRead(200);
    }
    ~Simulator() {
        process_.kill();
        process_.waitForFinished();
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

  private:
    QProcess process_;
    int port_ = 0;
};

}  // namespace bench
