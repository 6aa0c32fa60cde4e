#include "gui/account/PasswordChangeWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "account/AccountServer.h"
#include "account/AccountService.h"
#include "config/ServerProfiles.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"

namespace oa {
namespace {

QLineEdit* PasswordEdit(const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace

PasswordChangeWindow::PasswordChangeWindow(AppSession& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      old_edit_(PasswordEdit(QStringLiteral("编辑框1"))),
      new_edit_(PasswordEdit(QStringLiteral("编辑框2"))),
      repeat_edit_(PasswordEdit(QStringLiteral("编辑框3"))) {
    setWindowTitle(QStringLiteral("修改登录密码  切勿使用诚信通密码作为登陆密码"));
    FitTitle(this);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("原密码："), old_edit_);
    form->addRow(QStringLiteral("新密码："), new_edit_);
    form->addRow(QStringLiteral("再次输入："), repeat_edit_);
    auto* buttons = new QHBoxLayout;
    auto* change = new QPushButton(QStringLiteral("修改"));
    change->setObjectName(QStringLiteral("修改"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("取消"));
    buttons->addWidget(change);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(change, &QPushButton::clicked, this, &PasswordChangeWindow::Change);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (const std::optional<ServerProfile> profile =
            ServerProfiles(session_.run_dir.ServerIni()).StartupProfile()) {
        QString error;
        server_ = AccountServer::Connect(*profile, &error);
    }
}

PasswordChangeWindow::~PasswordChangeWindow() = default;

void PasswordChangeWindow::Change() {
    MessageBoxes& boxes = session_.message_boxes;
    const QString info = QStringLiteral("信息：");
    auto stop = [&boxes, &info](const QString& text) {
        boxes.IconMessageBox(text, info, MessageButtons::kOk, MessageIcon::kCritical);
    };
    switch (session_.Accounts().ChangePassword(server_.get(), &session_.user, old_edit_->text(),
                                               new_edit_->text(), repeat_edit_->text())) {
        case AccountService::ChangeResult::kWrongOldPassword:
            stop(QStringLiteral("原密码错误，请重新输入！"));
            old_edit_->setFocus();
            old_edit_->selectAll();
            return;
        case AccountService::ChangeResult::kMismatch:
            stop(QStringLiteral("两次输入的新密码不一致，请重新输入！"));
            return;
        case AccountService::ChangeResult::kEmpty:
            stop(QStringLiteral("密码不能为空"));
            return;
        case AccountService::ChangeResult::kTooShort:
            stop(QStringLiteral("密码长度过短，请输入六位以上密码。"));
            return;
        case AccountService::ChangeResult::kFailed:
            boxes.IconMessageBox(QStringLiteral("修改失败"), info, MessageButtons::kOk, MessageIcon::kNone);
            return;
        case AccountService::ChangeResult::kChanged:
            break;
    }
    boxes.IconMessageBox(QStringLiteral("密码修改成功，下次请输入新的密码登录软件。"), info,
                         MessageButtons::kOk, MessageIcon::kNone);
    accept();
}

}  // namespace oa
