#include "gui/shops/ShopManagerWindow.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/UserSettings.h"
#include "gui/platform/BrowserWindows.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/MessageBoxes.h"
#include "gui/shell/ProgressRun.h"
#include "market/alibaba/AlibabaMarketplace.h"
#include "platform/TokenService.h"
#include "printing/SenderProfiles.h"
#include "session/ShopSession.h"
#include "session/Shops.h"
#include "sync/HistoryDownload.h"

namespace oa {

ShopManagerWindow::ShopManagerWindow(AppSession& session, OrderStore& store, QWidget* parent)
    : QDialog(parent), session_(session), store_(store) {
    setObjectName(QStringLiteral("店铺管理"));
    setWindowTitle(QStringLiteral("店铺管理"));
    resize(620, 420);
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("店铺列表"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("店铺"), QStringLiteral("登录名"), QStringLiteral("平台"),
                            QStringLiteral("状态"), QStringLiteral("本机授权"), QStringLiteral("发件人")});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list_);

    auto* form = new QFormLayout;
    login_ = new QLineEdit(this);
    login_->setObjectName(QStringLiteral("编辑框_店铺登录名"));
    login_->setPlaceholderText(QStringLiteral("店铺在1688的登录名"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("编辑框_店铺名称"));
    name_->setPlaceholderText(QStringLiteral("列表里显示的名称"));
    form->addRow(QStringLiteral("登录名："), login_);
    form->addRow(QStringLiteral("名称："), name_);
    // The shop's waybills name this sender whatever the print window chose; the own shop's are the window's.
    sender_ = new QComboBox(this);
    sender_->setObjectName(QStringLiteral("店铺发件人组合框"));
    sender_->addItem(QStringLiteral("（打印时选择的发件人）"), QString());
    for (const QString& profile : SenderProfiles(session_.run_dir, session_.user.user_name).Names())
        sender_->addItem(profile, profile);
    form->addRow(QStringLiteral("发件人："), sender_);
    connect(sender_, &QComboBox::activated, this, [this] { SetSender(); });
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString& text, auto&& run) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(text);
        connect(made, &QPushButton::clicked, this, run);
        buttons->addWidget(made);
    };
    button(QStringLiteral("添加或重新授权"), [this] { Add(); });
    button(QStringLiteral("改名"), [this] { Rename(); });
    button(QStringLiteral("颜色"), [this] { PickColour(); });
    button(QStringLiteral("导入本机用户"), [this] { ImportUserStore(); });
    // The memo pages want each shop's own web login, kept apart from the others'.
    button(QStringLiteral("登录店铺网页"), [this] {
        if (const QTreeWidgetItem* item = list_->currentItem())
            session_.ShowPlatformLogin(item->data(0, Qt::UserRole).toString());
    });
    button(QStringLiteral("暂停"), [this] { SetSelectedState(static_cast<int>(ShopState::kPaused)); });
    button(QStringLiteral("恢复"), [this] { SetSelectedState(static_cast<int>(ShopState::kActive)); });
    button(QStringLiteral("删除"), [this] { SetSelectedState(static_cast<int>(ShopState::kRemoved)); });
    layout->addLayout(buttons);

    auto* history = new QHBoxLayout;
    history_months_ = new QSpinBox(this);
    history_months_->setObjectName(QStringLiteral("历史月数"));
    history_months_->setRange(1, kMaxHistoryMonths);
    history_months_->setValue(3);
    history_months_->setSuffix(QStringLiteral(" 个月"));
    history->addWidget(new QLabel(QStringLiteral("历史订单（统计用，不进待发货）："), this));
    history->addWidget(history_months_);
    auto* fetch = new QPushButton(QStringLiteral("下载历史订单"), this);
    fetch->setObjectName(fetch->text());
    connect(fetch, &QPushButton::clicked, this, [this] { DownloadHistory(); });
    history->addWidget(fetch);
    layout->addLayout(history);
    history_text_ = new QLabel(this);
    history_text_->setObjectName(QStringLiteral("店铺历史标签"));
    history_text_->setWordWrap(true);
    history_progress_ = new QProgressBar(this);
    history_progress_->setRange(0, 100);
    history_progress_->setVisible(false);
    layout->addWidget(history_text_);
    layout->addWidget(history_progress_);
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        login_->setText(item->text(1));
        name_->setText(item->text(0));
        const QString key = item->data(0, Qt::UserRole).toString();
        sender_->setEnabled(!key.isEmpty());
        sender_->setCurrentIndex(std::max(0, sender_->findData(item->text(5))));
    });
    Fill();
}

void ShopManagerWindow::Fill() {
    list_->clear();
    const UserSettings settings(session_.run_dir, session_.user.user_name);
    for (const Shop& shop : session_.Shop().Shops(store_)) {
        const bool authorised = session_.Shop().Authorised(shop);
        auto* item = new QTreeWidgetItem(
            list_, {shop.name, shop.Own() ? session_.user.user_name : shop.key, shop.market,
                    ShopStateText(shop.state), authorised ? QStringLiteral("有") : QStringLiteral("没有"),
                    shop.Own() ? QString() : settings.ShopSender(shop.key)});
        item->setData(0, Qt::UserRole, shop.key);
        if (const QColor colour = QColor::fromString(shop.colour); colour.isValid())
            item->setData(0, Qt::DecorationRole, colour);
    }
}

bool ShopManagerWindow::AddWithCode(const QString& code) {
    const Shop shop{
        kAlibabaMarketplaceId, login_->text().trimmed(), name_->text().trimmed(), {}, ShopState::kActive};
    QString error;
    if (!session_.Shop().AddShop(store_, shop, code, &error)) {
        session_.message_boxes.OwnerMessageBox(QStringLiteral("添加店铺失败：") + error, MessageButtons::kOk,
                                               QStringLiteral("店铺管理"));
        return false;
    }
    Fill();
    return true;
}

void ShopManagerWindow::Add() {
    if (login_->text().trimmed().isEmpty()) {
        session_.message_boxes.OwnerMessageBox(QStringLiteral("请填写店铺的登录名"), MessageButtons::kOk,
                                               QStringLiteral("店铺管理"));
        return;
    }
    BrowserWindows* browser = session_.Browser();
    if (!browser) return;
    const QString redirect_url = session_.user.redirect_url;
    const QString code = browser->RunAuthorization(
        session_.Shop().ShopAuthorizationUrl(),
        [redirect_url](const QUrl& address) {
            return TokenService::CodeFromAddress(address.toString(), redirect_url);
        },
        this);
    if (!code.isEmpty()) AddWithCode(code);
}

void ShopManagerWindow::Rename() {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item || name_->text().trimmed().isEmpty()) return;
    const QString key = item->data(0, Qt::UserRole).toString();
    for (Shop shop : session_.Shop().Shops(store_)) {
        if (shop.key != key) continue;
        shop.name = name_->text().trimmed();
        SaveShop(store_, shop, session_.clock->Now());
    }
    Fill();
}

void ShopManagerWindow::PickColour() {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item) return;
    const QString key = item->data(0, Qt::UserRole).toString();
    for (Shop shop : session_.Shop().Shops(store_)) {
        if (shop.key != key) continue;
        // The list marks the shop's orders with it.
        const QColor colour = QColorDialog::getColor(QColor::fromString(shop.colour), this, shop.name);
        if (!colour.isValid()) return;
        shop.colour = colour.name();
        SaveShop(store_, shop, session_.clock->Now());
    }
    Fill();
}

void ShopManagerWindow::SetSender() {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item) return;
    UserSettings settings(session_.run_dir, session_.user.user_name);
    if (!settings.SetShopSender(item->data(0, Qt::UserRole).toString(), sender_->currentData().toString()) ||
        !settings.Save()) {
        session_.message_boxes.OwnerMessageBox(QStringLiteral("店铺的发件人没能保存"), MessageButtons::kOk,
                                               QStringLiteral("店铺管理"));
        return;
    }
    item->setText(5, sender_->currentData().toString());
}

void ShopManagerWindow::ImportUserStore() {
    const QString other = login_->text().trimmed();
    if (other.isEmpty() || running_) return;
    running_ = true;
    history_progress_->setVisible(true);
    const UserStoreImport taken = session_.Shop().ImportUserStore(
        store_, other, name_->text().trimmed(), [this](qint64 done, qint64 total) {
            history_progress_->setValue(total > 0 ? int(done * 100 / total) : 0);
            history_text_->setText(
                QStringLiteral("正在导入 %1：%2 / %3 单").arg(login_->text()).arg(done).arg(total));
            QApplication::processEvents();
        });
    running_ = false;
    history_progress_->setVisible(false);
    history_text_->setText(
        taken.ok
            ? QStringLiteral("%1：用户的订单库有 %2 单，新导入 %3 单，已有 %4 单；店铺的订单从 %5 单到 %6 单")
                  .arg(other)
                  .arg(taken.copy.source_orders)
                  .arg(taken.copy.copied_orders)
                  .arg(taken.copy.kept_orders)
                  .arg(taken.before)
                  .arg(taken.after)
            : other + QStringLiteral("：导入失败：") + taken.error);
    Fill();
}

void ShopManagerWindow::DownloadHistory() {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item || running_) return;
    running_ = true;
    history_progress_->setVisible(true);
    const QString name = item->text(0);
    auto* counter = new QLabel(this);  // the counter goes with the phase here
    const DownloadProgress progress = WindowProgress(
        [this, name](const QString& text) { history_text_->setText(name + QStringLiteral("：") + text); },
        counter, history_progress_);
    const HistoryRun run = session_.Shop().History(store_, name, history_months_->value(), progress);
    delete counter;
    running_ = false;
    history_progress_->setVisible(false);
    history_text_->setText(run.ok ? QStringLiteral("%1：下载了 %2 条历史订单").arg(name).arg(run.stored)
                                  : name + QStringLiteral("：") + run.failure);
}

void ShopManagerWindow::SetSelectedState(int state) {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item) return;
    const QString key = item->data(0, Qt::UserRole).toString();
    if (key.isEmpty()) {
        session_.message_boxes.OwnerMessageBox(QStringLiteral("登录的店铺不能暂停或删除"),
                                               MessageButtons::kOk, QStringLiteral("店铺管理"));
        return;
    }
    for (Shop shop : session_.Shop().Shops(store_)) {
        if (shop.key != key) continue;
        shop.state = static_cast<ShopState>(state);
        SaveShop(store_, shop, session_.clock->Now());
    }
    Fill();
}

}  // namespace oa
