#include "gui/sync/DownloadWindows.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "config/DownloadSettings.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/ProgressRun.h"
#include "platform/HttpClient.h"
#include "platform/OpenApi.h"
#include "platform/TokenService.h"
#include "store/OrderStore.h"
#include "store/StoreChoice.h"

namespace oa {
namespace {

QLabel* NamedLabel(const QString& name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QProgressBar* NamedProgress() {
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("进度条1"));
    bar->setRange(0, 100);
    return bar;
}

}  // namespace

int DownloadParallelism(const AppSession& session) {
    return DownloadSettings::Load(session.run_dir).parallelism;
}

OrderDownloadWindow::OrderDownloadWindow(AppSession& session, bool forced, QWidget* parent)
    : QDialog(parent),
      session_(session),
      forced_(forced),
      phase_(
          NamedLabel(QStringLiteral("透明标签2"),
                     QStringLiteral("ESC退出订单下载，点击按钮开始下载订单, 下载过程中，不能关闭此窗口。"))),
      counter_(NamedLabel(QStringLiteral("透明标签1"), QString())),
      progress_(NamedProgress()),
      button_(new QPushButton(forced ? QStringLiteral("强制下载") : QStringLiteral("开始下载"))) {
    setWindowTitle(QStringLiteral("订单下载"));
    button_->setObjectName(QStringLiteral("按钮1"));
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : {static_cast<QWidget*>(phase_), static_cast<QWidget*>(counter_),
                            static_cast<QWidget*>(progress_), static_cast<QWidget*>(button_)})
        layout->addWidget(widget);
    resize(420, 180);
    // A connection of its own on the user's store, beside the main window's.
    QString error;
    store_ = session_.Shop().OpenStore(&error);
    if (!store_) phase_->setText(QStringLiteral("订单数据库打不开：") + error);
    connect(button_, &QPushButton::clicked, this, [this] {
        const QString caption = button_->text();
        if (caption == QStringLiteral("确定") || caption == QStringLiteral("正在下载...")) {
            accept();
        } else if (caption == QStringLiteral("开始下载") || caption == QStringLiteral("强制下载")) {
            // Run from the event loop, not inside the button's own click, so the button is let go first.
            QTimer::singleShot(0, this, &OrderDownloadWindow::Start);
        }
    });
}

OrderDownloadWindow::~OrderDownloadWindow() = default;

void OrderDownloadWindow::reject() {
    if (!running_) QDialog::reject();  // Esc and the close box do nothing while the download runs
}

void OrderDownloadWindow::Start() {
    if (!store_ || running_) return;
    running_ = true;
    button_->setText(QStringLiteral("正在下载..."));
    button_->setEnabled(false);
    const DownloadProgress progress =
        WindowProgress([this](const QString& text) { phase_->setText(text); }, counter_, progress_);
    const DownloadRun run = session_.Shop().Download(*store_, forced_, progress);
    running_ = false;
    // A call stopped at its deadline or size limit says so beside the phase.
    if (run.result == OrderDownloader::Result::kStoppedEarly && !run.transport.isEmpty())
        phase_->setText(phase_->text() + QLatin1Char('\n') + run.transport);
    if (run.result == OrderDownloader::Result::kFirstPageFailed) {
        session_.message_boxes.OwnerMessageBox(kFirstPageRefusedText, MessageButtons::kOk,
                                               QStringLiteral("提示！"));
        accept();
        return;
    }
    button_->setText(QStringLiteral("确定"));
    button_->setEnabled(true);
}

RefundDownloadWindow::RefundDownloadWindow(AppSession& session, OrderStore& store,
                                           QList<RefundDownloader::Row> refund_rows, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      rows_(std::move(refund_rows)),
      phase_(new QTextEdit),
      counter_(NamedLabel(QStringLiteral("透明标签1"), QString())),
      progress_(NamedProgress()),
      button_(new QPushButton(QStringLiteral("开始下载"))) {
    setWindowTitle(QStringLiteral("退货订单下载"));
    phase_->setObjectName(QStringLiteral("编辑框1"));
    phase_->setReadOnly(true);
    button_->setObjectName(QStringLiteral("按钮1"));
    progress_->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : {static_cast<QWidget*>(phase_), static_cast<QWidget*>(counter_),
                            static_cast<QWidget*>(progress_), static_cast<QWidget*>(button_)})
        layout->addWidget(widget);
    resize(420, 260);
    connect(button_, &QPushButton::clicked, this, [this] {
        const QString caption = button_->text();
        if (caption == QStringLiteral("确定") || caption == QStringLiteral("正在下载...")) {
            accept();
        } else if (caption == QStringLiteral("开始下载")) {
            QTimer::singleShot(0, this, &RefundDownloadWindow::Start);
        }
    });
}

RefundDownloadWindow::~RefundDownloadWindow() = default;

void RefundDownloadWindow::reject() {
    if (!running_) QDialog::reject();
}

void RefundDownloadWindow::Start() {
    if (running_) return;
    running_ = true;
    button_->setText(QStringLiteral("正在下载..."));
    button_->setEnabled(false);
    phase_->setPlainText(QStringLiteral("正在查找订单，请稍后...\r\n"));
    progress_->setVisible(true);
    DownloadProgress progress =
        WindowProgress([this](const QString& text) { phase_->setPlainText(text); }, counter_, progress_);
    progress.append_phase = [this](const QString& text) {
        phase_->setPlainText(phase_->toPlainText() + text);
    };
    // The bar stays up while the pages come, as it was during the re-check.
    run_ = session_.Shop().Refunds(store_, rows_, progress);
    running_ = false;
    if (run_.result == RefundDownloader::Result::kFirstCallFailed) {
        // The window stays as it is and can only be closed by its title bar.
        session_.message_boxes.OwnerMessageBox(QStringLiteral("下载订单失败"), MessageButtons::kOk,
                                               QStringLiteral("失败"));
        return;
    }
    button_->setText(QStringLiteral("确定"));
    button_->setEnabled(true);
}

}  // namespace oa
