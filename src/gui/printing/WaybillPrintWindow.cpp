/*
 * Runs the "打印快递单" dialog: the constructor turns each selected list row into a WaybillOrder,
 * builds the widgets, restores the saved template position, offsets, merge mode and printer, and
 * then connects the signals. The chosen template sets the courier and start number, and
 * RecomputeNumbers previews what WaybillJob::Numbers gives for the current Choices(). Preview and
 * Print each build a fresh WaybillJob over the store and session; Print runs it, writes the
 * number, print flag and carrier back into the list rows, saves the printer and template position,
 * updates seller memos and accepts. Progress callbacks pump events, so running_ keeps a second run
 * from starting.
 */
#include "gui/printing/WaybillPrintWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "gui/printing/EwaybillPrintWindow.h"
#include "gui/printing/PrintWindowSteps.h"
#include "gui/printing/SenderProfileWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderColumns.h"
#include "orders/OrderEdits.h"
#include "orders/OrderListModel.h"
#include "orders/WaybillNumberLedger.h"
#include "orders/WaybillNumbers.h"
#include "platform/HttpClient.h"
#include "printing/SellerMemo.h"
#include "printing/SenderProfiles.h"
#include "printing/WaybillJob.h"
#include "printing/WaybillTemplates.h"
#include "session/ShopSession.h"
#include "store/OrderStore.h"

namespace oa {

WaybillPrintWindow::WaybillPrintWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                                       const SelectedOrders& selected, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      list_(list),
      rows_(selected.rows),
      order_numbers_(selected.order_numbers),
      settings_(WaybillPrintSettings::Load(session.run_dir, session.user.user_name)),
      report_(nullptr, this, &session.dialogs),
      printers_(Named(new QComboBox, QStringLiteral("打印机组合框"))),
      offset_x_(Named(new QLineEdit, QStringLiteral("X编辑框"))),
      offset_y_(Named(new QLineEdit, QStringLiteral("Y编辑框"))),
      sender_names_(Named(new QComboBox, QStringLiteral("姓名组合框"))),
      sender_text_(Named(new QTextEdit, QStringLiteral("编辑框显示"))),
      templates_(Named(new QComboBox, QStringLiteral("快递公司组合框"))),
      start_number_(Named(new QLineEdit, QStringLiteral("快递单号编辑框"))),
      step_(Named(new QComboBox, QStringLiteral("组合框1"))),
      number_preview_(Named(new QTextEdit, QStringLiteral("快递单号预览框"))),
      courier_(Named(new QLineEdit, QStringLiteral("收件员编辑框"))),
      merge_(Named(new QRadioButton, QStringLiteral("单选框合并打印"))),
      single_(Named(new QRadioButton, QStringLiteral("单选框逐页打印"))),
      merge_note_(
          new QLabel(QStringLiteral("只有当收件人姓名、手机、电话、收件地址完全相同时才会合并成为一单"))),
      progress_frame_(Named(new QFrame, QStringLiteral("外形框1"))),
      progress_text_(Named(new QLabel, QStringLiteral("标签_显示"))),
      progress_bar_(new QProgressBar) {
    setWindowTitle(QStringLiteral("打印快递单"));
    setModal(true);
    // orders_ is built once, in the same order as rows_, so an index into one is an index into the
    // other; Print relies on this when it maps run.left_out and run.positions back to list rows.
    for (int row : rows_) orders_.append(WaybillOrder::FromRow(list_, row));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("选择模板：")), 0, 0);
    grid->addWidget(templates_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("开始运单号：")), 1, 0);
    grid->addWidget(start_number_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("运单号规则： 递增+")), 2, 0);
    grid->addWidget(step_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("收件员：")), 3, 0);
    grid->addWidget(courier_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("打印机：")), 4, 0);
    grid->addWidget(printers_, 4, 1);
    auto* offsets = new QHBoxLayout;
    offsets->addWidget(new QLabel(QStringLiteral("右偏移：")));
    offsets->addWidget(offset_x_);
    offsets->addWidget(new QLabel(QStringLiteral("毫米")));
    offsets->addWidget(new QLabel(QStringLiteral("下偏移：")));
    offsets->addWidget(offset_y_);
    offsets->addWidget(new QLabel(QStringLiteral("毫米")));
    grid->addLayout(offsets, 5, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("发件人：")), 0, 2);
    grid->addWidget(sender_names_, 0, 3);
    auto* edit_senders =
        Named(new QPushButton(QStringLiteral("编辑发件人信息")), QStringLiteral("编辑发件人信息按钮"));
    grid->addWidget(edit_senders, 0, 4);
    sender_text_->setReadOnly(true);
    grid->addWidget(sender_text_, 1, 2, 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("运单号预览")), 5, 2);
    number_preview_->setReadOnly(true);
    grid->addWidget(number_preview_, 6, 2, 1, 3);
    layout->addLayout(grid);
    auto* modes = new QHBoxLayout;
    modes->addWidget(merge_);
    modes->addWidget(single_);
    modes->addWidget(merge_note_);
    layout->addLayout(modes);
    auto* progress = new QVBoxLayout(progress_frame_);
    progress->addWidget(progress_text_);
    progress->addWidget(progress_bar_);
    progress_frame_->setVisible(false);
    layout->addWidget(progress_frame_);
    auto* preview = Named(new QPushButton(QStringLiteral("打印预览")), QStringLiteral("打印预览按钮"));
    print_button_ = Named(new QPushButton(QStringLiteral("打印")), QStringLiteral("打印按钮"));
    auto* cancel = Named(new QPushButton(QStringLiteral("取消")), QStringLiteral("取消按钮"));
    auto* electronic = Named(new QPushButton(QStringLiteral("电子面单")), QStringLiteral("电子面单按钮"));
    electronic->setToolTip(QStringLiteral("改为从快递公司取号，打印热敏电子面单"));
    layout->addLayout(ButtonRow({electronic, preview, print_button_, cancel}));
    // Step() reads the leading number of the current text, so each entry must begin with its
    // digits.
    step_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});

    // 2. the senders.
    senders_ = new SenderPicker(session_, sender_names_, sender_text_, this);
    // Filled before SelectTemplate below, because Choices() reads senders_->Selected() and
    // senders_ starts as null.
    senders_->Refill();
    // 3. the templates, and the one last printed with.
    templates_->addItems(WaybillTemplates(session_.run_dir).Names());
    // A saved position can be past the end once templates are removed: a saved 5 with only 3
    // templates falls back to index 0.
    templates_->setCurrentIndex(
        settings_.template_position < templates_->count() ? settings_.template_position : 0);
    // 4. offsets; 5. the mode.
    offset_x_->setText(settings_.offset_x);
    offset_y_->setText(settings_.offset_y);
    (settings_.merge ? merge_ : single_)->setChecked(true);
    // 6. courier and start number of the template, and the numbers.
    SelectTemplate();
    // 7. the printers, the remembered one chosen when it is installed.
    FillPrinters(printers_, settings_.printer);
    // 9. the captions.
    UpdateCaptions();

    // activated fires only on a user choice, so the setCurrentIndex above did not reach
    // SelectTemplate.
    connect(templates_, &QComboBox::activated, this, &WaybillPrintWindow::SelectTemplate);
    connect(start_number_, &QLineEdit::textChanged, this, &WaybillPrintWindow::RecomputeNumbers);
    connect(merge_, &QRadioButton::clicked, this, &WaybillPrintWindow::SwitchMode);
    connect(single_, &QRadioButton::clicked, this, &WaybillPrintWindow::SwitchMode);
    // Runs on every keystroke in either box and saves both offsets each time.
    auto save_offsets = [this] {
        settings_.offset_x = offset_x_->text();
        settings_.offset_y = offset_y_->text();
        settings_.SaveOffsets(session_.run_dir, session_.user.user_name);
    };
    connect(offset_x_, &QLineEdit::textChanged, this, save_offsets);
    connect(offset_y_, &QLineEdit::textChanged, this, save_offsets);
    // Each printer brings back its own offsets.
    connect(printers_, &QComboBox::activated, this, [this] {
        settings_.printer = printers_->currentText();
        // setText below emits textChanged, so save_offsets also runs and stores the loaded offsets
        // again under the printer now in settings_.printer.
        if (settings_.LoadPrinterOffsets(session_.run_dir, session_.user.user_name)) {
            offset_x_->setText(settings_.offset_x);
            offset_y_->setText(settings_.offset_y);
        }
    });
    connect(edit_senders, &QPushButton::clicked, this, [this] {
        SenderProfileWindow window(session_, this);
        window.exec();
        // Refilled after the profile window closes, so added or edited senders show at once.
        senders_->Refill();
    });
    connect(preview, &QPushButton::clicked, this, &WaybillPrintWindow::Preview);
    connect(print_button_, &QPushButton::clicked, this, &WaybillPrintWindow::Print);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The electronic waybill mode: the same orders, numbers from the carrier's service.
    connect(electronic, &QPushButton::clicked, this, [this] {
        SelectedOrders same;
        same.rows = rows_;
        same.order_numbers = order_numbers_;
        // This window is hidden and then rejected once the electronic window closes, so its own
        // Print never runs on this path.
        EwaybillPrintWindow window(session_, store_, list_, same, parentWidget());
        hide();
        window.exec();
        reject();
    });
    resize(760, 520);
}

QString WaybillPrintWindow::TemplateName() const {
    return templates_->currentText();
}

QString WaybillPrintWindow::TemplatePath() const {
    return session_.run_dir.WaybillTemplate(TemplateName());
}

int WaybillPrintWindow::Step() const {
    // The combo holds "1" to "4", so this gives a step from 1 to 4.
    return static_cast<int>(LeadingNumber(step_->currentText()));
}

bool WaybillPrintWindow::Merge() const {
    return merge_->isChecked();
}

void WaybillPrintWindow::SelectTemplate() {
    const QString carrier = WaybillTemplates(session_.run_dir).CarrierOf(TemplateName());
    courier_->setText(CourierOf(session_.run_dir, carrier));
    // Blocks textChanged for this scope, so setText does not run RecomputeNumbers; it runs once at
    // the end instead.
    const QSignalBlocker quiet(start_number_);
    // On a shared store the next number follows the last one any station gave out with this template.
    const QString shared_next =
        store_.Shared() ? WaybillNumberLedger::Next(store_, TemplateName(), Step()) : QString();
    start_number_->setText(shared_next.isEmpty() ? LastWaybillNumber(session_.run_dir, TemplateName())
                                                 : shared_next);
    RecomputeNumbers();
}

void WaybillPrintWindow::SwitchMode() {
    settings_.merge = Merge();
    settings_.SaveMerge(session_.run_dir, session_.user.user_name);
    UpdateCaptions();
    RecomputeNumbers();
}

void WaybillPrintWindow::UpdateCaptions() {
    // Waybills when grouped, for the merge caption; the single caption counts one waybill per
    // order.
    const qsizetype waybills = WaybillGroups(orders_, true).size();
    merge_->setText(Merge() ? QStringLiteral("合并后打印 %1单").arg(waybills) : QStringLiteral("合并打印"));
    single_->setText(Merge() ? QStringLiteral("逐页打印")
                             : QStringLiteral("逐页打印 %1单").arg(orders_.size()));
    merge_note_->setVisible(Merge());
}

void WaybillPrintWindow::RecomputeNumbers() {
    // The numbers the run will give, by the run's own rule.
    numbers_ = WaybillJob::Numbers(orders_, Choices());
    number_preview_->setPlainText(NumberPreviewText(numbers_));
}

WaybillChoices WaybillPrintWindow::Choices() const {
    WaybillChoices choices;
    choices.template_name = TemplateName();
    choices.printer = printers_->currentText();
    choices.offset_x = offset_x_->text();
    choices.offset_y = offset_y_->text();
    choices.merge = Merge();
    choices.start = start_number_->text();
    choices.step = Step();
    choices.courier = courier_->text();
    choices.sender = SenderParameters(senders_->Selected());
    choices.shop_senders = ShopSenderParameters(session_.run_dir, session_.user.user_name);
    return choices;
}

WaybillJob WaybillPrintWindow::Job() {
    return WaybillJob(store_, session_.run_dir, session_.user.user_name, *session_.clock);
}

bool WaybillPrintWindow::LoadJob(const QString& failure_title) {
    // The list carries the numbers shown, for the barcodes; nothing stored of the orders changes here.
    QString error;
    // Load gets the same Choices() that Print passes to Run, so the preview shows what a print
    // would use.
    if (Job().Load(report_, orders_, Choices(), &error)) return true;
    session_.message_boxes.Notify(error, failure_title);
    return false;
}

void WaybillPrintWindow::Preview() {
    // The preview's own 打印 runs this window's print: the same claim, numbers and write-back.
    if (LoadJob(QStringLiteral("预览失败")))
        ShowPreview(report_, session_.message_boxes, [this] { return Print(); });
}

bool WaybillPrintWindow::Print() {
    // One run at a time: a click queued while a run lets events through must not start a second one.
    if (running_ || result() == QDialog::Accepted) return false;
    MessageBoxes& boxes = session_.message_boxes;
    // The printer and address checks come before the guard, so a refusal leaves running_ and the
    // button untouched.
    if (!PrinterChosen(printers_, boxes)) return false;
    if (!AddressesConfirmed(orders_, boxes, QStringLiteral("仍然打印吗？"))) return false;
    // The guard lives until Print returns on any path; running_ is the flag tested above.
    const RunGuard guard(running_, print_button_);
    QStringList seen;
    // The print-state cells as the list shows them before the run, handed to Run alongside the
    // orders.
    for (int row : rows_) seen.append(list_.Cell(row, Col(OrderColumn::kWaybillPrintState)));
    progress_frame_->setVisible(true);
    progress_text_->setText(QStringLiteral("正在打印"));
    PrintRunHooks hooks = PrintAgainQuestion(true, boxes);
    hooks.progress = [this](int done, int total) { ShowProgress(done, total); };
    const WaybillChoices choices = Choices();
    const WaybillRunResult run = Job().Run(report_, orders_, seen, choices, hooks);
    // left_out holds indexes into orders_; rows_ turns each into its list row to uncheck.
    for (int i : run.left_out) list_.SetChecked(rows_[i], false);
    TellLost(run.lost, boxes);
    // Without a print: an error is shown, no error and no positions closes the window, and
    // otherwise the window stays open for another try.
    if (!run.printed) {
        progress_frame_->setVisible(false);
        if (!run.error.isEmpty())
            boxes.IconMessageBox(QStringLiteral("快递单没有打印，订单都没有改动：\r\n") + run.error,
                                 QStringLiteral("打印失败"), MessageButtons::kOk, MessageIcon::kCritical);
        else if (run.positions.isEmpty())
            reject();
        return false;
    }
    // The list shows what the store now holds.
    QList<int> rows;
    // positions[k] indexes orders_ and rows_, while run.orders[k] is the order as printed, with
    // its number and carrier.
    for (qsizetype k = 0; k < run.positions.size(); ++k) {
        const int row = rows_[run.positions[k]];
        rows.append(row);
        list_.SetCell(row, Col(OrderColumn::kWaybillNumber), run.orders[k].waybill_number);
        list_.SetCell(row, Col(OrderColumn::kWaybillPrintState), run.flag);
        list_.SetCell(row, Col(OrderColumn::kCarrier), run.orders[k].carrier);
    }
    // The printer and template position are saved only after a print that went through.
    settings_.printer = choices.printer;
    settings_.template_position = templates_->currentIndex();
    settings_.SavePrinter(session_.run_dir, session_.user.user_name);
    UpdateMemos(run.orders);
    progress_text_->setText(QStringLiteral("打印完成"));
    // Orders printed but not stored are listed one per line, followed by the store's error.
    if (!run.unsaved.isEmpty())
        boxes.IconMessageBox(QStringLiteral("存储失败，通知软件作者看看咋回事\r\n") +
                                 run.unsaved.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
                                 run.save_error,
                             QStringLiteral("重要提示"), MessageButtons::kOk, MessageIcon::kCritical);
    // An archive failure is only a notice; the window still accepts below.
    if (!run.archive_error.isEmpty())
        boxes.Notify(QStringLiteral("快递单已打印，存档没有写成：") + run.archive_error,
                     QStringLiteral("提示"));
    // Accepting closes the dialog and marks the run done for the guard at the top of Print.
    accept();
    return true;
}

void WaybillPrintWindow::ShowProgress(int done, int total) {
    progress_text_->setText(QStringLiteral("共%1条，正在打印：第%2条").arg(total).arg(done));
    // Integer percent: done 3 of total 8 gives 300 / 8 = 37; max(1, total) keeps a total of 0 from
    // dividing by zero.
    progress_bar_->setValue(done * 100 / std::max(1, total));
    // This lets queued clicks run mid-job, which is why Print checks running_.
    QApplication::processEvents();  // the window stays painted through a long write-back
}

void WaybillPrintWindow::UpdateMemos(const QList<WaybillOrder>& printed) {
    // The first callback is given a shop name; it shows that shop's memo login text and then opens
    // the platform login for it.
    const QString unanswered = session_.Shop().UpdateMemos(
        printed,
        [this](const QString& shop) {
            session_.message_boxes.OwnerMessageBox(session_.Shop().MemoLoginText(shop), MessageButtons::kOk,
                                                   QStringLiteral("提示："));
            session_.ShowPlatformLogin(shop);
        },
        [this](int done, int total) {
            // Reuses the print progress frame, so the memo updates show as a second pass after
            // "打印完成".
            progress_text_->setText(QStringLiteral("共%1条，正在修改备注：第%2条").arg(total).arg(done));
            progress_bar_->setValue(done * 100 / total);
            QApplication::processEvents();
        });
    // Whatever the shop session returns as unanswered is shown once, after every memo has been
    // tried.
    if (!unanswered.isEmpty())
        session_.message_boxes.OwnerMessageBox(unanswered, MessageButtons::kOk, QStringLiteral("提示："));
}

}  // namespace oa
