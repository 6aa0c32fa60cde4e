#include <QApplication>
#include <QDesktopServices>
#include <QStandardPaths>

#include "gui/app/AppController.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Translations.h"

int main(int argc, char* argv[]) {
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
    session.open_url = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    oa::AppController controller(session);
    controller.ShowLogin();
    return application.exec();
}
