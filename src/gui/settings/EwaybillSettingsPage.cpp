/*
 * Settings page holding a working copy of the user's EwaybillConfig, loaded once at construction
 * and written only by Save. The carrier list matches config_.carriers row for row, and shown_ is
 * the index whose values are in the right-hand form. Before shown_ changes and before each save,
 * KeepCarrier copies the form back into that carrier; ShowCarrier then loads the next one. Search
 * fills branches_ from the waybill gateway, and the branch and address combos index into it, so a
 * branch or address is only taken after a search for the shown carrier.
 */
#include "gui/settings/EwaybillSettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/CarrierFile.h"
#include "config/LabelSizes.h"
#include "config/UserSettings.h"
#include "ewaybill/TopGateway.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "platform/HttpClient.h"

namespace oa {
namespace {

// Parts are joined with no separator; empty parts simply drop out.
QString AddressText(const WaybillAddress& address) {
    return address.province + address.city + address.district + address.town + address.detail;
}

}  // namespace

EwaybillSettingsPage::EwaybillSettingsPage(AppSession& session, const QList<Shop>& shops, QWidget* parent)
    : QWidget(parent),
      session_(session),
      config_(UserSettings(session.run_dir, session.user.user_name).Ewaybill()),
      shops_(shops),
      app_key_(Named(new QLineEdit, QStringLiteral("电子面单应用键编辑框"))),
      app_secret_(Named(new QLineEdit, QStringLiteral("电子面单应用密钥编辑框"))),
      privacy_(Named(new QCheckBox(QStringLiteral("隐私面单：收件人只印姓氏，电话隐去中间四位")),
                     QStringLiteral("隐私面单选择框"))),
      carriers_(Named(new QListWidget, QStringLiteral("电子面单快递公司列表"))),
      new_code_(Named(new QLineEdit, QStringLiteral("快递公司代码编辑框"))),
      new_shop_(Named(new QComboBox, QStringLiteral("电子面单店铺组合框"))),
      session_key_(Named(new QLineEdit, QStringLiteral("电子面单会话编辑框"))),
      branch_(Named(new QComboBox, QStringLiteral("网点组合框"))),
      address_(Named(new QComboBox, QStringLiteral("发货地址组合框"))),
      balance_(Named(new QLabel, QStringLiteral("电子面单余额标签"))),
      label_size_(Named(new QComboBox, QStringLiteral("标签尺寸组合框"))),
      printer_(Named(new QComboBox, QStringLiteral("标签打印机组合框"))),
      carrier_name_(Named(new QComboBox, QStringLiteral("对应快递公司组合框"))) {
    app_secret_->setEchoMode(QLineEdit::Password);
    session_key_->setEchoMode(QLineEdit::Password);
    // Sizes are listed by name; ShowCarrier selects one by that text.
    for (const LabelSize& size : LabelSizes()) label_size_->addItem(size.name);
    carrier_name_->addItems(CarrierFile::Load(session.run_dir).Names());
    printer_->addItems(QPrinterInfo::availablePrinterNames());
    new_code_->setPlaceholderText(QStringLiteral("如 ZTO、YTO、STO"));

    auto* layout = new QVBoxLayout(this);
    auto* keys = new QFormLayout;
    keys->addRow(QStringLiteral("应用键（AppKey）："), app_key_);
    keys->addRow(QStringLiteral("应用密钥（AppSecret）："), app_secret_);
    layout->addLayout(keys);
    layout->addWidget(privacy_);
    auto* body = new QHBoxLayout;
    auto* list_column = new QVBoxLayout;
    list_column->addWidget(carriers_);
    auto* add_row = new QHBoxLayout;
    add_row->addWidget(new_code_);
    // The shared account serves the own shop and every shop without one of its own.
    new_shop_->addItem(QStringLiteral("共用"), QString());
    // Shops with an empty key or the kRemoved state are not offered; the item data is the shop key
    // that becomes EwaybillCarrier::shop, the empty string standing for the shared account.
    for (const Shop& shop : std::as_const(shops_))
        if (!shop.key.isEmpty() && shop.state != ShopState::kRemoved) new_shop_->addItem(shop.name, shop.key);
    // With one shop the combo is hidden and stays on its first entry, so every added carrier is
    // shared.
    new_shop_->setVisible(SeveralShops(shops_));
    add_row->addWidget(new_shop_);
    auto* add = Named(new QPushButton(QStringLiteral("添加")), QStringLiteral("添加快递公司按钮"));
    auto* remove = Named(new QPushButton(QStringLiteral("删除")), QStringLiteral("删除快递公司按钮"));
    add_row->addWidget(add);
    add_row->addWidget(remove);
    list_column->addLayout(add_row);
    body->addLayout(list_column, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("会话（授权后得到）："), session_key_);
    auto* search = Named(new QPushButton(QStringLiteral("查询网点和余额")), QStringLiteral("查询网点按钮"));
    form->addRow(search, balance_);
    form->addRow(QStringLiteral("网点："), branch_);
    form->addRow(QStringLiteral("发货地址："), address_);
    form->addRow(QStringLiteral("标签尺寸（毫米）："), label_size_);
    form->addRow(QStringLiteral("标签打印机："), printer_);
    form->addRow(QStringLiteral("发货时作为快递公司："), carrier_name_);
    body->addLayout(form, 2);
    layout->addLayout(body);

    app_key_->setText(config_.app_key);
    app_secret_->setText(config_.app_secret);
    privacy_->setChecked(config_.privacy);
    for (const EwaybillCarrier& carrier : config_.carriers) carriers_->addItem(AccountText(carrier));
    connect(carriers_, &QListWidget::currentRowChanged, this, &EwaybillSettingsPage::ShowCarrier);
    connect(add, &QPushButton::clicked, this, &EwaybillSettingsPage::AddCarrier);
    connect(remove, &QPushButton::clicked, this, &EwaybillSettingsPage::RemoveCarrier);
    connect(search, &QPushButton::clicked, this, &EwaybillSettingsPage::Search);
    connect(branch_, &QComboBox::activated, this, &EwaybillSettingsPage::PickBranch);
    // Selecting row 0 emits currentRowChanged, and ShowCarrier runs with shown_ still -1, so
    // KeepCarrier copies nothing.
    if (carriers_->count() > 0) carriers_->setCurrentRow(0);
}

// A shared account shows only its code; a shop account adds the shop's name in full-width
// parentheses, or the raw key when no shop in shops_ has it, as in "ZTO（name）".
QString EwaybillSettingsPage::AccountText(const EwaybillCarrier& carrier) const {
    if (carrier.shop.isEmpty()) return carrier.cp_code;
    const std::optional<Shop> shop = FindShop(shops_, carrier.shop);
    return carrier.cp_code + QStringLiteral("（") + (shop ? shop->name : carrier.shop) + QStringLiteral("）");
}

void EwaybillSettingsPage::KeepCarrier() {
    // Nothing to keep when no carrier is shown or the index is past the list.
    if (shown_ < 0 || shown_ >= config_.carriers.size()) return;
    EwaybillCarrier& carrier = config_.carriers[shown_];
    carrier.session = session_key_->text().trimmed();
    carrier.label_size = label_size_->currentText();
    carrier.printer = printer_->currentText();
    const int branch = branch_->currentIndex();
    // The index is checked against branches_, which ShowCarrier empties; before a search the combo
    // only shows the stored branch name, so the stored branch and address are kept.
    if (branch >= 0 && branch < branches_.size()) {
        carrier.branch_code = branches_[branch].branch_code;
        carrier.branch_name = branches_[branch].branch_name;
        const int address = address_->currentIndex();
        if (address >= 0 && address < branches_[branch].addresses.size())
            carrier.address = branches_[branch].addresses[address];
    }
    // Carrier names are keyed by cp_code, so all accounts with the same code share one; empty text
    // leaves the mapping as it was.
    if (!carrier_name_->currentText().isEmpty())
        config_.carrier_names.insert(carrier.cp_code, carrier_name_->currentText());
}

void EwaybillSettingsPage::ShowCarrier(int row) {
    // The form must be kept before shown_ moves on, or its edits would be lost.
    KeepCarrier();
    shown_ = row;
    // Branches from an earlier search belong to the previous carrier.
    branches_.clear();
    branch_->clear();
    address_->clear();
    balance_->clear();
    if (row < 0 || row >= config_.carriers.size()) return;
    const EwaybillCarrier& carrier = config_.carriers[row];
    session_key_->setText(carrier.session);
    if (!carrier.branch_code.isEmpty()) {
        // Until a new search, the combos show only the stored branch name and address as text.
        branch_->addItem(carrier.branch_name);
        address_->addItem(AddressText(carrier.address));
    }
    label_size_->setCurrentText(carrier.label_size);
    // A printer that is no longer installed is not selected; the combo stays where it was.
    if (printer_->findText(carrier.printer) >= 0) printer_->setCurrentText(carrier.printer);
    carrier_name_->setCurrentText(config_.CarrierName(carrier.cp_code));
}

void EwaybillSettingsPage::AddCarrier() {
    // Codes are normalized, so " zto " becomes "ZTO".
    const QString code = new_code_->text().trimmed().toUpper();
    const QString shop = new_shop_->currentData().toString();
    if (code.isEmpty()) return;
    // The same code and shop pair is ignored; one code may have a shared account and one per shop.
    for (const EwaybillCarrier& carrier : std::as_const(config_.carriers))
        if (carrier.cp_code == code && carrier.shop == shop) return;
    KeepCarrier();
    EwaybillCarrier carrier;
    carrier.cp_code = code;
    carrier.shop = shop;
    config_.carriers.append(carrier);
    carriers_->addItem(AccountText(carrier));
    new_code_->clear();
    // Selecting the new row triggers ShowCarrier, which shows the blank carrier.
    carriers_->setCurrentRow(carriers_->count() - 1);
}

void EwaybillSettingsPage::RemoveCarrier() {
    const int row = carriers_->currentRow();
    if (row < 0) return;
    // shown_ is cleared and the carrier removed before takeItem, so the currentRowChanged it emits
    // finds nothing to keep and ShowCarrier indexes the shortened list.
    shown_ = -1;
    config_.carriers.removeAt(row);
    delete carriers_->takeItem(row);
}

void EwaybillSettingsPage::Search() {
    // Needs a carrier shown; the keys and session are used as typed, saved or not.
    if (shown_ < 0) return;
    const QString code = config_.carriers[shown_].cp_code;
    TopGateway gateway(session_.Http(),
                       {session_.endpoints.waybill_gateway, app_key_->text().trimmed(),
                        app_secret_->text().trimmed(), session_key_->text().trimmed()},
                       *session_.clock);
    QString error;
    balance_->setText(QStringLiteral("正在查询……"));
    // On failure the branch and address combos are left as they were.
    if (!SearchWaybillAccounts(gateway, code, &branches_, &error)) {
        balance_->setText(QStringLiteral("查询失败：") + error);
        return;
    }
    branch_->clear();
    for (const WaybillBranchAccount& branch : branches_)
        branch_->addItem(QStringLiteral("%1（余额 %2 单）").arg(branch.branch_name).arg(branch.quantity));
    if (branches_.isEmpty()) {
        balance_->setText(QStringLiteral("没有订购 %1 的电子面单服务").arg(code));
        return;
    }
    const EwaybillCarrier& carrier = config_.carriers[shown_];
    // The branch with the stored code is preselected, else the first; if several match, the last
    // wins.
    int chosen = 0;
    for (int k = 0; k < branches_.size(); ++k)
        if (branches_[k].branch_code == carrier.branch_code) chosen = k;
    branch_->setCurrentIndex(chosen);
    // setCurrentIndex does not emit activated, so PickBranch is called directly.
    PickBranch(chosen);
}

void EwaybillSettingsPage::PickBranch(int index) {
    address_->clear();
    if (index < 0 || index >= branches_.size()) return;
    for (const WaybillAddress& address : branches_[index].addresses) address_->addItem(AddressText(address));
    // The balance shown follows the branch picked.
    balance_->setText(QStringLiteral("余额：%1 单").arg(branches_[index].quantity));
}

bool EwaybillSettingsPage::Save() {
    // KeepCarrier first, so the shown carrier's edits are in config_.
    KeepCarrier();
    config_.app_key = app_key_->text().trimmed();
    config_.app_secret = app_secret_->text().trimmed();
    config_.privacy = privacy_->isChecked();
    // A fresh UserSettings for the same user is given config_ as its waybill part; the result is
    // that of its Save.
    UserSettings settings(session_.run_dir, session_.user.user_name);
    settings.SetEwaybill(config_);
    return settings.Save();
}

}  // namespace oa
