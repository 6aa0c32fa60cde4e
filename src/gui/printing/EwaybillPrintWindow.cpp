/*
 * Runs the e-waybill dialog for the selected rows. The constructor turns each row into a
 * WaybillOrder and fills the carrier, printer and sender choices from the user's e-waybill
 * configuration. Choosing a carrier refills the printers with that carrier's remembered one, and
 * 刷新余额 queries every account of the carrier. Print checks carrier, printer and addresses, then
 * hands orders and choices to an EwaybillJob, whose progress and stop callbacks tie it to the
 * progress label and to reject(). Afterwards numbers, carriers and print flags go back into the
 * list by order id, while the merge setting, memos and failure notices are handled only when
 * labels printed.
 */
#include "gui/printing/EwaybillPrintWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "config/DownloadSettings.h"
#include "config/UserSettings.h"
#include "ewaybill/EwaybillAccount.h"
#include "ewaybill/EwaybillJob.h"
#include "gui/printing/PrintWindowSteps.h"
#include "gui/printing/SenderProfileWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderColumns.h"
#include "orders/OrderListModel.h"
#include "platform/HttpClient.h"
#include "printing/SenderProfiles.h"
#include "session/ShopSession.h"
#include "store/OrderStore.h"

namespace oa {

EwaybillPrintWindow::EwaybillPrintWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                                         const SelectedOrders& selected, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      list_(list),
      rows_(selected.rows),
      config_(UserSettings(session.run_dir, session.user.user_name).Ewaybill()),
      report_(nullptr, this, &session.dialogs),
      carriers_(Named(new QComboBox, QStringLiteral("电子面单快递公司组合框"))),
      balance_(Named(new QLabel, QStringLiteral("电子面单余额标签"))),
      printers_(Named(new QComboBox, QStringLiteral("打印机组合框"))),
      sender_names_(Named(new QComboBox, QStringLiteral("姓名组合框"))),
      sender_text_(Named(new QTextEdit, QStringLiteral("编辑框显示"))),
      merge_(Named(new QRadioButton, QStringLiteral("单选框合并打印"))),
      single_(Named(new QRadioButton, QStringLiteral("单选框逐页打印"))),
      reapply_(Named(new QCheckBox(QStringLiteral("重新取号（先回收订单已有的单号）")),
                     QStringLiteral("重新取号选择框"))),
      progress_(Named(new QLabel, QStringLiteral("标签_显示"))) {
    setWindowTitle(QStringLiteral("打印电子面单"));
    setModal(true);
    // Read once; rows_[i] and orders_[i] belong together, which run.left_out relies on.
    for (int row : rows_) orders_.append(WaybillOrder::FromRow(list_, row));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("快递公司：")), 0, 0);
    grid->addWidget(carriers_, 0, 1);
    auto* refresh = Named(new QPushButton(QStringLiteral("刷新余额")), QStringLiteral("刷新余额按钮"));
    grid->addWidget(refresh, 0, 2);
    grid->addWidget(balance_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("打印机：")), 2, 0);
    grid->addWidget(printers_, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("发件人：")), 3, 0);
    grid->addWidget(sender_names_, 3, 1, 1, 2);
    sender_text_->setReadOnly(true);
    grid->addWidget(sender_text_, 4, 1, 1, 2);
    layout->addLayout(grid);
    auto* modes = new QHBoxLayout;
    modes->addWidget(merge_);
    modes->addWidget(single_);
    layout->addLayout(modes);
    layout->addWidget(reapply_);
    layout->addWidget(progress_);
    print_button_ = Named(new QPushButton(QStringLiteral("打印")), QStringLiteral("打印按钮"));
    auto* cancel = Named(new QPushButton(QStringLiteral("取消")), QStringLiteral("取消按钮"));
    layout->addLayout(ButtonRow({print_button_, cancel}));

    // Each entry shows code, name and branch, and carries the code as item data, which Carrier()
    // looks up.
    for (const QString& code : config_.CarrierCodes())
        carriers_->addItem(code + QLatin1Char(' ') + config_.CarrierName(code) + QLatin1Char(' ') +
                               config_.AnyCarrier(code)->branch_name,
                           code);
    // With no carriers set up, the balance label shows where to set them.
    if (config_.carriers.isEmpty())
        balance_->setText(QStringLiteral("还没有设置电子面单：我的助理 → 软件设置 → 电子面单"));
    senders_ = new SenderPicker(session_, sender_names_, sender_text_, this);
    senders_->Refill();
    const bool merge = UserSettings(session.run_dir, session.user.user_name).MergeWaybills();
    (merge ? merge_ : single_)->setChecked(true);
    // The merge count is the number of groups WaybillGroups forms when merging, so it can be
    // smaller than the order count beside it.
    merge_->setText(QStringLiteral("合并后打印 %1单").arg(WaybillGroups(orders_, true).size()));
    single_->setText(QStringLiteral("逐页打印 %1单").arg(orders_.size()));
    // Called once by hand for the first entry; activated below fires only on the user's own
    // choice.
    SelectCarrier();

    connect(carriers_, &QComboBox::activated, this, &EwaybillPrintWindow::SelectCarrier);
    connect(refresh, &QPushButton::clicked, this, &EwaybillPrintWindow::RefreshBalance);
    connect(print_button_, &QPushButton::clicked, this, &EwaybillPrintWindow::Print);
    connect(cancel, &QPushButton::clicked, this, &EwaybillPrintWindow::reject);
    resize(560, 420);
}

const EwaybillCarrier* EwaybillPrintWindow::Carrier() const {
    // Every caller checks for null before using the result.
    return config_.AnyCarrier(carriers_->currentData().toString());
}

void EwaybillPrintWindow::SelectCarrier() {
    const EwaybillCarrier* carrier = Carrier();
    // Cleared first so the previous carrier's printers do not stay; the balance shown belonged to
    // that carrier too.
    printers_->clear();
    FillPrinters(printers_, carrier ? carrier->printer : QString());
    balance_->clear();
}

void EwaybillPrintWindow::RefreshBalance() {
    const EwaybillCarrier* carrier = Carrier();
    if (!carrier) return;
    EwaybillAccounts accounts(store_, session_.run_dir, session_.user.user_name, session_.Http(),
                              session_.endpoints, *session_.clock);
    // Every account of the carrier: the shared one and each shop's own.
    QStringList lines;
    for (const EwaybillCarrier& account : config_.carriers) {
        // Accounts of other carriers are skipped; an empty shop is the shared account, shown
        // without a shop prefix.
        if (account.cp_code != carrier->cp_code) continue;
        const QString whose = account.shop.isEmpty() ? QString() : account.shop + QStringLiteral("：");
        QList<WaybillBranchAccount> branches;
        QString error;
        // A failed query adds a line for that account and the loop goes on to the next.
        if (!SearchWaybillAccounts(accounts.GatewayFor(account.cp_code, account.shop), account.cp_code,
                                   &branches, &error)) {
            lines.append(whose + QStringLiteral("查询失败：") + error);
            continue;
        }
        // A branch is listed when its code is the account's, or when the service returned just
        // one: for account branch X, a reply of X and Y lists only X, while a reply of Y alone
        // lists Y.
        for (const WaybillBranchAccount& branch : branches)
            if (branch.branch_code == account.branch_code || branches.size() == 1)
                lines.append(whose + QStringLiteral("%1 余额：%2 单（已用 %3，已回收 %4）")
                                         .arg(branch.branch_name)
                                         .arg(branch.quantity)
                                         .arg(branch.allocated)
                                         .arg(branch.cancelled));
    }
    balance_->setText(lines.join(QLatin1Char('\n')));
}

void EwaybillPrintWindow::reject() {
    if (!running_) {
        QDialog::reject();
        return;
    }
    // During a run, 取消 only raises stop_, which the run polls through watch.stopped; the window
    // stays open until the run returns.
    stop_ = true;
    progress_->setText(QStringLiteral("正在停止：等已发出的取号请求回来……"));
}

bool EwaybillPrintWindow::Print() {
    // One run at a time, and none after the window was accepted.
    if (running_ || result() == QDialog::Accepted) return false;
    MessageBoxes& boxes = session_.message_boxes;
    const EwaybillCarrier* carrier = Carrier();
    if (!carrier) {
        boxes.Notify(QStringLiteral("请先在 软件设置 → 电子面单 里设置快递公司和网点"),
                     QStringLiteral("提示"));
        return false;
    }
    // Any of these checks can end the method before anything is fetched or the guard is taken.
    if (!PrinterChosen(printers_, boxes)) return false;
    if (!AddressesConfirmed(orders_, boxes, QStringLiteral("仍然取号打印吗？"))) return false;
    const RunGuard guard(running_, print_button_);
    QStringList seen;
    for (int row : rows_) seen.append(list_.Cell(row, Col(OrderColumn::kWaybillPrintState)));
    // Reset for each run, since a stopped run leaves it set.
    stop_ = false;
    progress_->setText(QStringLiteral("正在取号……"));
    // Lets the label repaint before the run starts.
    QApplication::processEvents();
    RunWatch watch;
    watch.progress = [this](int done, int total) {
        // After a stop the progress text is left alone, so the stopping notice stays visible.
        if (!stop_)
            progress_->setText(QStringLiteral("正在取号：%1 / %2 个包裹（取消可停止）").arg(done).arg(total));
    };
    watch.stopped = [this] { return stop_; };
    EwaybillChoices choices;
    choices.cp_code = carrier->cp_code;
    choices.printer = printers_->currentText();
    choices.merge = merge_->isChecked();
    choices.reapply = reapply_->isChecked();
    choices.sender = SenderParameters(senders_->Selected());
    choices.shop_senders = ShopSenderParameters(session_.run_dir, session_.user.user_name);
    choices.parallelism = DownloadSettings::Load(session_.run_dir).parallelism;
    PrintRunHooks hooks = PrintAgainQuestion(true, boxes);
    EwaybillJob job(store_, session_.run_dir, session_.user.user_name, *session_.clock, session_.Http(),
                    session_.endpoints);
    const EwaybillRunResult run = job.Run(report_, orders_, seen, choices, hooks, watch);
    for (int i : run.left_out) list_.SetChecked(rows_[i], false);
    TellLost(run.lost, boxes);
    // Numbers taken stay with their orders whether or not the labels printed: the list shows them, with the
    // print flag on the printed ones (a run stopped before printing has only numbered ones).
    const auto show = [this](const WaybillOrder& order, const QString* flag) {
        for (int row : rows_) {
            if (list_.RowId(row) != order.id) continue;
            list_.SetCell(row, Col(OrderColumn::kWaybillNumber), order.waybill_number);
            if (flag) list_.SetCell(row, Col(OrderColumn::kWaybillPrintState), *flag);
            list_.SetCell(row, Col(OrderColumn::kCarrier), order.carrier);
        }
    };
    for (const WaybillOrder& order : run.orders) show(order, &run.flag);
    // Numbered but unprinted orders get their number and carrier only.
    for (const WaybillOrder& order : run.numbered) show(order, nullptr);
    const QString failures = run.failures.join(QStringLiteral("\r\n"));
    // Nothing printed: a stopped run shows the job's message as information, another error is
    // shown as critical, and with neither the method returns quietly; no settings or memos are
    // touched.
    if (!run.printed) {
        progress_->clear();
        if (stop_)
            boxes.IconMessageBox(run.error, QStringLiteral("已取消"), MessageButtons::kOk,
                                 MessageIcon::kInformation);
        else if (!run.error.isEmpty())
            boxes.IconMessageBox(QStringLiteral("电子面单没有打印：\r\n") + run.error,
                                 QStringLiteral("打印失败"), MessageButtons::kOk, MessageIcon::kCritical);
        return false;
    }
    // The merge choice is saved only after a print.
    UserSettings settings(session_.run_dir, session_.user.user_name);
    settings.SetMergeWaybills(merge_->isChecked());
    settings.Save();
    // When a shop's memos need a login, the callback tells the seller and opens that shop's
    // platform login window; whatever was left unanswered is shown after.
    const QString unanswered = session_.Shop().UpdateMemos(run.orders, [this, &boxes](const QString& shop) {
        boxes.OwnerMessageBox(session_.Shop().MemoLoginText(shop), MessageButtons::kOk,
                              QStringLiteral("提示："));
        session_.ShowPlatformLogin(shop);
    });
    if (!unanswered.isEmpty())
        boxes.OwnerMessageBox(unanswered, MessageButtons::kOk, QStringLiteral("提示："));
    // Failures were joined before the branch above, but are shown only when something printed.
    if (!failures.isEmpty())
        boxes.IconMessageBox(QStringLiteral("以下订单没有取到单号，没有打印：\r\n") + failures,
                             QStringLiteral("提示"), MessageButtons::kOk, MessageIcon::kWarning);
    // Labels printed but their states not saved: told as critical, yet the window is still
    // accepted.
    if (!run.unsaved.isEmpty())
        boxes.IconMessageBox(QStringLiteral("电子面单已打印，以下订单没有记下打印状态：\r\n") +
                                 run.unsaved.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
                                 run.save_error,
                             QStringLiteral("重要提示"), MessageButtons::kOk, MessageIcon::kCritical);
    accept();
    return true;
}

}  // namespace oa
