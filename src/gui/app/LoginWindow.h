#pragma once

#include <QPoint>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace oa {

class AppSession;

// "选择用户": the borderless login window. On creation it rewrites the update information file, connects
// to the account server, reads the application's credentials and the banner ads, and lists the users
// remembered on this computer.
class LoginWindow : public QWidget {
    Q_OBJECT
  public:
    explicit LoginWindow(AppSession& session, QWidget* parent = nullptr);

    // The remembered users again (after a registration or recovery).
    void ListRememberedUsers();
    // After a failed token renewal the user may try again.
    void EnableLogin();

  signals:
    void loginAccepted(const QString& user);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void ConnectAccountServer();
    void AccountNameChanged(const QString& name);
    void ShowRemembered(bool checked);
    void ToggleUserList();
    void WheelOverList(int delta);
    void Login();
    void OpenLink(QObject* link);

    AppSession& session_;
    QPoint drag_offset_;
    QLineEdit* user_edit_ = nullptr;
    QListWidget* user_list_ = nullptr;
    QToolButton* list_button_ = nullptr;
    QLineEdit* password_edit_ = nullptr;
    QCheckBox* remember_box_ = nullptr;
    QLabel* remember_picture_ = nullptr;
    QLabel* remember_label_ = nullptr;
    QPushButton* login_button_ = nullptr;
    QList<QLabel*> links_;
};

}  // namespace oa
