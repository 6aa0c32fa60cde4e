/*
 * Lets the seller choose where this user's orders live: the local file, or a shared database named
 * by a server profile. The saved choice is read and written through ReadStoreChoice and
 * WriteStoreChoice, keyed by the signed-in user's name. Check reads the selected profile from the
 * server settings and shows CheckSharedStore's message in the answer label. CopyToShared and
 * Confirm both run Check first, so neither acts on a database that failed it. CopyToShared opens
 * the user's local store and the shared one, then copies with a progress dialog.
 */
#include "gui/settings/StoreChoiceWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "store/StoreChoice.h"
#include "store/StoreCopy.h"

namespace oa {
namespace {

// A connection attempt can take the server's timeout; the pointer says so meanwhile.
class BusyCursor {
  public:
    // The cursor is overridden for the life of the object, so a scoped BusyCursor restores it when
    // its block ends.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

StoreChoiceWindow::StoreChoiceWindow(AppSession& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      local_(Named(new QRadioButton(QStringLiteral("本机文件（一台电脑）")), QStringLiteral("本机文件"))),
      shared_(Named(new QRadioButton(QStringLiteral("共享数据库（多台电脑同时使用）")),
                    QStringLiteral("共享数据库"))),
      profiles_(Named(new QComboBox, QStringLiteral("服务器列表"))),
      answer_(Named(new QLabel, QStringLiteral("检查结果"))) {
    setWindowTitle(QStringLiteral("订单库设置"));
    const ServerProfiles profiles(session_.run_dir.ServerIni());
    profiles_->addItems(profiles.Names());
    // Only a shared choice brings its profile name into the list. A name that no longer matches
    // any item leaves the list on its first profile.
    const StoreChoice choice = ReadStoreChoice(session_.run_dir, session_.user.user_name);
    (choice.shared ? shared_ : local_)->setChecked(true);
    if (choice.shared) profiles_->setCurrentText(choice.profile_name);
    answer_->setWordWrap(true);
    answer_->setText(
        QStringLiteral("共享数据库用服务器设置里的一项（IP、端口、用户名、密码、数据库名），"
                       "服务器需要 MariaDB 和 Mroonga 全文检索引擎。"));

    auto* check = Named(new QPushButton(QStringLiteral("检查连接")), QStringLiteral("检查连接"));
    auto* copy =
        Named(new QPushButton(QStringLiteral("复制本机订单到共享库")), QStringLiteral("复制到共享库"));
    auto* ok = Named(new QPushButton(QStringLiteral("确定")), QStringLiteral("确定"));
    auto* cancel = Named(new QPushButton(QStringLiteral("取消")), QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(local_);
    layout->addWidget(shared_);
    layout->addWidget(profiles_);
    layout->addWidget(answer_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {check, copy, ok, cancel}) buttons->addWidget(button);
    layout->addLayout(buttons);
    // The profile list and both buttons are usable only while the shared option is checked. The
    // lambda runs once right after connecting because the saved choice was checked before the
    // signal was connected, so that first toggle went unheard.
    const auto enable = [this, check, copy] {
        const bool shared = shared_->isChecked();
        profiles_->setEnabled(shared);
        check->setEnabled(shared);
        copy->setEnabled(shared);
    };
    connect(shared_, &QRadioButton::toggled, this, enable);
    enable();
    connect(check, &QPushButton::clicked, this, &StoreChoiceWindow::Check);
    connect(copy, &QPushButton::clicked, this, &StoreChoiceWindow::CopyToShared);
    connect(ok, &QPushButton::clicked, this, &StoreChoiceWindow::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 220);
}

bool StoreChoiceWindow::Check() {
    // An index below zero means the list is empty, so there is no profile to check.
    if (profiles_->currentIndex() < 0) {
        answer_->setText(QStringLiteral("请先在服务器设置里添加数据库服务器"));
        return false;
    }
    QString message;
    bool ok = false;
    {
        BusyCursor busy;
        // The profile is read from the server settings on every check, so profile edits made after
        // this window opened are used.
        ok = CheckSharedStore(ServerProfiles(session_.run_dir.ServerIni()).Read(profiles_->currentText()),
                              &message);
    }
    answer_->setText(message);
    return ok;
}

void StoreChoiceWindow::CopyToShared() {
    // A failed check leaves its own message in the label and copies nothing.
    if (!Check()) return;
    QString error;
    const QString path = session_.run_dir.UserDatabase(session_.user.user_name);
    std::unique_ptr<OrderStore> local = OrderStore::Open(path, &error);
    std::unique_ptr<OrderStore> shared;
    // The shared store is opened only once the local one has opened. Both share one error text, so
    // the label shows whichever open failed first.
    if (local)
        shared = OrderStore::OpenShared(
            ServerProfiles(session_.run_dir.ServerIni()).Read(profiles_->currentText()), &error);
    if (!local || !shared) {
        answer_->setText(QStringLiteral("复制失败：") + error);
        return;
    }
    // An empty cancel text gives the dialog no cancel button. The range 0 to 0 shows a busy bar
    // until the first callback sets a maximum. The dialog appears only if copying lasts 300 ms.
    QProgressDialog progress(QStringLiteral("正在复制订单..."), QString(), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("订单库设置"));
    progress.setMinimumDuration(300);
    const StoreCopyResult result = CopyStore(*local, *shared, [&progress](qint64 done, qint64 total) {
        progress.setMaximum(static_cast<int>(total));
        progress.setValue(static_cast<int>(done));
    });
    progress.close();
    // For example, with 120 local orders, 20 newly copied and 100 already present, the label reads
    // 本机 120 单，新复制 20 单，共享库已有 100 单.
    answer_->setText(result.ok ? QStringLiteral("复制完成：本机 %1 单，新复制 %2 单，共享库已有 %3 单")
                                     .arg(result.source_orders)
                                     .arg(result.copied_orders)
                                     .arg(result.kept_orders)
                               : QStringLiteral("复制失败：") + result.error);
}

void StoreChoiceWindow::Confirm() {
    // The default-constructed choice stands for the local file and is saved as is when shared is
    // not checked.
    StoreChoice choice;
    if (shared_->isChecked()) {
        // A shared choice is saved only after a passing check. A failing check keeps the window
        // open with its message.
        if (!Check()) return;
        choice = {true, profiles_->currentText()};
    }
    // A failed write keeps the window open and the earlier choice in force.
    if (!WriteStoreChoice(session_.run_dir, session_.user.user_name, choice)) {
        answer_->setText(QStringLiteral("设置保存失败"));
        return;
    }
    accept();
}

}  // namespace oa
