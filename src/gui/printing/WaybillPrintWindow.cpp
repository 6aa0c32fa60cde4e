#include "gui/printing/WaybillPrintWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "config/ShortNameFile.h"
#include "gui/printing/PrintWindowSteps.h"
#include "gui/printing/SenderProfileWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderColumns.h"
#include "orders/OrderEdits.h"
#include "orders/OrderListModel.h"
#include "orders/WaybillNumbers.h"
#include "printing/SellerMemo.h"
#include "printing/SenderProfiles.h"
#include "printing/WaybillTemplates.h"
#include "store/OrderStore.h"

namespace oa {

WaybillPrintWindow::WaybillPrintWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                                       const SelectedOrders& selected, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      list_(list),
      rows_(selected.rows),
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
    auto* print = Named(new QPushButton(QStringLiteral("打印")), QStringLiteral("打印按钮"));
    auto* cancel = Named(new QPushButton(QStringLiteral("取消")), QStringLiteral("取消按钮"));
    layout->addLayout(ButtonRow({preview, print, cancel}));
    step_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});

    // 2. the senders.
    senders_ = new SenderPicker(session_, sender_names_, sender_text_, this);
    senders_->Refill();
    // 3. the templates, and the one last printed with.
    templates_->addItems(WaybillTemplates(session_.run_dir).Names());
    templates_->setCurrentIndex(
        settings_.template_position < templates_->count() ? settings_.template_position : 0);
    // 4. offsets; 5. the mode.
    offset_x_->setText(settings_.offset_x);
    offset_y_->setText(settings_.offset_y);
    (settings_.merge ? merge_ : single_)->setChecked(true);
    // 6. courier and start number of the template, and the numbers.
    SelectTemplate();
    // 7. the printers, the remembered one chosen when it is installed.
    printers_->addItems(QPrinterInfo::availablePrinterNames());
    printers_->setCurrentIndex(printers_->findText(settings_.printer));
    // 9. the list, the captions.
    BuildList();
    UpdateCaptions();

    connect(templates_, &QComboBox::activated, this, &WaybillPrintWindow::SelectTemplate);
    connect(start_number_, &QLineEdit::textChanged, this, &WaybillPrintWindow::RecomputeNumbers);
    connect(merge_, &QRadioButton::clicked, this, &WaybillPrintWindow::SwitchMode);
    connect(single_, &QRadioButton::clicked, this, &WaybillPrintWindow::SwitchMode);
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
        if (settings_.LoadPrinterOffsets(session_.run_dir, session_.user.user_name)) {
            offset_x_->setText(settings_.offset_x);
            offset_y_->setText(settings_.offset_y);
        }
    });
    connect(edit_senders, &QPushButton::clicked, this, [this] {
        SenderProfileWindow window(session_, this);
        window.exec();
        senders_->Refill();
    });
    connect(preview, &QPushButton::clicked, this, &WaybillPrintWindow::Preview);
    connect(print, &QPushButton::clicked, this, &WaybillPrintWindow::Print);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 520);
}

QString WaybillPrintWindow::TemplateName() const {
    return templates_->currentText();
}

QString WaybillPrintWindow::TemplatePath() const {
    return session_.run_dir.WaybillTemplate(TemplateName());
}

int WaybillPrintWindow::Step() const {
    return static_cast<int>(LeadingNumber(step_->currentText()));
}

bool WaybillPrintWindow::Merge() const {
    return merge_->isChecked();
}

void WaybillPrintWindow::SelectTemplate() {
    const QString carrier = WaybillTemplates(session_.run_dir).CarrierOf(TemplateName());
    courier_->setText(CourierOf(session_.run_dir, carrier));
    const QSignalBlocker quiet(start_number_);
    start_number_->setText(LastWaybillNumber(session_.run_dir, TemplateName()));
    RecomputeNumbers();
}

void WaybillPrintWindow::SwitchMode() {
    settings_.merge = Merge();
    settings_.SaveMerge(session_.run_dir, session_.user.user_name);
    UpdateCaptions();
    RecomputeNumbers();
    BuildList();
}

void WaybillPrintWindow::UpdateCaptions() {
    const qsizetype waybills = WaybillGroups(orders_, true).size();
    merge_->setText(Merge() ? QStringLiteral("合并后打印 %1单").arg(waybills) : QStringLiteral("合并打印"));
    single_->setText(Merge() ? QStringLiteral("逐页打印")
                             : QStringLiteral("逐页打印 %1单").arg(orders_.size()));
    merge_note_->setVisible(Merge());
}

void WaybillPrintWindow::RecomputeNumbers() {
    const int count = static_cast<int>(WaybillGroups(orders_, Merge()).size());
    numbers_ = WaybillNumbers(start_number_->text(), Step(), count);
    number_preview_->setPlainText(NumberPreviewText(numbers_));
}

bool WaybillPrintWindow::BuildList() {
    const ShortNameFile short_names =
        ShortNameFile::Load(session_.run_dir.ShortNameIni(session_.user.user_name));
    const QString separator =
        settings_.goods_line_per_product ? QStringLiteral("\r\n") : QStringLiteral("  ");
    return BuildWaybillList(
        store_, orders_, Merge(), numbers_, separator,
        [&short_names](const QString& product) { return short_names.ShortName(product); });
}

void WaybillPrintWindow::BindData() {
    SaveCourier(session_.run_dir, WaybillTemplates(session_.run_dir).CarrierOf(TemplateName()),
                courier_->text());
    report_.SetConnection(store_);
    for (const auto& [name, value] : SenderParameters(senders_->Selected()))
        report_.ParameterByName(name).AsString = value;
    report_.ParameterByName(QStringLiteral("收件员")).AsString = courier_->text();
}

bool WaybillPrintWindow::LoadJob(const QString& failure_title) {
    // The list carries the numbers shown, for the barcodes; nothing stored of the orders changes here.
    if (!BuildList() || !report_.LoadFromFile(TemplatePath())) {
        session_.message_boxes.Notify(
            report_.LastError().isEmpty() ? store_.LastError() : report_.LastError(), failure_title);
        return false;
    }
    BindData();
    return true;
}

void WaybillPrintWindow::Preview() {
    if (LoadJob(QStringLiteral("预览失败"))) ShowPreview(report_, session_.message_boxes);
}

void WaybillPrintWindow::Print() {
    MessageBoxes& boxes = session_.message_boxes;
    if (!PrinterChosen(printers_, boxes)) return;
    // A parcel sent to half an address costs the seller: say which orders before anything is printed.
    if (const QStringList incomplete = IncompleteAddresses(orders_); !incomplete.isEmpty()) {
        const int answer = boxes.IconMessageBox(
            QStringLiteral("以下订单的收件地址不完整（没有电话、省市或街道）：\r\n") +
                incomplete.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n仍然打印吗？"),
            QStringLiteral("地址不完整"), MessageButtons::kYesNo, MessageIcon::kWarning, 1);
        if (answer != 0) return;
    }
    // The template is loaded and the pages laid out before anything is written: a missing or broken
    // template, or no rows, leaves every order as it was.
    if (!LoadJob(QStringLiteral("打印失败"))) return;
    if (!report_.Prepare()) {
        boxes.Notify(report_.LastError(), QStringLiteral("打印失败"));
        return;
    }
    if (!ClaimOrders()) return;
    settings_.printer = printers_->currentText();
    settings_.template_position = templates_->currentIndex();
    settings_.SavePrinter(session_.run_dir, session_.user.user_name);
    const QString carrier = WaybillTemplates(session_.run_dir).CarrierOf(TemplateName());
    WriteBack(carrier);
    report_.Printer().printer_name = settings_.printer;
    report_.Printer().print_offset_x = LeadingNumber(offset_x_->text()) / 10;
    report_.Printer().print_offset_y = LeadingNumber(offset_y_->text()) / 10;
    progress_frame_->setVisible(true);
    UpdateMemos();
    progress_text_->setText(QStringLiteral("打印完成"));
    WriteBack(carrier);
    if (!report_.Print(false)) {
        QStringList numbers;
        for (const WaybillOrder& order : orders_) numbers.append(order.order_number);
        boxes.IconMessageBox(QStringLiteral("打印系统没有接受这批快递单：") + report_.LastError() +
                                 QStringLiteral("\r\n以下订单已记为已打印，请检查打印机后重新打印：\r\n") +
                                 numbers.join(QStringLiteral("\r\n")),
                             QStringLiteral("打印失败"), MessageButtons::kOk, MessageIcon::kCritical);
        return;
    }
    if (settings_.archive) Archive();
    accept();
}

// Another station sharing the store may have printed some of these orders since the reprint check; those
// the seller leaves out are dropped and the job is laid out again without them.
bool WaybillPrintWindow::ClaimOrders() {
    QList<PrintClaim> claims;
    QStringList numbers;
    for (qsizetype i = 0; i < orders_.size(); ++i) {
        claims.append({orders_[i].id, list_.Cell(rows_[i], Col(OrderColumn::kWaybillPrintState))});
        numbers.append(orders_[i].order_number);
    }
    const QString flag = PrintedWaybillText(session_.clock->Now());
    const std::optional<QList<int>> left_out =
        ClaimForPrint(store_, true, claims, numbers, flag, session_.message_boxes);
    if (!left_out) return false;
    if (left_out->isEmpty()) return true;
    for (int i : *left_out) list_.SetChecked(rows_[i], false);
    DropPositions(*left_out, orders_, rows_, claims);
    if (orders_.isEmpty()) {
        reject();
        return false;
    }
    RecomputeNumbers();
    UpdateCaptions();
    if (LoadJob(QStringLiteral("打印失败")) && report_.Prepare()) return true;
    ReleaseClaim(store_, true, claims, flag);
    return false;
}

void WaybillPrintWindow::WriteBack(const QString& carrier) {
    const QString flag = PrintedWaybillText(session_.clock->Now());
    const QList<QList<int>> groups = WaybillGroups(orders_, Merge());
    for (qsizetype k = 0; k < groups.size(); ++k) {
        for (int i : groups[k]) {
            if (!numbers_.isEmpty()) orders_[i].waybill_number = numbers_.value(k);
            orders_[i].carrier = carrier;
            list_.SetCell(rows_[i], Col(OrderColumn::kWaybillNumber), orders_[i].waybill_number);
            list_.SetCell(rows_[i], Col(OrderColumn::kWaybillPrintState), flag);
            list_.SetCell(rows_[i], Col(OrderColumn::kCarrier), carrier);
        }
    }
    if (!numbers_.isEmpty())
        SaveLastWaybillNumber(session_.run_dir, TemplateName(), WaybillIncrement(numbers_.back(), Step()));
    for (const WaybillOrder& order : orders_) {
        if (!SaveWaybillPrint(store_, order.id, flag, order.carrier, order.waybill_number))
            session_.message_boxes.IconMessageBox(QStringLiteral("存储失败，通知软件作者看看咋回事"),
                                                  QStringLiteral("重要提示"), MessageButtons::kOk,
                                                  MessageIcon::kCritical);
    }
}

void WaybillPrintWindow::UpdateMemos() {
    const int count = static_cast<int>(orders_.size());
    SellerMemoClient memos(session_.Http(), session_.endpoints);
    for (int i = 0; i < count; ++i) {
        progress_text_->setText(QStringLiteral("共%1条，正在打印：第%2条").arg(count).arg(i + 1));
        if (settings_.update_memo) {
            const WaybillOrder& order = orders_[i];
            memos.UpdateAfterPrint(
                order.order_number, order.memo, order.carrier, order.waybill_number, [this] {
                    session_.message_boxes.OwnerMessageBox(kMemoLoginNeededText, MessageButtons::kOk,
                                                           QStringLiteral("提示："));
                    session_.ShowPlatformLogin();
                });
        }
        progress_bar_->setValue((i + 1) * 100 / count);
        QApplication::processEvents();
    }
}

// Every job is kept as a PDF in the user's folder, so a lost or smudged waybill can be printed again as it
// was.
void WaybillPrintWindow::Archive() {
    const QString folder = session_.run_dir.UserFolder(session_.user.user_name) + QStringLiteral("打印存档");
    if (!QDir().mkpath(folder)) return;
    const QString name = session_.clock->Now().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                         QLatin1Char(' ') + TemplateName() +
                         QStringLiteral(" %1张.pdf").arg(report_.PageCount());
    if (!report_.RenderToPdf(folder + QLatin1Char('/') + name))
        session_.message_boxes.Notify(QStringLiteral("快递单已打印，存档没有写成：") + report_.LastError(),
                                      QStringLiteral("提示"));
}

}  // namespace oa
