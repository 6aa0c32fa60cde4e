#include "config/LastRun.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include "config/RunDirectory.h"

namespace oa {
namespace {

constexpr qint64 kLogKeptBytes = 1024 * 1024;

QMutex log_mutex;
QString log_file_path;

void WriteLogLine(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
                         (type == QtWarningMsg ? QStringLiteral("警告 ") : QStringLiteral("错误 ")) +
                         message + QLatin1Char('\n');
    const QMutexLocker lock(&log_mutex);
    QFile file(log_file_path);
    if (file.open(QIODevice::Append)) file.write(line.toUtf8());
    fprintf(stderr, "%s", line.toLocal8Bit().constData());
}

}  // namespace

LastRun::LastRun(const RunDirectory& run_dir)
    : mark_path_(run_dir.ConfigDir() + QStringLiteral("运行中")),
      log_path_(run_dir.ConfigDir() + QStringLiteral("程序日志.txt")) {
    ended_unexpectedly_ = QFileInfo::exists(mark_path_);
    QFile mark(mark_path_);
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8());
    // The log keeps its last part: a long life of warnings never fills the disk.
    QFile log(log_path_);
    if (log.size() > kLogKeptBytes && log.open(QIODevice::ReadOnly)) {
        log.seek(log.size() - kLogKeptBytes / 2);
        const QByteArray tail = log.readAll();
        log.close();
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) log.write(tail);
    }
}

LastRun::~LastRun() {
    QFile::remove(mark_path_);
}

QString LastRun::Notice(bool store_checked, const QString& store_problem) const {
    QString text = QStringLiteral("上次运行没有正常结束（可能被强制关闭或崩溃）。程序日志：") + log_path_;
    if (store_checked)
        text += QStringLiteral("\r\n订单数据库已检查，完好，没有订单丢失。");
    else
        text += QStringLiteral("\r\n订单数据库检查发现问题：") + store_problem +
                QStringLiteral("\r\n请先备份用户文件夹，再联系软件作者。");
    return text;
}

void LogMessagesTo(const QString& path) {
    {
        const QMutexLocker lock(&log_mutex);
        log_file_path = path;
    }
    qInstallMessageHandler(WriteLogLine);
}

}  // namespace oa
