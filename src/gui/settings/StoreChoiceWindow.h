#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;

namespace oa {

class AppSession;
class OrderStore;

// "订单库设置": where this user's orders live, the SQLite file on this computer or a MariaDB database that
// several packing stations share (a profile of the server settings). A shared database is taken only once
// it answers and its schema is current; the orders of this computer can be copied into it first.
class StoreChoiceWindow : public QDialog {
    Q_OBJECT
  public:
    StoreChoiceWindow(AppSession& session, QWidget* parent = nullptr);

    // "检查连接": the chosen database checked, the answer shown; false when it cannot be used.
    bool Check();
    // "复制到共享库": this computer's orders copied into the chosen database, with a count check.
    void CopyToShared();
    // "确定": the choice kept once checked.
    void Confirm();

  private:
    AppSession& session_;
    QRadioButton* local_;
    QRadioButton* shared_;
    QComboBox* profiles_;
    QLabel* answer_;
};

}  // namespace oa
