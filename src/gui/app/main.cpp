#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>

#include "gui/app/AppController.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Translations.h"
#include "update/DesktopIntegration.h"
#include "update/Version.h"

int main(int argc, char* argv[]) {
    // Asked before any window system is needed, so scripts and the updater's checks can ask anywhere.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", qPrintable(oa::kSoftwareVersion));
            return 0;
        }
    }
    // The embedded browser shares OpenGL contexts with the widgets; this must be set before the application.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrderAssistant"));
    QApplication::setOrganizationName(QStringLiteral("Ordivo"));
    oa::InstallChineseTranslations(application);

    oa::AppSession session;
    QString error;
    session.run_dir =
        oa::ChooseRunDirectory(QApplication::arguments(), QApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), &error);
    if (session.run_dir.Root().isEmpty()) {
        session.message_boxes.OwnerMessageBox(error, oa::MessageButtons::kOk, QStringLiteral("提示"));
        return 1;
    }
    session.endpoints = oa::Endpoints::Load(session.run_dir);
    // The update and the launcher follow the program's folder as started, through ROOT/current.
    session.program_dir =
        oa::LaunchedProgramFolder(QString::fromLocal8Bit(argv[0]), QApplication::applicationDirPath());
    session.open_url = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    session.start_program = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    session.quit = [] { QApplication::quit(); };
    session.check_updates_at_start = true;
    const QStringList arguments = QApplication::arguments();
    if (const qsizetype failed = arguments.indexOf(QStringLiteral("--update-failed")); failed >= 0)
        session.update_failure = arguments.value(failed + 1);

    oa::AppController controller(session);
    controller.ShowLogin();
    return application.exec();
}
