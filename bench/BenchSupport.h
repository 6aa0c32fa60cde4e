#pragma once

// What the benchmarks share: the median of runs, a notifier that only prints, and the simulated platform
// started on a free port with the latency it is to inject.
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <algorithm>
#include <cstdio>

#include "common/Notifier.h"

namespace bench {

inline double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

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
