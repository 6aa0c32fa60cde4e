/*
 * Runs the delivery-note dialog for the rows the dispatcher selected. The constructor turns each
 * row into a DeliveryOrder, lays out the printer, sender, style and mode controls, and restores
 * them from DeliveryNoteSettings. Preview and Print both hand the orders, the current Choices and
 * a picture fetcher to a fresh DeliveryNoteJob. Print then writes the job's outcome back into the
 * list, unchecking left-out rows and setting the print flag, and reports losses and save failures.
 * rows_ and orders_ run in parallel, so the indices the job returns address both; style and mode
 * are saved on each click, the printer only after a successful print.
 */
#include "gui/printing/DeliveryNotePrintWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTextEdit>
#include <QVBoxLayout>

#include "gui/printing/PrintWindowSteps.h"
#include "gui/printing/SenderProfileWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderColumns.h"
#include "orders/OrderListModel.h"
#include "printing/DeliveryNoteJob.h"
#include "printing/SenderProfiles.h"
#include "store/OrderStore.h"

namespace oa {

DeliveryNotePrintWindow::DeliveryNotePrintWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                                                 const SelectedOrders& selected, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      list_(list),
      rows_(selected.rows),
      settings_(DeliveryNoteSettings::Load(session.run_dir, session.user.user_name)),
      report_(nullptr, this, &session.dialogs),
      printers_(Named(new QComboBox, QStringLiteral("打印机组合框"))),
      sender_names_(Named(new QComboBox, QStringLiteral("姓名组合框"))),
      sender_text_(Named(new QTextEdit, QStringLiteral("编辑框显示"))),
      plain_(Named(new QRadioButton(QStringLiteral("普通发货单")), QStringLiteral("单选框1"))),
      with_pictures_(Named(new QRadioButton(QStringLiteral("带图片预览发货单")), QStringLiteral("单选框2"))),
      single_(Named(new QRadioButton(QStringLiteral("逐一打印")), QStringLiteral("逐一打印单选框"))),
      merge_(Named(new QRadioButton(QStringLiteral("合并打印一单")), QStringLiteral("合并打印单选框"))),
      merge_note_(new QLabel(QStringLiteral("只有当收件人姓名、电话、地址完全相同时，才会合并成一单"))),
      progress_frame_(Named(new QFrame, QStringLiteral("外形框1"))),
      progress_bar_(new QProgressBar) {
    setWindowTitle(QStringLiteral("打印发货单"));
    setModal(true);
    // Read once: later edits to these list rows are not seen by the window, and orders_[i] always
    // belongs to rows_[i].
    for (int row : rows_) orders_.append(DeliveryOrder::FromRow(list_, row));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("当前打印机：")), 0, 0);
    grid->addWidget(printers_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("选择发件人：")), 1, 0);
    grid->addWidget(sender_names_, 1, 1);
    auto* edit_senders = Named(new QPushButton(QStringLiteral("编辑发件人信息")), QStringLiteral("按钮4"));
    grid->addWidget(edit_senders, 1, 2);
    sender_text_->setReadOnly(true);
    grid->addWidget(sender_text_, 2, 0, 1, 3);
    layout->addLayout(grid);
    // Two radio groups: the style and the mode are chosen independently.
    auto* styles = new QHBoxLayout;
    auto* style_box = new QWidget;
    style_box->setLayout(styles);
    styles->addWidget(plain_);
    styles->addWidget(with_pictures_);
    layout->addWidget(style_box);
    auto* modes = new QHBoxLayout;
    auto* mode_box = new QWidget;
    mode_box->setLayout(modes);
    modes->addWidget(single_);
    modes->addWidget(merge_);
    layout->addWidget(mode_box);
    layout->addWidget(merge_note_);
    auto* progress = new QVBoxLayout(progress_frame_);
    progress->addWidget(progress_bar_);
    progress_frame_->setVisible(false);
    layout->addWidget(progress_frame_);
    auto* preview = Named(new QPushButton(QStringLiteral("打印预览")), QStringLiteral("预览按钮"));
    print_button_ = Named(new QPushButton(QStringLiteral("打印")), QStringLiteral("打印按钮"));
    auto* cancel = Named(new QPushButton(QStringLiteral("取消")), QStringLiteral("按钮6"));
    layout->addLayout(ButtonRow({preview, print_button_, cancel}));

    // 1. the printers, the remembered one chosen when it is installed.
    FillPrinters(printers_, settings_.printer);
    // 2. the senders.
    senders_ = new SenderPicker(session_, sender_names_, sender_text_, this);
    senders_->Refill();
    // 4. and 5. the radios; 6. the captions.
    (settings_.merge ? merge_ : single_)->setChecked(true);
    (settings_.pictures ? with_pictures_ : plain_)->setChecked(true);
    // Needs the mode radio already set, since the captions depend on Merge().
    UpdateCaptions();

    auto save_style = [this] {
        settings_.pictures = with_pictures_->isChecked();
        settings_.SavePictures(session_.run_dir, session_.user.user_name);
    };
    connect(plain_, &QRadioButton::clicked, this, save_style);
    connect(with_pictures_, &QRadioButton::clicked, this, save_style);
    auto save_mode = [this] {
        settings_.merge = Merge();
        settings_.SaveMerge(session_.run_dir, session_.user.user_name);
        UpdateCaptions();
    };
    connect(single_, &QRadioButton::clicked, this, save_mode);
    connect(merge_, &QRadioButton::clicked, this, save_mode);
    // The sender editor is modal; refilling afterwards shows any sender added, renamed or removed
    // there.
    connect(edit_senders, &QPushButton::clicked, this, [this] {
        SenderProfileWindow window(session_, this);
        window.exec();
        senders_->Refill();
    });
    connect(preview, &QPushButton::clicked, this, &DeliveryNotePrintWindow::Preview);
    connect(print_button_, &QPushButton::clicked, this, &DeliveryNotePrintWindow::Print);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 420);
}

DeliveryNotePrintWindow::~DeliveryNotePrintWindow() {
    // The print list in the store is emptied however the window closes, accepted or not.
    ClearDeliveryList(store_);
}

bool DeliveryNotePrintWindow::Merge() const {
    return merge_->isChecked();
}

QList<QByteArray> DeliveryNotePrintWindow::FetchPictures(const QList<DeliveryOrder>& orders) {
    // Several at once and from the cache where known; the progress dialog keeps the seller informed and the
    // windows painted while they come.
    QProgressDialog progress(QStringLiteral("正在读取宝贝图片..."), QString(), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("打印发货单"));
    progress.setMinimumDuration(500);
    int fetched = 0;
    const QList<QByteArray> pictures = UserPictures(
        session_.run_dir, session_.user.user_name, session_.Http(), orders,
        [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
        },
        &fetched);
    // Added up across calls, so a preview followed by a print counts both fetches.
    picture_requests_ += fetched;
    return pictures;
}

DeliveryNoteChoices DeliveryNotePrintWindow::Choices() const {
    DeliveryNoteChoices choices;
    choices.printer = printers_->currentText();
    choices.merge = Merge();
    choices.pictures = with_pictures_->isChecked();
    choices.sender = SenderParameters(senders_->Selected());
    choices.resource_owner = session_.user.resource_owner;
    choices.shop_senders = ShopSenderParameters(session_.run_dir, session_.user.user_name);
    return choices;
}

DeliveryNoteJob DeliveryNotePrintWindow::Job() {
    return DeliveryNoteJob(store_, session_.run_dir, session_.user.user_name, *session_.clock);
}

void DeliveryNotePrintWindow::UpdateCaptions() {
    QSet<QString> keys;
    // Merging goes by merge_key: 3 orders with keys A, A and B give "合并后打印 2单" in merge mode and
    // "逐页打印 3单" in single mode, where the other caption drops its count.
    for (const DeliveryOrder& delivery : orders_) keys.insert(delivery.order.merge_key);
    merge_->setText(Merge() ? QStringLiteral("合并后打印 %1单").arg(keys.size())
                            : QStringLiteral("合并打印"));
    single_->setText(Merge() ? QStringLiteral("逐页打印")
                             : QStringLiteral("逐页打印 %1单").arg(orders_.size()));
    merge_note_->setVisible(Merge());
}

bool DeliveryNotePrintWindow::LoadJob(const QString& failure_title) {
    QString error;
    // On failure the job's error is shown under the caller's title and nothing is previewed.
    if (Job().Load(report_, orders_, Choices(), Pictures(), &error)) return true;
    session_.message_boxes.Notify(error, failure_title);
    return false;
}

PictureFetch DeliveryNotePrintWindow::Pictures() {
    return [this](const QList<DeliveryOrder>& orders) { return FetchPictures(orders); };
}

void DeliveryNotePrintWindow::Preview() {
    if (LoadJob(QStringLiteral("预览失败")))
        ShowPreview(report_, session_.message_boxes, [this] { return Print(); });
}

bool DeliveryNotePrintWindow::Print() {
    // One run at a time, and none once a run has been accepted, which matters when the preview's
    // 打印 calls in again.
    if (running_ || result() == QDialog::Accepted) return false;
    MessageBoxes& boxes = session_.message_boxes;
    if (!PrinterChosen(printers_, boxes)) return false;
    const RunGuard guard(running_, print_button_);
    QStringList seen;
    // The print-state cells as the list shows them now, one per row in rows_ order.
    for (int row : rows_) seen.append(list_.Cell(row, Col(OrderColumn::kDeliveryNotePrintState)));
    PrintRunHooks hooks = PrintAgainQuestion(false, boxes);
    progress_frame_->setVisible(true);
    hooks.progress = [this](int done, int total) {
        // A percentage: 3 of 8 done gives 37 by integer division; max guards a total of 0.
        progress_bar_->setValue(done * 100 / std::max(1, total));
    };
    const DeliveryNoteRunResult run = Job().Run(report_, orders_, seen, Choices(), Pictures(), hooks);
    // Indices into rows_: those orders are unchecked in the list.
    for (int i : run.left_out) list_.SetChecked(rows_[i], false);
    TellLost(run.lost, boxes);
    // Nothing printed: a print-system error is shown and the window stays open; with no error and
    // no orders placed the window closes; otherwise it stays open silently.
    if (!run.printed) {
        progress_frame_->setVisible(false);
        if (!run.error.isEmpty())
            boxes.Notify(QStringLiteral("打印系统没有接受这批发货单，订单都没有改动：\r\n") + run.error,
                         QStringLiteral("打印失败"));
        else if (run.positions.isEmpty())
            reject();
        return false;
    }
    // Only the printed positions get the flag in the print-state column.
    for (int i : run.positions) list_.SetCell(rows_[i], Col(OrderColumn::kDeliveryNotePrintState), run.flag);
    // A failed save of the states is told, but the print still counts as done and the window is
    // accepted.
    if (!run.unsaved.isEmpty())
        boxes.OwnerMessageBox(QStringLiteral("发货单状态保存失败！\r\n") +
                                  run.unsaved.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
                                  run.save_error,
                              MessageButtons::kOk, QStringLiteral("提示"));
    // The printer is remembered only after a successful print.
    settings_.printer = printers_->currentText();
    settings_.SavePrinter(session_.run_dir, session_.user.user_name);
    accept();
    return true;
}

}  // namespace oa
