#pragma once

#include <QList>
#include <QWidget>

#include "config/EwaybillConfig.h"
#include "ewaybill/EwaybillAccount.h"
#include "session/Shops.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace oa {

class AppSession;

// The "电子面单" page of 设置: the application's keys at the service, the receiver's privacy on labels, and
// per carrier the session, the branch and shipping address picked from the service's search (with the
// balance), the label size, the label printer and the carrier of 快递公司.ini it ships as. With several
// shops, a carrier may have an account of one shop beside the shared one.
class EwaybillSettingsPage : public QWidget {
    Q_OBJECT
  public:
    EwaybillSettingsPage(AppSession& session, const QList<Shop>& shops, QWidget* parent = nullptr);

    // Writes the user's settings; false when the file cannot be written.
    bool Save();

  private:
    void ShowCarrier(int row);
    void KeepCarrier();
    void AddCarrier();
    void RemoveCarrier();
    void Search();
    void PickBranch(int index);
    QString AccountText(const EwaybillCarrier& carrier) const;

    AppSession& session_;
    EwaybillConfig config_;
    int shown_ = -1;
    QList<WaybillBranchAccount> branches_;
    QList<Shop> shops_;

    QLineEdit* app_key_;
    QLineEdit* app_secret_;
    QCheckBox* privacy_;
    QListWidget* carriers_;
    QLineEdit* new_code_;
    QComboBox* new_shop_;
    QLineEdit* session_key_;
    QComboBox* branch_;
    QComboBox* address_;
    QLabel* balance_;
    QComboBox* label_size_;
    QComboBox* printer_;
    QComboBox* carrier_name_;
};

}  // namespace oa
