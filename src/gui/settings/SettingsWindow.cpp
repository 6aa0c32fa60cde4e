/*
 * Modal dialog editing the installation's GlobalSettings and the auto-download interval of
 * DownloadSettings, with an extra waybill page only when a user is signed in. The constructor
 * loads both from run_dir into the widgets. Save builds a new GlobalSettings from the widgets and
 * writes the waybill page first, then the global and download settings, accepting only when every
 * write succeeds. Cancel rejects and writes nothing.
 */
#include "gui/settings/SettingsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config/DownloadSettings.h"
#include "config/GlobalSettings.h"
#include "gui/settings/EwaybillSettingsPage.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"

namespace oa {

SettingsWindow::SettingsWindow(AppSession& session, const QList<Shop>& shops, QWidget* parent)
    : QDialog(parent),
      session_(session),
      auto_style_(Named(new QCheckBox(QStringLiteral("自动匹配款号")), QStringLiteral("自动款号选择框"))),
      bytes_(Named(new QComboBox, QStringLiteral("组合框1"))),
      position_(Named(new QComboBox, QStringLiteral("组合框2"))),
      same_line_(
          Named(new QRadioButton(QStringLiteral("快递单宝贝简称同行打印")), QStringLiteral("单选框1"))),
      own_line_(Named(new QRadioButton(QStringLiteral("快递单宝贝简称换行打印")), QStringLiteral("单选框2"))),
      update_memo_(Named(new QCheckBox(QStringLiteral("打印完成后自动修改订单备注为发货快递及单号")),
                         QStringLiteral("选择框2"))),
      history_days_(Named(new QLineEdit, QStringLiteral("编辑框12"))),
      auto_download_(
          Named(new QCheckBox(QStringLiteral("自动下载订单：每")), QStringLiteral("自动下载选择框"))),
      auto_minutes_(Named(new QSpinBox, QStringLiteral("自动下载分钟"))) {
    setWindowTitle(QStringLiteral("设置"));
    setModal(true);
    const GlobalSettings settings = GlobalSettings::Load(session_.run_dir);
    bytes_->setEditable(true);
    // Editable: the list offers 1 to 4, but any text can be typed and is stored as is; the
    // short-name window parses it.
    bytes_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    position_->addItems({QStringLiteral("前"), QStringLiteral("后")});

    // Two pages: the settings of the installation, and the signed-in user's electronic waybills.
    auto* outer = new QVBoxLayout(this);
    auto* tabs = Named(new QTabWidget, QStringLiteral("设置页"));
    auto* general = new QWidget;
    auto* layout = new QVBoxLayout(general);
    tabs->addTab(general, QStringLiteral("常规"));
    // ewaybill_ is created only here, and Save skips the page when it is null.
    if (!session_.user.user_name.isEmpty()) {
        ewaybill_ = new EwaybillSettingsPage(session_, shops);
        tabs->addTab(ewaybill_, QStringLiteral("电子面单"));
    }
    outer->addWidget(tabs);
    auto* style = new QGroupBox(QStringLiteral("款号匹配设置"));
    auto* style_row = new QHBoxLayout(style);
    style_row->addWidget(auto_style_);
    style_row->addWidget(new QLabel(QStringLiteral("宝贝名称")));
    style_row->addWidget(position_);
    style_row->addWidget(bytes_);
    style_row->addWidget(new QLabel(QStringLiteral("位")));
    layout->addWidget(style);
    auto* explanation = new QGroupBox(QStringLiteral("款号匹配设置说明："));
    auto* lines = new QVBoxLayout(explanation);
    for (const QString& line :
         {QStringLiteral("例如宝贝名称："),
          QStringLiteral("韩国秋冬新款Cherrykoko气质拼接 超修身大摆公主连衣裙3270"),
          QStringLiteral("取后4位为款号，先勾选自动匹配选择框，然后选择‘后’‘4’位"),
          QStringLiteral("（每个数字、字母占一位，汉字占两位，如读取错误，请在简称管理里修改)")})
        lines->addWidget(new QLabel(line));
    layout->addWidget(explanation);
    auto* print = new QGroupBox(QStringLiteral("打印设置"));
    auto* print_rows = new QVBoxLayout(print);
    print_rows->addWidget(same_line_);
    print_rows->addWidget(own_line_);
    print_rows->addWidget(update_memo_);
    layout->addWidget(print);
    auto* levels = new QGroupBox(QStringLiteral("会员级别设置"));
    auto* level_grid = new QGridLayout(levels);
    // One box per level key; the first five go in columns 0 and 1, the rest in columns 2 and 3 on
    // row i % 5, so key 7 sits on row 2, column 2. A missing stored level gives an empty box.
    for (int i = 0; i < GlobalSettings::LevelKeys().size(); ++i) {
        auto* box =
            Named(new QLineEdit(settings.member_levels.value(i)), QStringLiteral("编辑框%1").arg(i + 1));
        levels_.append(box);
        const int column = i < 5 ? 0 : 2;
        level_grid->addWidget(new QLabel(GlobalSettings::LevelKeys()[i]), i % 5, column);
        level_grid->addWidget(box, i % 5, column + 1);
    }
    layout->addWidget(levels);
    auto* other = new QGroupBox(QStringLiteral("其他设置"));
    auto* other_row = new QHBoxLayout(other);
    other_row->addWidget(new QLabel(QStringLiteral("保存发货记录：")));
    other_row->addWidget(history_days_);
    other_row->addWidget(new QLabel(QStringLiteral("天")));
    other_row->addSpacing(24);
    other_row->addWidget(auto_download_);
    other_row->addWidget(auto_minutes_);
    other_row->addWidget(new QLabel(QStringLiteral("分钟")));
    other_row->addStretch();
    layout->addWidget(other);
    auto* ok = Named(new QPushButton(QStringLiteral("确定")), QStringLiteral("确定按钮"));
    auto* cancel = Named(new QPushButton(QStringLiteral("取消")), QStringLiteral("取消按钮"));
    outer->addLayout(ButtonRow({ok, cancel}));

    auto_style_->setChecked(settings.auto_style_number);
    // Clearing the index first lets the stored text show even when it is not in the list, such as
    // "6".
    bytes_->setCurrentIndex(-1);
    bytes_->setEditText(settings.style_bytes);
    // Any stored position other than "后" selects "前".
    position_->setCurrentIndex(settings.style_position == QStringLiteral("后") ? 1 : 0);
    (settings.goods_line_per_product ? own_line_ : same_line_)->setChecked(true);
    update_memo_->setChecked(settings.update_memo);
    history_days_->setText(settings.history_days);
    const DownloadSettings download = DownloadSettings::Load(session_.run_dir);
    auto_minutes_->setRange(DownloadSettings::kAutoMinutesMin, DownloadSettings::kAutoMinutesMax);
    // An interval of 0 or less means off; the spin box then starts at 10. The range is set first
    // so the value is clamped into it.
    auto_minutes_->setValue(download.auto_minutes > 0 ? download.auto_minutes : 10);
    auto_download_->setChecked(download.auto_minutes > 0);
    auto_minutes_->setEnabled(auto_download_->isChecked());
    connect(auto_download_, &QCheckBox::toggled, auto_minutes_, &QSpinBox::setEnabled);

    connect(ok, &QPushButton::clicked, this, &SettingsWindow::Save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SettingsWindow::Save() {
    GlobalSettings settings;
    settings.auto_style_number = auto_style_->isChecked();
    // For an editable combo this is the typed text.
    settings.style_bytes = bytes_->currentText();
    settings.style_position = position_->currentText();
    settings.goods_line_per_product = !same_line_->isChecked();
    settings.update_memo = update_memo_->isChecked();
    // Levels are written in grid order, the same order of LevelKeys indices the constructor read
    // them in.
    for (QLineEdit* box : levels_) settings.member_levels.append(box->text());
    settings.history_days = history_days_->text();
    // The waybill page is written first; when it fails, nothing else is written and the dialog
    // stays open.
    if (ewaybill_ && !ewaybill_->Save()) {
        session_.message_boxes.Notify(QStringLiteral("电子面单设置没有保存：无法写入 ") +
                                          session_.run_dir.UserSettingsIni(session_.user.user_name),
                                      QStringLiteral("提示"));
        return;
    }
    // Unchecked auto-download is saved as 0, matching how the constructor reads it; when the
    // global write fails, the interval is not written.
    if (!settings.Save(session_.run_dir) ||
        !DownloadSettings::SaveAutoMinutes(session_.run_dir,
                                           auto_download_->isChecked() ? auto_minutes_->value() : 0)) {
        session_.message_boxes.Notify(
            QStringLiteral("设置没有保存：无法写入 ") + session_.run_dir.GlobalSettingsIni(),
            QStringLiteral("提示"));
        return;
    }
    session_.message_boxes.OwnerMessageBox(QStringLiteral("保存成功！"));
    // Accepted only after all writes succeed.
    accept();
}

}  // namespace oa
