#include "gui/shipping/BatchLogisticsWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "config/CarrierFile.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderColumns.h"
#include "orders/OrderEdits.h"
#include "orders/OrderListModel.h"
#include "orders/WaybillNumbers.h"
#include "shipping/LogisticsEdit.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

constexpr int kAfterColumn = 3;

}  // namespace

BatchLogisticsWindow::BatchLogisticsWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                                           const SelectedOrders& selected, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      list_(list),
      rows_(selected.rows),
      merge_keys_(selected.merge_keys),
      orders_(Named(new QTreeWidget, QStringLiteral("超级列表框1"))),
      carriers_(Named(new QComboBox, QStringLiteral("快递公司组合框"))),
      start_number_(Named(new QLineEdit, QStringLiteral("快递单号编辑框"))),
      step_(Named(new QComboBox, QStringLiteral("组合框1"))),
      number_preview_(Named(new QTextEdit, QStringLiteral("快递单号预览框"))),
      single_(Named(new QRadioButton(QStringLiteral("逐一修改")), QStringLiteral("单选框逐页打印"))),
      merge_(Named(new QRadioButton(QStringLiteral("合并修改")), QStringLiteral("单选框合并打印"))) {
    setWindowTitle(QStringLiteral("批量修改物流信息"));
    setModal(true);
    orders_->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("宝贝名称"), QStringLiteral("当前值"),
                              QStringLiteral("修改后")});
    orders_->setRootIsDecorated(false);
    for (const auto& [column, width] : {std::pair{0, 50}, {1, 260}, {2, 200}, {3, 200}})
        orders_->setColumnWidth(column, width);
    carriers_->setEditable(true);
    step_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    number_preview_->setReadOnly(true);
    single_->setChecked(true);

    auto* group = new QGroupBox(QStringLiteral("物流公司与运单号"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("快递公司：")), 0, 0);
    grid->addWidget(carriers_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("开始运单号：")), 1, 0);
    grid->addWidget(start_number_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("无需物流请写 1")), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("运单号规则： 递增+")), 2, 0);
    grid->addWidget(step_, 2, 1);
    grid->addWidget(single_, 3, 0);
    grid->addWidget(merge_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("只有当买家会员名、收货人信息完全相同时才会合并")), 4, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("运单号预览")), 0, 3);
    grid->addWidget(number_preview_, 1, 3, 4, 1);
    auto* preview = Named(new QPushButton(QStringLiteral("预览单号")), QStringLiteral("预览单号按钮"));
    auto* save = Named(new QPushButton(QStringLiteral("保存")), QStringLiteral("按钮保存"));
    auto* cancel = Named(new QPushButton(QStringLiteral("取消")), QStringLiteral("按钮取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(orders_);
    layout->addWidget(group);
    layout->addLayout(ButtonRow({preview, save, cancel}));

    // 3. a row per order; 4. the carriers, none chosen.
    for (int i = 0; i < rows_.size(); ++i) {
        const int row = rows_[i];
        new QTreeWidgetItem(orders_, {QString::number(i + 1), list_.Cell(row, OrderColumn::kProductName),
                                      CarrierAndNumber(list_.Cell(row, OrderColumn::kCarrier),
                                                       list_.Cell(row, OrderColumn::kWaybillNumber))});
        if (merge_keys_.size() <= i)
            merge_keys_.append(MergeKey(list_.Cell(row, OrderColumn::kBuyer),
                                        list_.Cell(row, OrderColumn::kReceiver),
                                        list_.Cell(row, OrderColumn::kShop)));
    }
    carriers_->addItems(CarrierFile::Load(session_.run_dir).Names());
    carriers_->setCurrentIndex(-1);

    // The step alone does not rebuild the list; it counts at the next change of start number or mode.
    connect(start_number_, &QLineEdit::textChanged, this, &BatchLogisticsWindow::RebuildNumbers);
    connect(single_, &QRadioButton::clicked, this, &BatchLogisticsWindow::RebuildNumbers);
    connect(merge_, &QRadioButton::clicked, this, &BatchLogisticsWindow::RebuildNumbers);
    connect(preview, &QPushButton::clicked, this, &BatchLogisticsWindow::Preview);
    connect(save, &QPushButton::clicked, this, &BatchLogisticsWindow::Save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(661, 472);
}

bool BatchLogisticsWindow::Merge() const {
    return merge_->isChecked();
}

bool BatchLogisticsWindow::Clearing() const {
    return carriers_->currentText().isEmpty() && start_number_->text().isEmpty();
}

void BatchLogisticsWindow::RebuildNumbers() {
    const int count = static_cast<int>(Merge() ? DistinctKeys(merge_keys_).size() : merge_keys_.size());
    numbers_ =
        WaybillNumbers(start_number_->text(), static_cast<int>(LeadingNumber(step_->currentText())), count);
    number_preview_->setPlainText(NumberPreviewText(numbers_));
}

void BatchLogisticsWindow::Preview() {
    if (Clearing()) {
        for (int i = 0; i < orders_->topLevelItemCount(); ++i)
            orders_->topLevelItem(i)->setText(kAfterColumn, {});
        return;
    }
    // Without a start number the carrier changes and each order keeps the number it holds, as saving does.
    const QList<std::optional<QString>> assigned = AssignedNumbers(merge_keys_, numbers_, Merge());
    for (int i = 0; i < rows_.size(); ++i) {
        const QString kept = list_.Cell(rows_[i], OrderColumn::kWaybillNumber);
        orders_->topLevelItem(i)->setText(
            kAfterColumn, CarrierAndNumber(carriers_->currentText(), assigned.value(i).value_or(kept)));
    }
}

void BatchLogisticsWindow::Save() {
    const bool clearing = Clearing();
    const QString carrier = carriers_->currentText();
    const QString flag = clearing ? kNotPrinted : PrintedWaybillText(session_.clock->Now());
    // An empty start number gives no numbers: the carrier is assigned and every stored number stays.
    const QList<std::optional<QString>> assigned =
        clearing ? QList<std::optional<QString>>(rows_.size(), QString())
                 : AssignedNumbers(merge_keys_, numbers_, Merge());
    QStringList failed;
    for (int i = 0; i < rows_.size(); ++i) {
        const int row = rows_[i];
        list_.SetCell(row, Col(OrderColumn::kWaybillPrintState), flag);
        list_.SetCell(row, Col(OrderColumn::kCarrier), carrier);
        if (assigned[i]) list_.SetCell(row, Col(OrderColumn::kWaybillNumber), *assigned[i]);
        if (!SaveWaybillPrint(store_, list_.RowId(row), flag, carrier, assigned[i]))
            failed.append(list_.Cell(row, OrderColumn::kOrderNumber));
    }
    Preview();
    if (!failed.isEmpty()) {
        session_.message_boxes.IconMessageBox(
            QStringLiteral("以下订单没有保存：\r\n") + failed.join(QStringLiteral("\r\n")) +
                QStringLiteral("\r\n") + store_.LastError(),
            QStringLiteral("提示"), MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    session_.message_boxes.OwnerMessageBox(QStringLiteral("保存成功！"));
    accept();
}

}  // namespace oa
