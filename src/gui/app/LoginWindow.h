#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace oa {

struct AppSession;

// "选择用户": the borderless login window. On creation it rewrites the update information file and
// lists the users remembered on this computer.
class LoginWindow : public QWidget {
    Q_OBJECT
  public:
    // Checks a login; returns true when the user may go on. The login window calls it for "确定按钮".
    using LoginHandler = std::function<bool(const QString& user, const QString& password, bool remember)>;

    explicit LoginWindow(AppSession& session, QWidget* parent = nullptr);

    // Without a handler the login button stays disabled: there is nothing to check the password against.
    void SetLoginHandler(LoginHandler handler);

  signals:
    void loginAccepted(const QString& user);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void ListRememberedUsers();
    void ToggleUserList();
    void ToggleRemember();
    void Login();

    AppSession& session_;
    LoginHandler login_handler_;
    QPoint drag_offset_;
    QLineEdit* user_edit_ = nullptr;
    QListWidget* user_list_ = nullptr;
    QToolButton* list_button_ = nullptr;
    QLineEdit* password_edit_ = nullptr;
    QCheckBox* remember_box_ = nullptr;
    QLabel* remember_picture_ = nullptr;
    QLabel* remember_label_ = nullptr;
    QPushButton* login_button_ = nullptr;
};

}  // namespace oa
