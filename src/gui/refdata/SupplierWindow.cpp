/*
 * Modal dialog listing the suppliers of the OrderStore in a one-column tree, each item carrying
 * its supplier id under Qt::UserRole. Add and DeleteSelected each change the store and then call
 * Fill, which clears and reloads the whole list, so the tree itself is never edited.
 */
#include "gui/refdata/SupplierWindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "refdata/Suppliers.h"
#include "store/OrderStore.h"

namespace oa {

SupplierWindow::SupplierWindow(AppSession& session, OrderStore& store, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      list_(Named(new QTreeWidget, QStringLiteral("超级列表框1"))),
      name_(Named(new QLineEdit, QStringLiteral("编辑框"))) {
    setWindowTitle(QStringLiteral("档口管理"));
    setModal(true);
    list_->setHeaderLabels({QStringLiteral("供货商")});
    list_->setColumnWidth(0, 240);
    list_->setRootIsDecorated(false);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* add = Named(new QPushButton(QStringLiteral("新增")), QStringLiteral("新增"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* row = new QHBoxLayout;
    row->addWidget(name_);
    row->addWidget(add);
    layout->addLayout(row);

    connect(add, &QPushButton::clicked, this, &SupplierWindow::Add);
    // Enter in the name field takes the same path as the button.
    connect(name_, &QLineEdit::returnPressed, this, &SupplierWindow::Add);
    connect(list_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (!list_->itemAt(point)) return;
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("删除")), &QAction::triggered, this,
                &SupplierWindow::DeleteSelected);
        menu.exec(list_->viewport()->mapToGlobal(point));
    });
    Fill();
    resize(300, 360);
}

void SupplierWindow::Fill() {
    list_->clear();
    QList<Supplier> suppliers;
    if (!ListSuppliers(store_, &suppliers))
        session_.message_boxes.Notify(store_.LastError(), QStringLiteral("提示"));
    for (const Supplier& supplier : suppliers) {
        auto* item = new QTreeWidgetItem(list_, {supplier.name});
        // Only the name is shown; the id kept in the item data is what DeleteSelected hands to
        // RemoveSupplier.
        item->setData(0, Qt::UserRole, supplier.id);
    }
}

void SupplierWindow::Add() {
    // Whitespace around the name is dropped, and a name of only spaces is refused with a prompt;
    // duplicate names are left to AddSupplier.
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        session_.message_boxes.Notify(QStringLiteral("请输入档口名称"), QStringLiteral("提示"));
        return;
    }
    if (!AddSupplier(store_, name)) {
        session_.message_boxes.Notify(QStringLiteral("档口没有保存：") + store_.LastError(),
                                      QStringLiteral("提示"));
        // On failure the typed name stays in the field and the list is not reloaded.
        return;
    }
    name_->clear();
    Fill();
}

void SupplierWindow::DeleteSelected() {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item) return;
    const int answer = session_.message_boxes.IconMessageBox(
        QStringLiteral("确定要删除") + item->text(0) + QStringLiteral("?"), QStringLiteral("删除信息"),
        MessageButtons::kYesNo, MessageIcon::kQuestion, 1);
    // Only an answer of 0 goes on to delete.
    if (answer != 0) return;
    if (!RemoveSupplier(store_, item->data(0, Qt::UserRole).toLongLong()))
        session_.message_boxes.Notify(store_.LastError(), QStringLiteral("提示"));
    // Reloaded even after a failed removal.
    Fill();
}

}  // namespace oa
