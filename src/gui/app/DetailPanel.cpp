/*
 * Builds the order detail tab widget and maps an order list row onto its boxes and back. Both
 * pages are assembled from labelled line edits identified only by object name; Fill, Clear, Text
 * and SetText, and the controller's own findChild lookups, all reach boxes by these names, so a
 * renamed box silently stops being filled. Fill writes list cells, the parsed receiver and the
 * order lines into the panel and enables the three buttons; Clear empties the same boxes and
 * disables the buttons. Edits reads the editable boxes back as an OrderEdit for saving.
 */
#include "gui/app/DetailPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "orders/OrderColumns.h"
#include "orders/OrderEdits.h"
#include "orders/OrderListModel.h"
#include "orders/ReceiverInfo.h"

namespace oa {
namespace {

// Each logical column takes two grid columns, label at column * 2 and edit at column * 2 + 1; for
// example column 1 puts the label at grid column 2 and the edit at 3.
QLineEdit* AddField(QGridLayout* grid, int row, int column, const QString& label, const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    grid->addWidget(new QLabel(label), row, column * 2);
    grid->addWidget(edit, row, column * 2 + 1);
    return edit;
}

// Buttons start disabled; Fill enables them and Clear disables them again.
QPushButton* MakeButton(const QString& name, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setEnabled(false);  // enabled once an order is shown
    return button;
}

}  // namespace

// Both pages are built before the connects, because the buttons and line_list_ only exist once
// BuildOrderPage and BuildLogisticsPage have run.
DetailPanel::DetailPanel(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("选择夹"));
    addTab(BuildOrderPage(), QStringLiteral("订单详细信息"));
    addTab(BuildLogisticsPage(), QStringLiteral("物流详细信息"));
    connect(findChild<QPushButton*>(QStringLiteral("修改按钮")), &QPushButton::clicked, this,
            &DetailPanel::saveRequested);
    connect(findChild<QPushButton*>(QStringLiteral("上传按钮")), &QPushButton::clicked, this,
            &DetailPanel::uploadRequested);
    connect(findChild<QPushButton*>(QStringLiteral("重新下载按钮")), &QPushButton::clicked, this,
            &DetailPanel::reloadRequested);
    connect(line_list_, &QTableView::doubleClicked, this, &DetailPanel::lineDoubleClicked);
}

namespace {

// The boxes the fill writes, with the list column each one shows (-1: filled otherwise).
const QList<QPair<QString, int>>& FilledBoxes() {
    // Built once on first use; Clear walks every entry and Fill only those with a column. Boxes
    // not listed, such as 邮件编辑框 and 单位编辑框, are neither filled nor cleared.
    static const QList<QPair<QString, int>> boxes = {
        {QStringLiteral("会员名编辑框"), Col(OrderColumn::kBuyer)},
        {QStringLiteral("订单号编辑框"), Col(OrderColumn::kOrderNumber)},
        {QStringLiteral("买家电话编辑框"), Col(OrderColumn::kBuyerPhone)},
        {QStringLiteral("支付宝编辑框"), Col(OrderColumn::kBuyerAlipay)},
        {QStringLiteral("商品总价编辑框"), Col(OrderColumn::kTotal)},
        {QStringLiteral("买家手机编辑框"), Col(OrderColumn::kBuyerMobile)},
        {QStringLiteral("成交时间编辑框"), Col(OrderColumn::kPaidTime)},
        {QStringLiteral("运费编辑框"), Col(OrderColumn::kFreight)},
        {QStringLiteral("运单号编辑框"), Col(OrderColumn::kWaybillNumber)},
        {QStringLiteral("自定义1编辑框"), Col(OrderColumn::kCustom1)},
        {QStringLiteral("自定义2编辑框"), Col(OrderColumn::kCustom2)},
        {QStringLiteral("自定义3编辑框"), Col(OrderColumn::kCustom3)},
        {QStringLiteral("买家留言编辑框"), Col(OrderColumn::kBuyerMessage)},
        {QStringLiteral("卖家备注编辑框"), Col(OrderColumn::kSellerMemo)},
        {QStringLiteral("姓名编辑框"), -1},
        {QStringLiteral("收件人电话编辑框"), -1},
        {QStringLiteral("收件人手机编辑框"), -1},
        {QStringLiteral("省编辑框"), -1},
        {QStringLiteral("市编辑框"), -1},
        {QStringLiteral("县区编辑框"), -1},
        {QStringLiteral("街道编辑框"), -1},
        {QStringLiteral("邮编编辑框"), -1}};
    return boxes;
}

}  // namespace

// An unknown box name yields an empty string rather than a failure.
QString DetailPanel::Text(const QString& box) const {
    const QLineEdit* edit = findChild<QLineEdit*>(box);
    return edit ? edit->text() : QString();
}

// An unknown box name is ignored.
void DetailPanel::SetText(const QString& box, const QString& text) {
    if (QLineEdit* edit = findChild<QLineEdit*>(box)) edit->setText(text);
}

void DetailPanel::SetButtonsEnabled(bool enabled) {
    // The three names are looked up and dereferenced directly, so all three buttons must exist
    // under these names.
    for (const QString& name :
         {QStringLiteral("修改按钮"), QStringLiteral("上传按钮"), QStringLiteral("重新下载按钮")})
        findChild<QPushButton*>(name)->setEnabled(enabled);
}

void DetailPanel::Clear() {
    // Index -1 leaves the carrier box with no selection.
    carrier_box_->setCurrentIndex(-1);
    // Receiver boxes, with column -1, are emptied here too, since the loop ignores the column.
    for (const auto& [box, column] : FilledBoxes()) SetText(box, QString());
    SetText(QStringLiteral("店铺编辑框"), QString());
    line_model_->removeRows(0, line_model_->rowCount());
    SetButtonsEnabled(false);
}

void DetailPanel::Fill(const OrderListModel& list, int row, const QList<OrderLine>& lines) {
    carrier_box_->setCurrentIndex(-1);
    // The range check repeats ShowDetail's, so Fill is also safe for callers that pass an
    // out-of-range row.
    if (row < 0 || row >= list.rowCount()) {
        Clear();
        return;
    }
    const ReceiverInfo receiver = ReceiverInfoParse(list.Cell(row, Col(OrderColumn::kReceiver)));
    // The eight parts and the eight box names pair up by position; the two lists must keep the
    // same order.
    const QStringList parts = {receiver.name, receiver.phone,    receiver.mobile, receiver.province,
                               receiver.city, receiver.district, receiver.street, receiver.postcode};
    const QStringList receiver_boxes = {
        QStringLiteral("姓名编辑框"), QStringLiteral("收件人电话编辑框"), QStringLiteral("收件人手机编辑框"),
        QStringLiteral("省编辑框"),   QStringLiteral("市编辑框"),         QStringLiteral("县区编辑框"),
        QStringLiteral("街道编辑框"), QStringLiteral("邮编编辑框")};
    for (qsizetype i = 0; i < receiver_boxes.size(); ++i) SetText(receiver_boxes[i], parts[i]);
    for (const auto& [box, column] : FilledBoxes()) {
        if (column >= 0) SetText(box, list.Cell(row, column));
    }
    SetText(QStringLiteral("店铺编辑框"), list.ShopName(row));
    // The shop box and its label show or hide together according to the list, whichever order is
    // shown.
    for (const QString& name : {QStringLiteral("店铺编辑框"), QStringLiteral("店铺标签")})
        if (QWidget* widget = findChild<QWidget*>(name)) widget->setVisible(list.ShopShown());
    // A carrier with no matching item leaves the box at index -1, as set at the start of Fill.
    const QString carrier = list.Cell(row, Col(OrderColumn::kCarrier));
    for (int i = 0; i < carrier_box_->count(); ++i) {
        if (carrier_box_->itemText(i) == carrier)
            carrier_box_->setCurrentIndex(i);  // the last equal item wins
    }
    // The line model is rebuilt from scratch; cell order follows the seven header columns built in
    // BuildOrderPage, which the controller's column numbers 1 and 4 rely on.
    line_model_->removeRows(0, line_model_->rowCount());
    for (const OrderLine& line : lines) {
        QList<QStandardItem*> cells;
        for (const QString& text : {line.name, line.short_name, line.attribute, line.price, line.quantity,
                                    line.discount, line.line_id})
            cells.append(new QStandardItem(text));
        line_model_->appendRow(cells);
    }
    SetButtonsEnabled(true);
}

OrderEdit DetailPanel::Edits() const {
    ReceiverInfo receiver;
    receiver.name = Text(QStringLiteral("姓名编辑框"));
    receiver.phone = Text(QStringLiteral("收件人电话编辑框"));
    receiver.mobile = Text(QStringLiteral("收件人手机编辑框"));
    receiver.province = Text(QStringLiteral("省编辑框"));
    receiver.city = Text(QStringLiteral("市编辑框"));
    receiver.district = Text(QStringLiteral("县区编辑框"));
    receiver.street = Text(QStringLiteral("街道编辑框"));
    receiver.postcode = Text(QStringLiteral("邮编编辑框"));
    // The braced values fill OrderEdit by position; reordering its fields, all strings, would swap
    // values without a compile error.
    return {receiver.ToText(),
            carrier_box_->currentText(),
            Text(QStringLiteral("运单号编辑框")),
            Text(QStringLiteral("买家留言编辑框")),
            Text(QStringLiteral("卖家备注编辑框")),
            Text(QStringLiteral("自定义1编辑框")),
            Text(QStringLiteral("自定义2编辑框")),
            Text(QStringLiteral("自定义3编辑框"))};
}

QString DetailPanel::MemoFlag() const {
    // Flags are checked from 1 to 4 and the first checked one wins; its number is what UploadMemo
    // sends.
    for (int i = 1; i <= 4; ++i) {
        const QRadioButton* flag = findChild<QRadioButton*>(QStringLiteral("单选框%1").arg(i));
        if (flag && flag->isChecked()) return QString::number(i);
    }
    return {};
}

QWidget* DetailPanel::BuildOrderPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    AddField(grid, 0, 0, QStringLiteral("会员名："), QStringLiteral("会员名编辑框"));
    AddField(grid, 0, 1, QStringLiteral("订单号："), QStringLiteral("订单号编辑框"));
    AddField(grid, 0, 2, QStringLiteral("买家电话："), QStringLiteral("买家电话编辑框"));
    AddField(grid, 0, 3, QStringLiteral("支付宝："), QStringLiteral("支付宝编辑框"));
    AddField(grid, 1, 0, QStringLiteral("商品总价："), QStringLiteral("商品总价编辑框"));
    AddField(grid, 1, 1, QStringLiteral("买家手机："), QStringLiteral("买家手机编辑框"));
    AddField(grid, 1, 2, QStringLiteral("成交时间："), QStringLiteral("成交时间编辑框"));
    AddField(grid, 1, 3, QStringLiteral("运费："), QStringLiteral("运费编辑框"));
    AddField(grid, 2, 0, QStringLiteral("邮件："), QStringLiteral("邮件编辑框"));
    // The order's shop, shown while the seller works several.
    QLineEdit* shop = AddField(grid, 2, 1, QStringLiteral("店铺："), QStringLiteral("店铺编辑框"));
    shop->setReadOnly(true);
    grid->itemAtPosition(2, 2)->widget()->setObjectName(QStringLiteral("店铺标签"));
    for (QWidget* widget : {static_cast<QWidget*>(shop), grid->itemAtPosition(2, 2)->widget()})
        widget->hide();
    layout->addLayout(grid);

    line_list_ = new QTableView;
    line_list_->setObjectName(QStringLiteral("超级列表框明细"));
    // The model is parented to the table view, so it is destroyed with it.
    line_model_ = new QStandardItemModel(0, 7, line_list_);
    const QList<QPair<QString, int>> columns = {
        {QStringLiteral("宝贝"), 400},          {QStringLiteral("宝贝简称(双击输入)"), 120},
        {QStringLiteral("销售属性"), 100},      {QStringLiteral("单价(元)"), 80},
        {QStringLiteral("数量(双击输入)"), 96}, {QStringLiteral("优惠"), 50},
        {QStringLiteral("子订单号"), 100}};
    for (int i = 0; i < columns.size(); ++i)
        line_model_->setHorizontalHeaderItem(i, new QStandardItem(columns[i].first));
    line_list_->setModel(line_model_);
    for (int i = 0; i < columns.size(); ++i) line_list_->setColumnWidth(i, columns[i].second);
    line_list_->verticalHeader()->setVisible(false);
    // 子订单号 takes the free width: its long numbers are not cut while there is room.
    line_list_->horizontalHeader()->setStretchLastSection(true);
    // No built-in editing: double-clicks reach the controller, which lays its own editors over the
    // cell.
    line_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    line_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(line_list_, 1);

    // The in-place editors for the short name and the quantity lie over the line list while in use.
    for (const QString& name : {QStringLiteral("编辑框1"), QStringLiteral("编辑框2")}) {
        // Children of the viewport, not the table, so the cell rectangles from visualRect place
        // them without translation.
        auto* editor = new QLineEdit(line_list_->viewport());
        editor->setObjectName(name);
        editor->setVisible(false);
    }
    return page;
}

QWidget* DetailPanel::BuildLogisticsPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    auto* left = new QGridLayout;
    left->addWidget(new QLabel(QStringLiteral("快递公司：")), 0, 0);
    carrier_box_ = new QComboBox;
    carrier_box_->setObjectName(QStringLiteral("快递公司组合框"));
    left->addWidget(carrier_box_, 0, 1);
    AddField(left, 1, 0, QStringLiteral("运单号："), QStringLiteral("运单号编辑框"));
    AddField(left, 2, 0, QStringLiteral("自定义1："), QStringLiteral("自定义1编辑框"));
    AddField(left, 3, 0, QStringLiteral("自定义2："), QStringLiteral("自定义2编辑框"));
    AddField(left, 4, 0, QStringLiteral("自定义3："), QStringLiteral("自定义3编辑框"));
    AddField(left, 5, 0, QStringLiteral("买家留言："), QStringLiteral("买家留言编辑框"));
    AddField(left, 6, 0, QStringLiteral("卖家备注："), QStringLiteral("卖家备注编辑框"));
    // The memo flag "上传备注" sends: the platform's four remark flags, by the colour the seller sees there.
    auto* flags = new QHBoxLayout;
    // As the group's platforms number them: 1 red, 2 yellow, 3 green, 4 blue.
    const QStringList flag_names = {QStringLiteral("红旗"), QStringLiteral("黄旗"), QStringLiteral("绿旗"),
                                    QStringLiteral("蓝旗")};
    // Names and colours pair by index with flag number i, at i - 1 in both lists.
    const QStringList flag_colours = {QStringLiteral("#d32f2f"), QStringLiteral("#b8860b"),
                                      QStringLiteral("#2e7d32"), QStringLiteral("#1565c0")};
    for (int i = 1; i <= 4; ++i) {
        auto* flag = new QRadioButton(flag_names[i - 1]);
        // The number in the object name is the flag value MemoFlag returns.
        flag->setObjectName(QStringLiteral("单选框%1").arg(i));
        flag->setStyleSheet(QStringLiteral("color: %1").arg(flag_colours[i - 1]));
        flag->setToolTip(QStringLiteral("上传备注时给订单插上的旗子（%1）").arg(i));
        flags->addWidget(flag);
    }
    auto* flag_label = new QLabel(QStringLiteral("备注旗子："));
    left->addWidget(flag_label, 7, 0);
    left->addLayout(flags, 7, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MakeButton(QStringLiteral("修改按钮"), QStringLiteral("修改")));
    // The object names, not the button order, are what the constructor and SetButtonsEnabled rely
    // on.
    buttons->addWidget(MakeButton(QStringLiteral("重新下载按钮"), QStringLiteral("重新下载留言备注")));
    buttons->addWidget(MakeButton(QStringLiteral("上传按钮"), QStringLiteral("上传备注")));
    left->addLayout(buttons, 8, 0, 1, 2);
    layout->addLayout(left, 1);

    auto* receiver = new QGroupBox(QStringLiteral("收件人信息"));
    receiver->setObjectName(QStringLiteral("收件人信息"));
    auto* grid = new QGridLayout(receiver);
    AddField(grid, 0, 0, QStringLiteral("姓名："), QStringLiteral("姓名编辑框"));
    AddField(grid, 0, 1, QStringLiteral("电话："), QStringLiteral("收件人电话编辑框"));
    AddField(grid, 1, 0, QStringLiteral("手机："), QStringLiteral("收件人手机编辑框"));
    AddField(grid, 1, 1, QStringLiteral("邮编："), QStringLiteral("邮编编辑框"));
    AddField(grid, 2, 0, QStringLiteral("省："), QStringLiteral("省编辑框"));
    AddField(grid, 2, 1, QStringLiteral("市："), QStringLiteral("市编辑框"));
    AddField(grid, 3, 0, QStringLiteral("县区："), QStringLiteral("县区编辑框"));
    AddField(grid, 3, 1, QStringLiteral("单位："), QStringLiteral("单位编辑框"));
    AddField(grid, 4, 0, QStringLiteral("街道："), QStringLiteral("街道编辑框"));
    AddField(grid, 4, 1, QStringLiteral("发票抬头："), QStringLiteral("发票抬头编辑框"));
    layout->addWidget(receiver, 1);
    return page;
}

}  // namespace oa
