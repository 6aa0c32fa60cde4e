#pragma once

#include <QDialog>

class QLineEdit;
class QTreeWidget;

namespace oa {

class AppSession;
class OrderStore;

// "档口管理": the stalls the picking list assigns products to; added by name, deleted from the pop-up menu.
class SupplierWindow : public QDialog {
    Q_OBJECT
  public:
    SupplierWindow(AppSession& session, OrderStore& store, QWidget* parent = nullptr);

    // "删除" on the selected row, as the pop-up menu does.
    void DeleteSelected();

  private:
    void Fill();
    void Add();

    AppSession& session_;
    OrderStore& store_;
    QTreeWidget* list_;
    QLineEdit* name_;
};

}  // namespace oa
