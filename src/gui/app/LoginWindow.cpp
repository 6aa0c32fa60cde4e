/*
 * Shows the borderless account login window and hands an accepted account name on through
 * loginAccepted. Construction builds fixed-position controls, rewrites the update information,
 * connects the account server recorded as the startup profile, fills the remembered-user list and
 * restores the saved window position. The event filter turns label clicks into the remember toggle
 * and the links, and turns wheel turns into movement through the drop-down user list. Login passes
 * the typed name, password and remember flag to the account service and maps each login result to
 * a message box or the accepted signal.
 */
#include "gui/app/LoginWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QToolButton>
#include <QWheelEvent>

#include "account/AccountServer.h"
#include "account/AccountService.h"
#include "config/GlobalSettings.h"
#include "config/ServerProfiles.h"
#include "gui/account/AuthFlowWindow.h"
#include "gui/shell/AppSession.h"
#include "update/UpdateInfo.h"

namespace oa {
namespace {

// All controls use absolute geometry inside this fixed 400 x 300 size.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
const QString kInfoTitle = QStringLiteral("信息：");

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QToolButton* MakeToolButton(QWidget* parent, const QString& name, const QString& text,
                            const QRect& geometry) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setGeometry(geometry);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

LoginWindow::LoginWindow(AppSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), session_(session) {
    setWindowTitle(QStringLiteral("选择用户"));
    setFixedSize(kWidth, kHeight);
    BuildControls();
    // The update information is rewritten at every start; the update check reads it back.
    WriteUpdateInfo(session_.run_dir.UpdateIni(), session_.endpoints.update_folder);
    ConnectAccountServer();
    ListRememberedUsers();
    // The window is moved only when a position has been saved.
    if (const auto position = StationSettings::Load(session_.run_dir).window_position) move(*position);
}

void LoginWindow::BuildControls() {
    MakeLabel(this, QStringLiteral("标题标签"), QStringLiteral("Ordivo订单助理"), QRect(20, 14, 200, 24));

    MakeLabel(this, QStringLiteral("账号标签"), QStringLiteral("账号："), QRect(60, 80, 50, 26));
    user_edit_ = new QLineEdit(this);
    user_edit_->setObjectName(QStringLiteral("编辑框1"));
    user_edit_->setGeometry(110, 80, 200, 26);
    // The filter lets a wheel turn over the account box open the user list.
    user_edit_->installEventFilter(this);
    // Every change of the name, typed or picked from the list, clears the password and refills it
    // if that account remembers one.
    connect(user_edit_, &QLineEdit::textChanged, this, &LoginWindow::AccountNameChanged);
    list_button_ =
        MakeToolButton(this, QStringLiteral("图形按钮4"), QStringLiteral("▼"), QRect(310, 80, 26, 26));
    connect(list_button_, &QToolButton::clicked, this, &LoginWindow::ToggleUserList);

    MakeLabel(this, QStringLiteral("密码标签"), QStringLiteral("密码："), QRect(60, 120, 50, 26));
    password_edit_ = new QLineEdit(this);
    password_edit_->setObjectName(QStringLiteral("密码编辑框"));
    password_edit_->setEchoMode(QLineEdit::Password);
    password_edit_->setGeometry(110, 120, 226, 26);
    connect(password_edit_, &QLineEdit::returnPressed, this, &LoginWindow::Login);

    remember_picture_ = MakeLabel(this, QStringLiteral("图片框1"), QString(), QRect(110, 158, 16, 16));
    remember_label_ =
        MakeLabel(this, QStringLiteral("透明标签5"), QStringLiteral("   记住密码"), QRect(126, 154, 90, 24));
    for (QLabel* label : {remember_picture_, remember_label_}) {
        label->setCursor(Qt::PointingHandCursor);
        // The filter makes a release on either label toggle remember_box_.
        label->installEventFilter(this);
    }
    remember_box_ = new QCheckBox(QStringLiteral("保存密码"), this);
    remember_box_->setObjectName(QStringLiteral("选择框1"));
    remember_box_->setGeometry(250, 154, 86, 24);
    // setChecked from the labels emits toggled but not clicked, so the picture follows every
    // change while the remember flag is stored only for real clicks.
    connect(remember_box_, &QCheckBox::toggled, this, &LoginWindow::ShowRemembered);
    // Only a click on the box itself writes the choice at once; the picture waits for the login.
    connect(remember_box_, &QCheckBox::clicked, this,
            [this](bool checked) { session_.Accounts().SetRememberFlag(user_edit_->text(), checked); });
    // Sets the initial ☐, since toggled is not emitted for the box's initial unchecked state.
    ShowRemembered(false);

    login_button_ = new QPushButton(QStringLiteral("登录"), this);
    login_button_->setObjectName(QStringLiteral("确定按钮"));
    login_button_->setGeometry(110, 190, 226, 34);
    connect(login_button_, &QPushButton::clicked, this, &LoginWindow::Login);

    const QList<QPair<QString, QString>> links = {{QStringLiteral("透明标签2"), QStringLiteral("注册新用户")},
                                                  {QStringLiteral("透明标签3"), QStringLiteral("找回密码")},
                                                  {QStringLiteral("透明标签4"), QStringLiteral("重新授权")}};
    // The three links sit 77 pixels apart: at x 110, 187 and 264.
    int left = 110;
    for (const auto& [name, text] : links) {
        QLabel* link = MakeLabel(this, name, text, QRect(left, 240, 72, 22));
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
        links_.append(link);
        left += 77;
    }

    QToolButton* minimise =
        MakeToolButton(this, QStringLiteral("图形按钮3"), QStringLiteral("—"), QRect(340, 6, 24, 24));
    connect(minimise, &QToolButton::clicked, this, &QWidget::showMinimized);
    QToolButton* close_button =
        MakeToolButton(this, QStringLiteral("图形按钮1"), QStringLiteral("✕"), QRect(368, 6, 24, 24));
    connect(close_button, &QToolButton::clicked, this, &QWidget::close);
    MakeToolButton(this, QStringLiteral("图形按钮2"), QString(), QRect(312, 6, 24, 24));
    MakeToolButton(this, QStringLiteral("网络设置按钮"), QStringLiteral("⚙"), QRect(6, 270, 24, 24));

    // The drop-down list lies over the controls below the account name while it is open.
    user_list_ = new QListWidget(this);
    user_list_->setObjectName(QStringLiteral("列表框1"));
    // Starts at y 106, the bottom edge of the account box (80 + 26), over the password and
    // remember rows.
    user_list_->setGeometry(110, 106, 226, 120);
    user_list_->setVisible(false);
    user_list_->installEventFilter(this);
    connect(user_list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        user_edit_->setText(item->text());
        user_list_->setVisible(false);
    });
}

void LoginWindow::ConnectAccountServer() {
    // A server that cannot be reached shows nothing now; the login says so.
    session_.account_server.reset();
    if (const std::optional<ServerProfile> profile =
            ServerProfiles(session_.run_dir.ServerIni()).StartupProfile()) {
        QString error;
        session_.account_server = AccountServer::Connect(*profile, &error);
    }
    AccountServer* server = session_.account_server.get();
    // Without a server, no credentials or ads are loaded; Login reports the missing connection.
    if (!server) return;
    session_.Accounts().LoadAppCredentials(server, &session_.user);
    session_.banner_ads = server->ReadAds();
}

void LoginWindow::ListRememberedUsers() {
    user_list_->clear();
    user_list_->addItems(RememberedUserNames(session_.run_dir));
}

void LoginWindow::EnableLogin() {
    login_button_->setEnabled(true);
}

void LoginWindow::ShowRemembered(bool checked) {
    remember_picture_->setText(checked ? QStringLiteral("☑") : QStringLiteral("☐"));
}

void LoginWindow::AccountNameChanged(const QString& name) {
    password_edit_->clear();
    AccountService& accounts = session_.Accounts();
    // An empty name never counts as remembered, so clearing the box also unchecks the remember
    // box.
    const bool remembered = !name.isEmpty() && accounts.RemembersPassword(name);
    remember_box_->setChecked(remembered);
    if (remembered) password_edit_->setText(accounts.RememberedPassword(name));
}

void LoginWindow::ToggleUserList() {
    if (user_list_->isVisible()) {
        user_list_->setVisible(false);
        return;
    }
    user_list_->setVisible(true);
    user_list_->raise();
    user_list_->setFocus();
}

void LoginWindow::WheelOverList(int delta) {
    const int count = user_list_->count();
    if (count == 0) return;
    const int current = user_list_->currentRow();
    // Turning towards the user walks down the list, away from the user up; both wrap around.
    const int next = delta < 0 ? (current + 1) % count : (current <= 0 ? count - 1 : current - 1);
    user_list_->setCurrentRow(next);
}

void LoginWindow::Login() {
    const QString name = user_edit_->text();
    const QString password = password_edit_->text();
    AccountService& accounts = session_.Accounts();
    const AccountService::LoginOutcome outcome = accounts.Login(session_.account_server.get(), name, password,
                                                                remember_box_->isChecked(), &session_.user);
    MessageBoxes& boxes = session_.message_boxes;
    switch (outcome.result) {
        // An ignored login shows nothing and leaves the button enabled.
        case AccountService::LoginResult::kIgnored:
            return;
        case AccountService::LoginResult::kNoConnection:
            boxes.OwnerMessageBox(QStringLiteral("连接失败，请检查网络或者与服务器供应商联系。"),
                                  MessageButtons::kOk, QStringLiteral("提示"));
            return;
        case AccountService::LoginResult::kUnknownUser:
            boxes.IconMessageBox(QStringLiteral("用户不存在，请注册后使用。"), kInfoTitle,
                                 MessageButtons::kOk, MessageIcon::kNone);
            return;
        case AccountService::LoginResult::kWrongPassword:
            boxes.IconMessageBox(QStringLiteral("登陆密码错误，请重新输入！"), QStringLiteral("密码错误"),
                                 MessageButtons::kOk, MessageIcon::kCritical);
            // The wrong password stays selected so the next typing replaces it.
            password_edit_->selectAll();
            return;
        case AccountService::LoginResult::kAccepted:
            break;
    }
    if (outcome.weak)
        boxes.IconMessageBox(QStringLiteral("密码过于简单，请在我的助理--修改密码中修改！"), kInfoTitle,
                             MessageButtons::kOk, MessageIcon::kNone);
    // The button stays disabled after acceptance until EnableLogin is called.
    login_button_->setEnabled(false);
    emit loginAccepted(name);
}

void LoginWindow::OpenLink(QObject* link) {
    const QString name = link->objectName();
    // Each link opens a modal flow window and returns when it closes.
    if (name == QStringLiteral("透明标签2")) {
        AuthFlowWindow window(session_, AuthFlowWindow::Kind::kRegistration, QString(), this);
        window.exec();
    } else if (name == QStringLiteral("透明标签3")) {
        AuthFlowWindow window(session_, AuthFlowWindow::Kind::kRecovery, QString(), this);
        window.exec();
    } else if (name == QStringLiteral("透明标签4")) {
        // Reauthorisation needs both an account name and a password; otherwise nothing opens, but
        // the user list is still refreshed.
        if (user_edit_->text().isEmpty() || password_edit_->text().isEmpty()) return;
        AuthFlowWindow window(session_, AuthFlowWindow::Kind::kReauthorisation, user_edit_->text(), this);
        window.exec();
    }
    // The flows can add or remove remembered users, so the list is read again after any link.
    ListRememberedUsers();
}

void LoginWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rounded corners: a rounded rectangle of the full size with 8 x 8 corner ellipses.
    QPainterPath path;
    // Corner radius 4 on a fixed-size window; the polygon mask cuts the corners for a frameless
    // window.
    path.addRoundedRect(QRectF(rect()), 4, 4);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void LoginWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A press on the body closes the drop-down list and records where in the window the drag
        // began.
        user_list_->setVisible(false);
        // Offset between the press point and the frame's top-left, kept so the window moves
        // without jumping.
        drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void LoginWindow::mouseMoveEvent(QMouseEvent* event) {
    // A borderless window is dragged by its body.
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - drag_offset_);
    QWidget::mouseMoveEvent(event);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Returning true consumes the release so the labels do nothing further with it.
    if ((watched == remember_picture_ || watched == remember_label_) && type == QEvent::MouseButtonRelease) {
        remember_box_->setChecked(!remember_box_->isChecked());
        return true;
    }
    if (links_.contains(watched) && type == QEvent::MouseButtonRelease) {
        OpenLink(watched);
        return true;
    }
    if (watched == user_edit_ && type == QEvent::Wheel) {
        user_list_->setVisible(true);
        user_list_->raise();
        user_list_->setFocus();
        // A wheel turn over the account box opens the list and selects its first user; list focus
        // then brings further wheel turns to the branch below.
        if (user_list_->count() > 0) user_list_->setCurrentRow(0);
        return true;
    }
    if (watched == user_list_ && type == QEvent::Wheel) {
        WheelOverList(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    // Not consumed: the current user is copied into the account box, which also refills the
    // password, and the list closes.
    if (watched == user_list_ && type == QEvent::FocusOut) {
        if (QListWidgetItem* item = user_list_->currentItem()) user_edit_->setText(item->text());
        user_list_->setVisible(false);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace oa
