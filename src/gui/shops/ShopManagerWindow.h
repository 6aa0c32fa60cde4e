#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QTreeWidget;

namespace oa {

class AppSession;
class OrderStore;

// "店铺管理": the seller's shops. A shop is added (or authorised again) by its login on the marketplace:
// the authorisation page opens in the embedded browser, the shop's account logs in there, and the code it
// brings back is exchanged for that shop's own tokens. Shops are renamed, paused, resumed or removed here;
// a removed shop's orders stay, named after it. A shop may print under a sender profile of its own, and may
// bring its history (shipped and finished orders of the months the seller picks) for the statistics.
class ShopManagerWindow : public QDialog {
    Q_OBJECT
  public:
    ShopManagerWindow(AppSession& session, OrderStore& store, QWidget* parent = nullptr);

    // "添加店铺" with the code already at hand (tests drive the browser themselves).
    bool AddWithCode(const QString& code);
    // The selected shop to the state named by the buttons: 暂停, 恢复, 删除.
    void SetSelectedState(int state);

  private:
    void Fill();
    void Add();
    void Rename();
    void PickColour();
    void SetSender();
    void DownloadHistory();
    void ImportUserStore();

    AppSession& session_;
    OrderStore& store_;
    QTreeWidget* list_;
    QLineEdit* login_;
    QLineEdit* name_;
    QComboBox* sender_;
    QSpinBox* history_months_;
    QLabel* history_text_;
    QProgressBar* history_progress_;
    bool running_ = false;
};

}  // namespace oa
