#pragma once

#include <QObject>
#include <QPointer>

#include "gui/shell/AppSession.h"

namespace oa {

class LoginWindow;
class MainWindow;

// The process's two phases: the login window, then the main window once a login was accepted. It owns
// the session that both windows are handed.
class AppController : public QObject {
    Q_OBJECT
  public:
    explicit AppController(AppSession& session, QObject* parent = nullptr);

    void ShowLogin();
    LoginWindow* Login() const;
    MainWindow* Main() const;
    // Brings the program's window to the front (a second start asked for it): the main window, else the
    // login window.
    void Raise();

  private:
    void OpenMainWindow(const QString& user);

    AppSession& session_;
    QPointer<LoginWindow> login_;
    QPointer<MainWindow> main_;
};

}  // namespace oa
