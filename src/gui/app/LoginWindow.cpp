#include "gui/app/LoginWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QStyle>
#include <QToolButton>

#include "app/UpdateInfo.h"
#include "config/IniFile.h"
#include "gui/app/AppSession.h"

namespace oa {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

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
    ListRememberedUsers();
}

void LoginWindow::BuildControls() {
    MakeLabel(this, QStringLiteral("标题标签"), QStringLiteral("Ordivo订单助理"), QRect(20, 14, 200, 24));

    MakeLabel(this, QStringLiteral("账号标签"), QStringLiteral("账号："), QRect(60, 80, 50, 26));
    user_edit_ = new QLineEdit(this);
    user_edit_->setObjectName(QStringLiteral("编辑框1"));
    user_edit_->setGeometry(110, 80, 200, 26);
    list_button_ =
        MakeToolButton(this, QStringLiteral("图形按钮4"), QStringLiteral("▼"), QRect(310, 80, 26, 26));
    connect(list_button_, &QToolButton::clicked, this, &LoginWindow::ToggleUserList);

    MakeLabel(this, QStringLiteral("密码标签"), QStringLiteral("密码："), QRect(60, 120, 50, 26));
    password_edit_ = new QLineEdit(this);
    password_edit_->setObjectName(QStringLiteral("密码编辑框"));
    password_edit_->setEchoMode(QLineEdit::Password);
    password_edit_->setGeometry(110, 120, 226, 26);
    connect(password_edit_, &QLineEdit::returnPressed, this, &LoginWindow::Login);

    remember_box_ = new QCheckBox(QStringLiteral("保存密码"), this);
    remember_box_->setObjectName(QStringLiteral("选择框1"));
    remember_box_->setVisible(false);  // shown through the picture check mark beside its label
    remember_picture_ = MakeLabel(this, QStringLiteral("图片框1"), QString(), QRect(110, 158, 16, 16));
    remember_label_ =
        MakeLabel(this, QStringLiteral("透明标签5"), QStringLiteral("   记住密码"), QRect(126, 154, 90, 24));
    for (QLabel* label : {remember_picture_, remember_label_}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    connect(remember_box_, &QCheckBox::toggled, this, [this](bool checked) {
        remember_picture_->setText(checked ? QStringLiteral("☑") : QStringLiteral("☐"));
    });
    remember_picture_->setText(QStringLiteral("☐"));

    login_button_ = new QPushButton(QStringLiteral("登录"), this);
    login_button_->setObjectName(QStringLiteral("确定按钮"));
    login_button_->setGeometry(110, 190, 226, 34);
    login_button_->setEnabled(false);
    login_button_->setToolTip(QStringLiteral("账户服务器未配置"));
    connect(login_button_, &QPushButton::clicked, this, &LoginWindow::Login);

    // The registration, recovery and re-authorisation windows come with the account service.
    const QList<QPair<QString, QString>> links = {{QStringLiteral("透明标签2"), QStringLiteral("注册新用户")},
                                                  {QStringLiteral("透明标签3"), QStringLiteral("找回密码")},
                                                  {QStringLiteral("透明标签4"), QStringLiteral("重新授权")}};
    int left = 110;
    for (const auto& [name, text] : links) {
        QLabel* link = MakeLabel(this, name, text, QRect(left, 240, 72, 22));
        link->setEnabled(false);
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
    user_list_->setGeometry(110, 106, 226, 120);
    user_list_->setVisible(false);
    connect(user_list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        user_edit_->setText(item->text());
        user_list_->setVisible(false);
    });
}

void LoginWindow::ListRememberedUsers() {
    user_list_->clear();
    user_list_->addItems(IniSectionNames(session_.run_dir.AccountsIni()));
}

void LoginWindow::SetLoginHandler(LoginHandler handler) {
    login_handler_ = std::move(handler);
    login_button_->setEnabled(static_cast<bool>(login_handler_));
    login_button_->setToolTip(QString());
}

void LoginWindow::ToggleUserList() {
    user_list_->setVisible(!user_list_->isVisible());
    if (user_list_->isVisible()) user_list_->raise();
}

void LoginWindow::ToggleRemember() {
    remember_box_->setChecked(!remember_box_->isChecked());
}

void LoginWindow::Login() {
    if (!login_handler_ || !login_button_->isEnabled()) return;
    login_button_->setEnabled(false);
    const QString user = user_edit_->text();
    if (login_handler_(user, password_edit_->text(), remember_box_->isChecked())) {
        emit loginAccepted(user);
    } else {
        login_button_->setEnabled(true);
    }
}

void LoginWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rounded corners: a rounded rectangle of the full size with 8 x 8 corner ellipses.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void LoginWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void LoginWindow::mouseMoveEvent(QMouseEvent* event) {
    // A borderless window is dragged by its body.
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - drag_offset_);
    QWidget::mouseMoveEvent(event);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == remember_picture_ || watched == remember_label_) &&
        event->type() == QEvent::MouseButtonRelease) {
        ToggleRemember();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace oa
