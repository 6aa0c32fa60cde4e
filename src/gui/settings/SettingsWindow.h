#pragma once

#include <QDialog>
#include <QList>

#include "session/Shops.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace oa {

class AppSession;
class EwaybillSettingsPage;

// "设置": the style-number rule, the goods line on waybills, the memo update after printing, the member
// levels, the days of shipping history and the automatic download, for every user of this installation; and
// on its "电子面单" page the signed-in user's electronic waybills.
class SettingsWindow : public QDialog {
    Q_OBJECT
  public:
    SettingsWindow(AppSession& session, const QList<Shop>& shops, QWidget* parent = nullptr);

  private:
    void Save();

    AppSession& session_;
    QCheckBox* auto_style_;
    QComboBox* bytes_;
    QComboBox* position_;
    QRadioButton* same_line_;
    QRadioButton* own_line_;
    QCheckBox* update_memo_;
    QList<QLineEdit*> levels_;
    QLineEdit* history_days_;
    QCheckBox* auto_download_;
    QSpinBox* auto_minutes_;
    EwaybillSettingsPage* ewaybill_ = nullptr;
};

}  // namespace oa
