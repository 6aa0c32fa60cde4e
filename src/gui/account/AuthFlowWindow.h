#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace oa {

class AppSession;
struct TokenGrant;

// The three windows that bind an account to the seller's platform account through a fresh authorisation:
// registration, re-authorisation ("用户授权") and password recovery. They share the layout and the flow:
// an account name, a button that opens the platform's authorisation page, the code box whose change runs
// the code exchange, the read-only result boxes, and a saving button.
class AuthFlowWindow : public QDialog {
    Q_OBJECT
  public:
    enum class Kind { kRegistration, kReauthorisation, kRecovery };

    AuthFlowWindow(AppSession& session, Kind kind, const QString& account_name, QWidget* parent = nullptr);

    // The address the authorisation browser opens with; tests may drive the browser themselves.
    QString AuthorizationUrl() const;

  private:
    void Build(const QString& account_name);
    QLineEdit* AddResultBox(const QString& name);
    void CheckName();
    void Authorise();
    void Verify();
    void OpenBrowser();
    void Exchange(const QString& code);
    TokenGrant GrantFromBoxes() const;
    void Save();
    void SetIdentityEditable(bool editable);

    AppSession& session_;
    Kind kind_;
    QString last_code_;
    QLineEdit* name_edit_ = nullptr;
    QLabel* status_label_ = nullptr;
    QLabel* confirmed_picture_ = nullptr;
    QLineEdit* password_edit_ = nullptr;
    QLineEdit* password_repeat_ = nullptr;
    QPushButton* authorise_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QLineEdit* code_edit_ = nullptr;
    QLineEdit* uid_edit_ = nullptr;
    QLineEdit* ali_id_edit_ = nullptr;
    QLineEdit* member_id_edit_ = nullptr;
    QLineEdit* refresh_token_edit_ = nullptr;
    QLineEdit* access_token_edit_ = nullptr;
};

}  // namespace oa
