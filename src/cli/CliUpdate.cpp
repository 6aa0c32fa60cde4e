/*
 * Checks for a newer build and installs it from the command line. It refuses builds that a package
 * manager updates, writes the configured update folder into UpdateIni, and reads it back as an
 * UpdateCheck. That check is run over an HttpClient bounded by the endpoint timeouts and answer
 * size. Every verdict except kNewer ends with a message and an exit code. kNewer first tests the
 * install root with UpdateInstaller, then runs the separate updater program and waits for it
 * without a time limit. The run counts as done only if the updater exits normally with code 0.
 */
#include "cli/CliUpdate.h"

#include <QDateTime>
#include <QProcess>
#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "update/UpdateCheck.h"
#include "update/UpdateInfo.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateLaunch.h"
#include "update/Version.h"

namespace oa {

int RunUpdate(const RunDirectory& run_dir, const QString& program_dir) {
    if (kUpdatedByPackageManager) {
        std::fprintf(stderr, "%s\n", qPrintable(kPackageManagerUpdateText));
        return kExitFailed;
    }
    const Endpoints endpoints = Endpoints::Load(run_dir);
    // The folder is written before UpdateCheck::Read, so the check reads the folder configured
    // now.
    WriteUpdateInfo(run_dir.UpdateIni(), endpoints.update_folder);
    UpdateCheck check = UpdateCheck::Read(run_dir.UpdateIni());
    StderrNotifier notifier;
    QNetworkAccessManager network;
    HttpClient http(network, notifier,
                    HttpLimits{endpoints.timeout_ms, endpoints.deadline_ms, endpoints.max_answer_bytes});
    const UpdateVerdict verdict =
        CheckThisInstallation(check, http, run_dir, program_dir, QDateTime::currentSecsSinceEpoch());
    switch (verdict) {
        case UpdateVerdict::kVersionError:
            std::fprintf(
                stderr, "%s\n",
                qPrintable(QStringLiteral("读取版本号错误，请先检查网络：") + check.RemoteAddress()));
            return kExitFailed;
        case UpdateVerdict::kUnsigned:
        case UpdateVerdict::kExpired:
        case UpdateVerdict::kStale:
            std::fprintf(stderr, "%s：%s\n", qPrintable(UpdateVerdictText(verdict)),
                         qPrintable(check.RemoteAddress()));
            return kExitFailed;
        case UpdateVerdict::kUpToDate:
            std::printf("%s\n", qPrintable(QStringLiteral("您的软件不需要更新。") + check.version));
            return kExitDone;
        case UpdateVerdict::kNewer:
            break;
    }
    const QString root = InstallRootOf(program_dir);
    // A non-empty text from Unsuitable means this install root cannot be updated; it is printed
    // and nothing is started.
    if (const QString unsuitable = UpdateInstaller(root).Unsuitable(); !unsuitable.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(unsuitable));
        return kExitFailed;
    }
    std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("正在升级到 ") + check.remote_text.trimmed()));
    QProcess updater;
    // The updater's output goes straight to this process's standard output and error.
    updater.setProcessChannelMode(QProcess::ForwardedChannels);
    updater.start(UpdaterProgram(program_dir), UpdaterArguments(check, root, false));
    // waitForFinished(-1) has no timeout. A crash, a non-zero exit or a failure to start all count
    // as failed.
    if (!updater.waitForFinished(-1) || updater.exitStatus() != QProcess::NormalExit ||
        updater.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("升级没有完成")));
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace oa
