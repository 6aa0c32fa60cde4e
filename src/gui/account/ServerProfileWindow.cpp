#include "gui/account/ServerProfileWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "account/AccountServer.h"
#include "config/ServerProfiles.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"

namespace oa {

ServerProfileWindow::ServerProfileWindow(AppSession& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      names_(new QComboBox),
      host_(Named(new QLineEdit, QStringLiteral("IP编辑框"))),
      port_(Named(new QLineEdit, QStringLiteral("编辑框_端口号"))),
      user_(Named(new QLineEdit, QStringLiteral("编辑框_用户名"))),
      password_(Named(new QLineEdit, QStringLiteral("编辑框_密码"))),
      database_(Named(new QLineEdit, QStringLiteral("编辑框_数据库名"))),
      tls_(
          Named(new QCheckBox(QStringLiteral("加密连接(TLS)，验证服务器证书")), QStringLiteral("TLS选择框"))),
      ca_file_(Named(new QLineEdit, QStringLiteral("编辑框_CA证书"))) {
    setWindowTitle(QStringLiteral("网络设置"));
    names_->setObjectName(QStringLiteral("组合框1"));
    names_->setEditable(true);
    password_->setEchoMode(QLineEdit::Password);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox;
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("服务器名"), names_);
    form->addRow(QStringLiteral("服务器地址"), host_);
    form->addRow(QStringLiteral("端 口 号"), port_);
    form->addRow(QStringLiteral("用 户 名"), user_);
    form->addRow(QStringLiteral("密    码"), password_);
    form->addRow(QStringLiteral("数据库名"), database_);
    form->addRow(QString(), tls_);
    form->addRow(QStringLiteral("CA证书"), ca_file_);
    ca_file_->setPlaceholderText(QStringLiteral("不填则用系统信任的证书"));
    // A server elsewhere is reached encrypted unless the user says otherwise.
    connect(host_, &QLineEdit::editingFinished, this, [this] {
        if (!IsLoopbackHost(host_->text())) tls_->setChecked(true);
    });
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    const QList<QPair<QString, void (ServerProfileWindow::*)()>> actions = {
        {QStringLiteral("新建"), &ServerProfileWindow::NewProfile},
        {QStringLiteral("保存"), &ServerProfileWindow::SaveProfile},
        {QStringLiteral("删除"), &ServerProfileWindow::DeleteProfile},
        {QStringLiteral("确定"), &ServerProfileWindow::Confirm}};
    for (const auto& [text, slot] : actions) {
        auto* button = new QPushButton(text);
        button->setObjectName(text);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(names_, &QComboBox::textActivated, this, &ServerProfileWindow::ShowProfile);

    FillProfiles();
    const ServerProfiles profiles(session_.run_dir.ServerIni());
    const int selected = names_->findText(profiles.DefaultName());
    names_->setCurrentIndex(selected);
    if (selected >= 0) {
        ShowProfile(names_->currentText());
    } else {
        // No default profile: the boxes show what a new one starts with.
        ShowProfile(QString());
    }
}

void ServerProfileWindow::FillProfiles() {
    const QString typed = names_->currentText();
    const QSignalBlocker quiet(names_);
    names_->clear();
    names_->addItems(ServerProfiles(session_.run_dir.ServerIni()).Names());
    names_->setEditText(typed);
}

void ServerProfileWindow::ShowProfile(const QString& name) {
    const ServerProfile profile = ServerProfiles(session_.run_dir.ServerIni()).Read(name);
    password_->setText(profile.password);
    host_->setText(profile.host);
    port_->setText(profile.port);
    user_->setText(profile.user);
    database_->setText(profile.database);
    tls_->setChecked(profile.tls);
    ca_file_->setText(profile.ca_file);
}

void ServerProfileWindow::NewProfile() {
    names_->setEditText(QStringLiteral("新服务器"));
    host_->setText(QStringLiteral("127.0.0.1"));
    port_->setText(QStringLiteral("3306"));
    user_->setText(QStringLiteral("root"));
    database_->clear();
    tls_->setChecked(false);
    ca_file_->clear();
}

ServerProfile ServerProfileWindow::Shown() const {
    ServerProfile profile{names_->currentText(), host_->text(),     port_->text(),    user_->text(),
                          password_->text(),     database_->text(), tls_->isChecked()};
    profile.ca_file = ca_file_->text().trimmed();
    return profile;
}

void ServerProfileWindow::SaveProfile() {
    ServerProfile profile = Shown();
    const ServerProfiles::SaveResult result = ServerProfiles(session_.run_dir.ServerIni()).Save(&profile);
    const QString info = QStringLiteral("信息：");
    switch (result) {
        case ServerProfiles::SaveResult::kNoName:
            session_.message_boxes.IconMessageBox(QStringLiteral("请输入服务器名称."), info,
                                                  MessageButtons::kOk, MessageIcon::kNone);
            return;
        case ServerProfiles::SaveResult::kNoHost:
            session_.message_boxes.IconMessageBox(QStringLiteral("请输入服务器IP!"), info,
                                                  MessageButtons::kOk, MessageIcon::kNone);
            return;
        case ServerProfiles::SaveResult::kNoUser:
            session_.message_boxes.IconMessageBox(QStringLiteral("请输入用户名"), info, MessageButtons::kOk,
                                                  MessageIcon::kNone);
            return;
        case ServerProfiles::SaveResult::kWriteFailed:
            session_.message_boxes.IconMessageBox(
                QStringLiteral("服务器设置写入失败：") + session_.run_dir.ServerIni(), info,
                MessageButtons::kOk, MessageIcon::kCritical);
            return;
        case ServerProfiles::SaveResult::kSaved:
            break;
    }
    port_->setText(profile.port);
    FillProfiles();
}

void ServerProfileWindow::DeleteProfile() {
    const int answer =
        session_.message_boxes.IconMessageBox(QStringLiteral("你要删除该服务器?"), QStringLiteral("信息："),
                                              MessageButtons::kYesNo, MessageIcon::kQuestion);
    if (answer == 0) ServerProfiles(session_.run_dir.ServerIni()).Remove(names_->currentText());
    FillProfiles();
}

void ServerProfileWindow::Confirm() {
    ServerProfiles(session_.run_dir.ServerIni()).SetDefaultName(names_->currentText());
    const ServerProfile profile = Shown();
    QString error;
    std::unique_ptr<AccountServer> server = AccountServer::Connect(profile, &error);
    if (!server) {
        session_.message_boxes.IconMessageBox(
            QStringLiteral("连接服务器错误!\r\n请确认该服务器运行中并且你有连接该服务器的权限!"),
            QStringLiteral("连接服务器失败!"), MessageButtons::kOk, MessageIcon::kCritical);
        return;
    }
    session_.account_server = std::move(server);
    accept();
}

}  // namespace oa
