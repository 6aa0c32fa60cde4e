#include "gui/app/AppController.h"

#include <QTimer>

#include "account/AccountServer.h"
#include "gui/app/LoginWindow.h"
#include "gui/app/MainWindow.h"
#include "gui/app/UpdateFlow.h"
#include "platform/PublicIp.h"
#include "platform/TokenService.h"

namespace oa {

AppController::AppController(AppSession& session, QObject* parent) : QObject(parent), session_(session) {}

LoginWindow* AppController::Login() const {
    return login_;
}

MainWindow* AppController::Main() const {
    return main_;
}

void AppController::Raise() {
    QWidget* window = main_ ? static_cast<QWidget*>(main_) : static_cast<QWidget*>(login_);
    if (!window) return;
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void AppController::ShowLogin() {
    auto* login = new LoginWindow(session_);
    login->setAttribute(Qt::WA_DeleteOnClose);
    connect(login, &LoginWindow::loginAccepted, this, &AppController::OpenMainWindow);
    login_ = login;
    login->show();
    // Shipment reports name the operator's public IP; read it once the window is up.
    QTimer::singleShot(0, this, [this] {
        session_.user.public_ip = FetchPublicIp(session_.Http(), session_.endpoints);
        if (!session_.update_failure.isEmpty()) {
            session_.message_boxes.OwnerMessageBox(QStringLiteral("升级没有完成：") + session_.update_failure,
                                                   MessageButtons::kOk, QStringLiteral("升级提示"));
            session_.update_failure.clear();
        }
        // The update check never holds up the login window: it runs once the window is on screen.
        if (session_.check_updates_at_start) {
            session_.check_updates_at_start = false;
            CheckForUpdate(session_, false);
        }
    });
}

void AppController::OpenMainWindow(const QString& user) {
    QString error;
    // The name as the account knows it, without blanks around it, names the folder and the token record.
    // A token older than eight hours is renewed first; without a token the user stays in the login window
    // (the renewal has said why).
    const SessionStart started =
        StartUserSession(session_.run_dir, user.trimmed(), session_.Tokens(), session_.Http(),
                         session_.endpoints, *session_.clock, &session_.user, &error);
    if (started != SessionStart::kStarted) {
        if (started == SessionStart::kNoUserContext)
            session_.message_boxes.OwnerMessageBox(error, MessageButtons::kOk, QStringLiteral("提示"));
        if (login_) login_->EnableLogin();
        return;
    }
    session_.account_server.reset();  // the login phase's connection ends with it
    auto* main = new MainWindow(session_);
    main->setAttribute(Qt::WA_DeleteOnClose);
    connect(main, &MainWindow::switchUserRequested, this, &AppController::ShowLogin);
    main_ = main;
    main->show();
    if (login_) login_->close();
}

}  // namespace oa
