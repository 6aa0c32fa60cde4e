#pragma once

// A private CUPS server for one test program (scripts/print-server), with a queue "OA-PDF" whose jobs land
// as PDF files in its out/ folder, and a thermal label queue "OA-LABEL" (CUPS's Zebra ZPL driver at 203 dpi)
// whose jobs land as ZPL in labels/. Start it before Qt first asks for printers: libcups reads the server
// once.
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

class PrintServer {
  public:
    explicit PrintServer(const QString& dir) : dir_(dir) {
        qputenv("CUPS_SERVER", (dir_ + QStringLiteral("/cups.sock")).toLocal8Bit());
        started_ = Run(QStringLiteral("start"));
    }
    ~PrintServer() { Run(QStringLiteral("stop")); }

    bool Started() const { return started_; }
    // The finished jobs, oldest first, as full paths.
    QStringList Jobs() const { return Files(QStringLiteral("/out"), QStringLiteral("job-*.pdf")); }
    QStringList LabelJobs() const { return Files(QStringLiteral("/labels"), QStringLiteral("job-*.zpl")); }

  private:
    QStringList Files(const QString& folder, const QString& pattern) const {
        QStringList jobs;
        const QDir out(dir_ + folder);
        for (const QString& name : out.entryList({pattern}, QDir::Files, QDir::Name))
            jobs.append(out.filePath(name));
        return jobs;
    }
    bool Run(const QString& command) const {
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(qEnvironmentVariable("OA_PRINT_SERVER_SCRIPT"), {command, dir_});
        return script.waitForFinished(30000) && script.exitCode() == 0;
    }

    QString dir_;
    bool started_ = false;
};
