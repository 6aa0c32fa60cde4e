#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;

namespace oa {

class AccountServer;
class AppSession;

// "修改登录密码": the logged-in user's password, after checking the old one. It holds a connection to the
// account server of its own while it is open.
class PasswordChangeWindow : public QDialog {
    Q_OBJECT
  public:
    explicit PasswordChangeWindow(AppSession& session, QWidget* parent = nullptr);
    ~PasswordChangeWindow() override;

  private:
    void Change();

    AppSession& session_;
    std::unique_ptr<AccountServer> server_;
    QLineEdit* old_edit_;
    QLineEdit* new_edit_;
    QLineEdit* repeat_edit_;
};

}  // namespace oa
