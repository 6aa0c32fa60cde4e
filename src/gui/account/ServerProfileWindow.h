#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace oa {

class AppSession;
struct ServerProfile;

// "网络设置": named account-server profiles; "确定" connects the application to the chosen one.
class ServerProfileWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ServerProfileWindow(AppSession& session, QWidget* parent = nullptr);

  private:
    void FillProfiles();
    void ShowProfile(const QString& name);
    void NewProfile();
    void SaveProfile();
    void DeleteProfile();
    void Confirm();
    // The profile as the boxes show it.
    ServerProfile Shown() const;

    AppSession& session_;
    QComboBox* names_;
    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLineEdit* database_;
    QCheckBox* tls_;
    QLineEdit* ca_file_;
};

}  // namespace oa
