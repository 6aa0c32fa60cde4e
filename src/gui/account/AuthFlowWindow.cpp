/*
 * A dialog that takes one account through registration, re-authorisation or password recovery on
 * the platform's authorisation page. The kind is fixed at construction; it decides which widgets
 * Build creates, and every later method branches on it. Finishing the name runs CheckName, which
 * sets the status and may enable the first button. Authorise or Verify then opens the browser, and
 * the returned code goes into code_edit_. That box's textChanged runs Exchange, which fills the
 * result boxes and the session's user and may enable Save. Save reads the grant back from the
 * boxes and stores it.
 */
#include "gui/account/AuthFlowWindow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/AccountServer.h"
#include "account/AccountService.h"
#include "gui/platform/BrowserWindows.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "platform/TokenService.h"

namespace oa {
namespace {

const QString kInfoTitle = QStringLiteral("信息：");
const QString kAuthoriseTip =
    QStringLiteral("通过授权操作，可将权限授权给订单助理软件，授权有效期半年，超过半年需要重新授权。");
const QString kSaveTip =
    QStringLiteral("Token是阿里巴巴分配给你的一个密匙，有了密匙文件，才能正常访问阿里接口，进行订单采集。");

}  // namespace

AuthFlowWindow::AuthFlowWindow(AppSession& session, Kind kind, const QString& account_name, QWidget* parent)
    : QDialog(parent), session_(session), kind_(kind) {
    switch (kind_) {
        case Kind::kRegistration:
            setWindowTitle(
                QStringLiteral("用户注册    注意：为了账户安全，请不要使用诚信通登陆密码作为软件登陆密码！"));
            break;
        case Kind::kReauthorisation:
            setWindowTitle(QStringLiteral("用户授权"));
            break;
        case Kind::kRecovery:
            setWindowTitle(
                QStringLiteral("找回密码  为了账户安全，请不要使用诚信通登陆密码作为软件登陆密码！"));
            break;
    }
    Build(account_name);
    FitTitle(this);
}

// Creates only a read-only, named edit; the caller places it in a form row.
QLineEdit* AuthFlowWindow::AddResultBox(const QString& name) {
    QLineEdit* edit = Named(new QLineEdit, name);
    edit->setReadOnly(true);
    return edit;
}

void AuthFlowWindow::Build(const QString& account_name) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    name_edit_ = Named(new QLineEdit, kind_ == Kind::kReauthorisation ? QStringLiteral("用户名编辑框")
                                                                      : QStringLiteral("编辑框用户名"));
    name_edit_->setText(account_name);
    auto* name_row = new QHBoxLayout;
    name_row->addWidget(name_edit_);
    // Only recovery creates the tick picture, and CheckName touches it only in that kind.
    if (kind_ == Kind::kRecovery) {
        confirmed_picture_ = new QLabel(QStringLiteral("✔"));
        confirmed_picture_->setObjectName(QStringLiteral("图片框1"));
        confirmed_picture_->setVisible(false);
        name_row->addWidget(confirmed_picture_);
    }
    // Every kind has the availability text beside the name, re-authorisation too.
    status_label_ = new QLabel;
    status_label_->setObjectName(QStringLiteral("透明标签1"));
    name_row->addWidget(status_label_);
    connect(name_edit_, &QLineEdit::editingFinished, this, &AuthFlowWindow::CheckName);
    form->addRow(QStringLiteral("诚信通："), name_row);

    // Registration gets one password edit, recovery two, and re-authorisation none. Code that uses
    // these edits must therefore follow the kind or test for null, as SetIdentityEditable does.
    if (kind_ == Kind::kRegistration) {
        password_edit_ = Named(new QLineEdit, QStringLiteral("编辑框密码"));
        password_edit_->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("软件登陆密码："), password_edit_);
    } else if (kind_ == Kind::kRecovery) {
        password_edit_ = Named(new QLineEdit, QStringLiteral("编辑框密码1"));
        password_repeat_ = Named(new QLineEdit, QStringLiteral("编辑框密码2"));
        password_edit_->setEchoMode(QLineEdit::Password);
        password_repeat_->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("设置登陆密码："), password_edit_);
        form->addRow(QStringLiteral("再次填写密码："), password_repeat_);
    }

    if (kind_ == Kind::kRecovery) {
        authorise_button_ =
            Named(new QPushButton(QStringLiteral("验证用户")), QStringLiteral("验证账户按钮"));
        // The registration button is not disabled here, so it starts enabled until CheckName
        // decides otherwise.
        authorise_button_->setEnabled(false);  // until the name is found
        connect(authorise_button_, &QPushButton::clicked, this, &AuthFlowWindow::Verify);
    } else {
        authorise_button_ = Named(new QPushButton(QStringLiteral("应用授权")), QStringLiteral("授权按钮"));
        authorise_button_->setToolTip(kAuthoriseTip);
        connect(authorise_button_, &QPushButton::clicked, this, &AuthFlowWindow::Authorise);
    }
    layout->addWidget(authorise_button_);

    auto* results = new QGroupBox(QStringLiteral("授权后自动生成信息"));
    results->setObjectName(QStringLiteral("授权后自动生成信息"));
    auto* result_form = new QFormLayout(results);
    code_edit_ = AddResultBox(QStringLiteral("编辑框CODE"));
    uid_edit_ = AddResultBox(QStringLiteral("编辑框uid"));
    ali_id_edit_ = AddResultBox(QStringLiteral("编辑框aliId"));
    member_id_edit_ = AddResultBox(QStringLiteral("编辑框memberId"));
    refresh_token_edit_ = AddResultBox(QStringLiteral("编辑框refresh_token"));
    access_token_edit_ = AddResultBox(QStringLiteral("编辑框access_token"));
    result_form->addRow(QStringLiteral("code："), code_edit_);
    result_form->addRow(QStringLiteral("Uid:"), uid_edit_);
    result_form->addRow(QStringLiteral("aliId:"), ali_id_edit_);
    result_form->addRow(QStringLiteral("memberId:"), member_id_edit_);
    result_form->addRow(QStringLiteral("refresh_token:"), refresh_token_edit_);
    result_form->addRow(QStringLiteral("access_token:"), access_token_edit_);
    // The recovery window keeps these values out of sight.
    results->setVisible(kind_ != Kind::kRecovery);
    layout->addWidget(results);
    // Writing to the code box is what starts a token exchange. OpenBrowser only sets the text, and
    // the exchange runs from this connection.
    connect(code_edit_, &QLineEdit::textChanged, this, &AuthFlowWindow::Exchange);

    save_button_ = kind_ == Kind::kRecovery
                       ? Named(new QPushButton(QStringLiteral("修改密码")), QStringLiteral("修改密码按钮"))
                       : Named(new QPushButton(QStringLiteral("保存授权")), QStringLiteral("保存授权按钮"));
    if (kind_ != Kind::kRecovery) save_button_->setToolTip(kSaveTip);
    // Save stays disabled until an exchange returns a member id.
    save_button_->setEnabled(false);
    connect(save_button_, &QPushButton::clicked, this, &AuthFlowWindow::Save);
    layout->addWidget(save_button_);
}

QString AuthFlowWindow::AuthorizationUrl() const {
    return session_.Tokens().AuthorizationUrl(session_.user);
}

void AuthFlowWindow::CheckName() {
    const QString name = name_edit_->text().trimmed();
    // An empty name leaves the status and the buttons as they were.
    if (name.isEmpty()) return;
    // Without the account server nothing can be checked: say so rather than leave the button grey.
    if (!session_.account_server) {
        status_label_->setText(QStringLiteral("无法连接服务器，请检查网络或者与服务器供应商联系。"));
        return;
    }
    const bool exists = session_.account_server->FindUser(name).has_value();
    // Registration needs a name that is absent from the server, free in any letter case and
    // accepted by IsUsableUserName. Recovery needs the name to exist. Re-authorisation only shows
    // the text and leaves its button alone.
    if (kind_ == Kind::kRegistration) {
        // A name the local files cannot hold, or one that another account has in other letters, is taken.
        if (!AccountService::IsUsableUserName(name)) {
            status_label_->setText(QStringLiteral("用户名不能含有 [ ] = / \\ 等字符"));
            authorise_button_->setEnabled(false);
            return;
        }
        const bool taken = exists || session_.account_server->NameTakenIgnoringCase(name);
        status_label_->setText(taken ? QStringLiteral("用户名已存在") : QStringLiteral("用户名可以使用"));
        authorise_button_->setEnabled(!taken);
    } else if (kind_ == Kind::kRecovery) {
        status_label_->setText(exists ? QString() : QStringLiteral("用户名不存在"));
        authorise_button_->setEnabled(exists);
        confirmed_picture_->setVisible(exists);
    } else {
        status_label_->setText(exists ? QString() : QStringLiteral("用户名不存在"));
    }
}

void AuthFlowWindow::Authorise() {
    // Only registration checks the password before the browser opens; re-authorisation goes
    // straight on.
    if (kind_ == Kind::kRegistration && AccountService::IsTooShort(password_edit_->text())) {
        session_.message_boxes.IconMessageBox(QStringLiteral("密码长度至少六位，请不要使用过于简单的密码！"),
                                              kInfoTitle, MessageButtons::kOk, MessageIcon::kNone);
        return;
    }
    OpenBrowser();
}

void AuthFlowWindow::Verify() {
    MessageBoxes& boxes = session_.message_boxes;
    const QString first = password_edit_->text();
    const QString second = password_repeat_->text();
    // The checks run in this order: mismatch, then empty, then too short. Two empty boxes pass the
    // first test and are stopped by the second.
    if (first != second) {
        boxes.IconMessageBox(QStringLiteral("两次输入的新密码不一致，请重新输入！"), kInfoTitle,
                             MessageButtons::kOk, MessageIcon::kCritical);
        return;
    }
    if (first.isEmpty()) {
        boxes.IconMessageBox(QStringLiteral("密码不能为空"), kInfoTitle, MessageButtons::kOk,
                             MessageIcon::kCritical);
        return;
    }
    if (AccountService::IsTooShort(first)) {
        boxes.IconMessageBox(QStringLiteral("密码长度过短，请输入六位以上密码。"), kInfoTitle,
                             MessageButtons::kOk, MessageIcon::kNone);
        return;
    }
    // The name and passwords are locked for the exchange. Only a failed exchange unlocks them
    // again; an owner mismatch leaves them locked.
    SetIdentityEditable(false);
    OpenBrowser();
}

void AuthFlowWindow::SetIdentityEditable(bool editable) {
    for (QLineEdit* edit : {name_edit_, password_edit_, password_repeat_}) {
        if (edit) edit->setEnabled(editable);
    }
}

void AuthFlowWindow::OpenBrowser() {
    BrowserWindows* browser = session_.Browser();
    // With no browser window available, nothing happens and no code is set.
    if (!browser) return;
    const QString redirect_url = session_.user.redirect_url;
    const QString code = browser->RunAuthorization(
        AuthorizationUrl(),
        [redirect_url](const QUrl& address) {
            // redirect_url is captured by value, so the callback does not depend on session_.user
            // while the browser runs.
            return TokenService::CodeFromAddress(address.toString(), redirect_url);
        },
        this);
    // Closed without a new code, the box gets the code of an earlier visit, so no exchange starts again.
    if (!code.isEmpty()) last_code_ = code;
    code_edit_->setText(last_code_);
}

void AuthFlowWindow::Exchange(const QString& code) {
    // Only registration ignores an empty code. Other kinds pass it to ExchangeCode as it is.
    if (kind_ == Kind::kRegistration && code.isEmpty()) return;
    MessageBoxes& boxes = session_.message_boxes;
    const QString title = QStringLiteral("失败");
    const ExchangeResult result = session_.Tokens().ExchangeCode(session_.user, name_edit_->text(), code);
    if (result.outcome == ExchangeResult::Outcome::kFailed) {
        boxes.OwnerMessageBox(kTokenFailureText, MessageButtons::kOk, title);
        if (kind_ == Kind::kRecovery) SetIdentityEditable(true);
        return;
    }
    if (result.outcome == ExchangeResult::Outcome::kOwnerMismatch) {
        // Recovery names the mismatch; the other kinds show the general token failure text.
        boxes.OwnerMessageBox(
            kind_ == Kind::kRecovery ? QStringLiteral("账户信息与诚信通会员不一致！") : kTokenFailureText,
            MessageButtons::kOk, title);
        return;
    }
    const TokenGrant& grant = result.grant;
    access_token_edit_->setText(grant.access_token);
    refresh_token_edit_->setText(grant.refresh_token);
    uid_edit_->setText(grant.uid);
    member_id_edit_->setText(grant.member_id);
    ali_id_edit_->setText(grant.ali_id);
    // The session's user holds the new tokens from here on, whether or not Save follows.
    session_.user.access_token = grant.access_token;
    session_.user.refresh_token = grant.refresh_token;
    session_.user.member_id = grant.member_id;
    const bool confirmed = !grant.member_id.isEmpty();
    // Re-authorisation only ever enables Save, so a later exchange without a member id leaves it
    // enabled. The other kinds follow each exchange's result.
    if (kind_ == Kind::kReauthorisation) {
        if (confirmed) save_button_->setEnabled(true);
    } else {
        save_button_->setEnabled(confirmed);
    }
}

TokenGrant AuthFlowWindow::GrantFromBoxes() const {
    // The brace order must match TokenGrant's member order: access, refresh, uid, member id, ali
    // id.
    return {access_token_edit_->text(), refresh_token_edit_->text(), uid_edit_->text(),
            member_id_edit_->text(), ali_id_edit_->text()};
}

void AuthFlowWindow::Save() {
    MessageBoxes& boxes = session_.message_boxes;
    AccountService& accounts = session_.Accounts();
    AccountServer* server = session_.account_server.get();
    const QString name = name_edit_->text();
    const TokenGrant grant = GrantFromBoxes();
    switch (kind_) {
        case Kind::kRegistration: {
            const QString password = password_edit_->text();
            if (password.isEmpty()) {
                boxes.IconMessageBox(
                    QStringLiteral("请填写软件登陆密码，软件登陆密码不要与诚信通登陆密码一致！"), kInfoTitle,
                    MessageButtons::kOk, MessageIcon::kNone);
                return;
            }
            if (AccountService::IsTooShort(password)) {
                boxes.IconMessageBox(QStringLiteral("密码长度过短，请输入六位以上密码。"), kInfoTitle,
                                     MessageButtons::kOk, MessageIcon::kNone);
                return;
            }
            // An account that could not be created is said so, rather than closing as if it had been.
            if (!accounts.Register(server, name, password, grant)) {
                boxes.OwnerMessageBox(QStringLiteral("注册失败，请检查网络后重试。"), MessageButtons::kOk,
                                      QStringLiteral("提示"));
                return;
            }
            break;
        }
        case Kind::kReauthorisation:
            // Without an account server, no refresh token is sent, yet the record below is still
            // saved and the window accepts.
            if (server) server->UpdateRefreshToken(name, grant.refresh_token);
            break;
        case Kind::kRecovery:
            // The repeated password equals the first, because Verify compared them and then locked
            // both edits.
            if (!accounts.Recover(server, name, password_repeat_->text(), grant)) {
                boxes.OwnerMessageBox(QStringLiteral("密码修改失败，请稍后重试。"), MessageButtons::kOk,
                                      QStringLiteral("提示"));
                return;
            }
            boxes.IconMessageBox(QStringLiteral("密码修改成功，下次请输入新的密码登录软件。"), kInfoTitle,
                                 MessageButtons::kOk, MessageIcon::kNone);
            break;
    }
    // Reached only when the chosen kind succeeded; every failure path above returns before this
    // point.
    session_.Tokens().SaveAuthorisationRecord(name, grant);
    accept();
}

}  // namespace oa
