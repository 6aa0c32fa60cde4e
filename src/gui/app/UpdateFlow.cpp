/*
 * Checks for an update and, if the user agrees, starts a separate updater program and quits. An
 * install updated by a package manager stops at once, with a message only when the user asked.
 * asked only adds the messages for outcomes with nothing to do; the problem verdicts are shown
 * either way.
 */
#include "gui/app/UpdateFlow.h"

#include <QApplication>

#include "gui/shell/AppSession.h"
#include "update/UpdateCheck.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateLaunch.h"

namespace oa {

void CheckForUpdate(AppSession& session, bool asked) {
    MessageBoxes& boxes = session.message_boxes;
    if (session.updated_by_package_manager) {
        if (asked)
            boxes.OwnerMessageBox(kPackageManagerUpdateText, MessageButtons::kOk, QStringLiteral("提示"));
        return;
    }
    UpdateCheck check = UpdateCheck::Read(session.run_dir.UpdateIni());
    // An empty program_dir falls back to the running executable's directory.
    const QString program_dir =
        session.program_dir.isEmpty() ? QApplication::applicationDirPath() : session.program_dir;
    // The current time is passed as seconds since the epoch, read from the session clock.
    const UpdateVerdict verdict = CheckThisInstallation(check, session.Http(), session.run_dir, program_dir,
                                                        session.clock->Now().toSecsSinceEpoch());
    switch (verdict) {
        case UpdateVerdict::kVersionError:
        case UpdateVerdict::kUnsigned:
        case UpdateVerdict::kExpired:
        case UpdateVerdict::kStale:
            boxes.OwnerMessageBox(UpdateVerdictText(verdict), MessageButtons::kOk, QStringLiteral("提示"));
            return;
        case UpdateVerdict::kUpToDate:
            if (asked)
                boxes.OwnerMessageBox(QStringLiteral("您的软件不需要更新。"), MessageButtons::kOk,
                                      QStringLiteral("提示"));
            return;
        case UpdateVerdict::kNewer:
            break;
    }
    // Only a return of 0 from the box goes on; any other answer ends the flow.
    if (boxes.OwnerMessageBox(QStringLiteral("有新版本可以下载"), MessageButtons::kOkCancel,
                              QStringLiteral("升级提示")) != 0)
        return;
    const QString root = InstallRootOf(program_dir);
    // A non-empty text from Unsuitable means the install root can't be updated here, and the user
    // is sent to the web site instead.
    if (const QString unsuitable = UpdateInstaller(root).Unsuitable(); !unsuitable.isEmpty()) {
        boxes.OwnerMessageBox(
            unsuitable + QStringLiteral("\r\n请到官方网站下载新版本：") + session.endpoints.web_site,
            MessageButtons::kOk, QStringLiteral("升级提示"));
        return;
    }
    // A missing start_program hook is treated the same as an updater that failed to start.
    if (!session.start_program ||
        !session.start_program(UpdaterProgram(program_dir), UpdaterArguments(check, root, true))) {
        boxes.OwnerMessageBox(QStringLiteral("升级程序没有启动"), MessageButtons::kOk,
                              QStringLiteral("升级提示"));
        return;
    }
    // The program quits only after the updater has started.
    if (session.quit) session.quit();
}

}  // namespace oa
