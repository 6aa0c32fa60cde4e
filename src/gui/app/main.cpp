#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/HeapTuning.h"
#include "config/LastRun.h"
#include "gui/app/AppController.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/DesktopIdentity.h"
#include "gui/shell/SingleInstance.h"
#include "gui/shell/Translations.h"
#include "gui/shell/WindowGeometryKeeper.h"
#include "update/DesktopIntegration.h"
#include "update/Version.h"

namespace {

// For the start-up benchmark, which times the whole process: the resident memory now, then the end.
[[noreturn]] void ReportAndExit(const char* where) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                std::printf("%s rss_kb %s\n", where, line.mid(6).trimmed().constData());
    std::fflush(stdout);
    std::_Exit(0);
}

// --quit-when-shown: the first paint of a window ends the process.
class QuitWhenShown : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            ReportAndExit("shown");
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    // Asked before any window system is needed, so scripts and the updater's checks can ask anywhere.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", qPrintable(oa::kSoftwareVersion));
            return 0;
        }
    }
    oa::KeepFreedMemoryForReuse();
    // No AA_ShareOpenGLContexts here: the embedded browser's library makes the context it shares when it is
    // first loaded (BrowserLoader), so a start that opens no browser window does not pay for it.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrderAssistant"));
    QApplication::setOrganizationName(QStringLiteral("Ordivo"));
    oa::InstallChineseTranslations(application);

    oa::AppSession session;
    QString error;
    session.run_dir = oa::ChooseRunDirectory(
        QApplication::arguments(), QApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), &error, &session.newer_templates);
    if (session.run_dir.Root().isEmpty()) {
        session.message_boxes.OwnerMessageBox(error, oa::MessageButtons::kOk, QStringLiteral("提示"));
        return 1;
    }
    oa::SetDesktopIdentity(session.run_dir);
    oa::WindowGeometryKeeper window_geometry(session.run_dir);
    application.installEventFilter(&window_geometry);
    session.endpoints = oa::Endpoints::Load(session.run_dir);
    // The update and the launcher follow the program's folder as started, through ROOT/current.
    session.program_dir =
        oa::LaunchedProgramFolder(QString::fromLocal8Bit(argv[0]), QApplication::applicationDirPath());
    session.open_url = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    session.start_program = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    session.quit = [] { QApplication::quit(); };
    session.updated_by_package_manager = oa::kUpdatedByPackageManager;
    session.check_updates_at_start = !oa::kUpdatedByPackageManager;
    const QStringList arguments = QApplication::arguments();
    if (const qsizetype failed = arguments.indexOf(QStringLiteral("--update-failed")); failed >= 0)
        session.update_failure = arguments.value(failed + 1);

    // --quit-before-window: the same start with the window left out, the benchmark's floor.
    if (arguments.contains(QStringLiteral("--quit-before-window"))) ReportAndExit("before-window");
    QuitWhenShown quit_when_shown;
    if (arguments.contains(QStringLiteral("--quit-when-shown"))) {
        session.check_updates_at_start = false;
        application.installEventFilter(&quit_when_shown);
    }
    // One program per run directory: a second start brings the first one's window up instead.
    oa::SingleInstance instance(session.run_dir);
    if (!instance.First()) return 0;
    // Past the one-instance check: this run's mark, and its messages in the log.
    const oa::LastRun last_run(session.run_dir);
    oa::LogMessagesTo(last_run.LogPath());
    session.last_run = &last_run;
    oa::AppController controller(session);
    QObject::connect(&instance, &oa::SingleInstance::showRequested, &controller,
                     [&controller] { controller.Raise(); });
    controller.ShowLogin();
    return application.exec();
}
