/*
 * Edits the current user's sender profiles in a dialog and fills the print windows' sender list
 * and text. Every read and write opens a fresh SenderProfiles for the session's run directory and
 * user name, so the dialog keeps no profile data apart from its edit boxes. The Boxes table ties
 * each box's key, object name, label and SenderProfile member together. Building the form, showing
 * a profile and saving one all walk that table, so a field added there reaches all three. Saving
 * or removing a profile rereads the name list and shows the default profile again.
 */
#include "gui/printing/SenderProfileWindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "printing/SenderProfiles.h"

namespace oa {
namespace {

// One edit box of the form: its key into boxes_, its object name, its form label and the
// SenderProfile member it shows and fills.
struct Box {
    QString key;
    QString object_name;
    QString label;
    QString SenderProfile::*member;
};

// The twelve boxes besides the name, in the order they stand.
const QList<Box>& Boxes() {
    // 市 and 区县 have empty labels because they sit in the row that 省 starts with its label.
    static const QList<Box> boxes = {
        {QStringLiteral("省"), QStringLiteral("省编辑框"), QStringLiteral("所在地区："),
         &SenderProfile::province},
        {QStringLiteral("市"), QStringLiteral("市编辑框"), QString(), &SenderProfile::city},
        {QStringLiteral("区县"), QStringLiteral("区县编辑框"), QString(), &SenderProfile::district},
        {QStringLiteral("邮编"), QStringLiteral("邮编编辑框"), QStringLiteral("邮    编："),
         &SenderProfile::postcode},
        {QStringLiteral("单位"), QStringLiteral("单位编辑框"), QStringLiteral("单位名称："),
         &SenderProfile::company},
        {QStringLiteral("街道地址"), QStringLiteral("街道地址编辑框"), QStringLiteral("街道地址："),
         &SenderProfile::street},
        {QStringLiteral("始发地"), QStringLiteral("始发地编辑框"), QStringLiteral("始发地址："),
         &SenderProfile::origin},
        {QStringLiteral("电话"), QStringLiteral("电话编辑框"), QStringLiteral("联系电话："),
         &SenderProfile::phone},
        {QStringLiteral("手机"), QStringLiteral("手机编辑框"), QStringLiteral("手    机："),
         &SenderProfile::mobile},
        {QStringLiteral("自定义1"), QStringLiteral("自定义1编辑框"), QStringLiteral("自定义一："),
         &SenderProfile::custom1},
        {QStringLiteral("自定义2"), QStringLiteral("自定义2编辑框"), QStringLiteral("自定义二："),
         &SenderProfile::custom2},
        {QStringLiteral("自定义3"), QStringLiteral("自定义3编辑框"), QStringLiteral("自定义三："),
         &SenderProfile::custom3}};
    return boxes;
}

// Fills the combo with the profiles and selects the default (none when it points past the list).
void FillNames(QComboBox* names, const SenderProfiles& senders) {
    // Signals are blocked, so clearing and refilling the list fires no index-change handlers.
    const QSignalBlocker quiet(names);
    names->clear();
    names->addItems(senders.Names());
    const int position = senders.DefaultPosition();
    // Example: with three names and a default position of 3, no item is selected and the current
    // text is empty.
    names->setCurrentIndex(position < names->count() ? position : -1);
}

}  // namespace

SenderProfileWindow::SenderProfileWindow(AppSession& session, QWidget* parent)
    : QDialog(parent), session_(session), names_(Named(new QComboBox, QStringLiteral("姓名组合框"))) {
    setWindowTitle(QStringLiteral("发件人信息"));
    setModal(true);
    // The combo is editable, so a name typed here that is not yet in the list becomes a new
    // profile on save.
    names_->setEditable(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("姓    名："), names_);
    QHBoxLayout* area = nullptr;
    for (const Box& box : Boxes()) {
        auto* edit = Named(new QLineEdit, box.object_name);
        boxes_.insert(box.key, edit);
        // 省, 市 and 区县 share one form row: the first of them creates the row under its label, and
        // the other two are added beside it.
        if (box.key == QStringLiteral("省") || box.key == QStringLiteral("市") ||
            box.key == QStringLiteral("区县")) {
            if (!area) {
                area = new QHBoxLayout;
                form->addRow(box.label, area);
            }
            area->addWidget(edit);
            continue;
        }
        form->addRow(box.label, edit);
    }
    layout->addLayout(form);
    auto* save = Named(new QPushButton(QStringLiteral("确定")), QStringLiteral("确定按钮"));
    auto* remove = Named(new QPushButton(QStringLiteral("删除")), QStringLiteral("删除按钮"));
    auto* cancel = Named(new QPushButton(QStringLiteral("取消")), QStringLiteral("取消按钮"));
    layout->addLayout(ButtonRow({save, remove, cancel}));
    connect(save, &QPushButton::clicked, this, &SenderProfileWindow::Save);
    connect(remove, &QPushButton::clicked, this, &SenderProfileWindow::Remove);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a name loads that profile into the boxes; only typing a name does not.
    connect(names_, &QComboBox::textActivated, this, &SenderProfileWindow::Show);
    Refill();
    resize(420, 460);
}

void SenderProfileWindow::Refill() {
    const SenderProfiles senders(session_.run_dir, session_.user.user_name);
    FillNames(names_, senders);
    // With no selection, an empty name is passed, which clears every box.
    Show(names_->currentIndex() >= 0 ? names_->currentText() : QString());
}

void SenderProfileWindow::Show(const QString& name) {
    // An empty name gives a default-constructed profile, so every box is cleared.
    const SenderProfile profile = name.isEmpty()
                                      ? SenderProfile()
                                      : SenderProfiles(session_.run_dir, session_.user.user_name).Read(name);
    // boxes_ holds an edit for every key in Boxes(), so each lookup finds one.
    for (const Box& box : Boxes()) boxes_[box.key]->setText(profile.*box.member);
}

void SenderProfileWindow::Save() {
    SenderProfile profile;
    // The profile name is the combo's text, whether it was picked or typed.
    profile.name = names_->currentText();
    if (profile.name.isEmpty()) return;
    // A name the file could not read back as itself would become another profile's section.
    if (!SenderProfiles::IsUsableName(profile.name)) {
        session_.message_boxes.OwnerMessageBox(
            QStringLiteral("发件人姓名不能含有 [ ] = 等字符，前后不能有空格，也不能以 ; 开头。"),
            MessageButtons::kOk, QStringLiteral("提示"));
        return;
    }
    // Each box is written into its member through the table's member pointer.
    for (const Box& box : Boxes()) profile.*box.member = boxes_[box.key]->text();
    SenderProfiles senders(session_.run_dir, session_.user.user_name);
    if (!senders.Save(profile)) {
        session_.message_boxes.OwnerMessageBox(QStringLiteral("发件人信息保存失败"), MessageButtons::kOk,
                                               QStringLiteral("提示"));
        return;
    }
    session_.message_boxes.OwnerMessageBox(QStringLiteral("保存成功！"), MessageButtons::kOk,
                                           QStringLiteral("成功"));
    // After a successful save the boxes are cleared and the list reread, so the dialog then shows
    // the default profile, not the one just saved.
    for (QLineEdit* edit : boxes_) edit->clear();
    Refill();
}

void SenderProfileWindow::Remove() {
    const QString name = names_->currentText();
    // Removal uses the current text, so a typed name is passed to Remove as it stands; the list is
    // reread afterwards either way.
    if (name.isEmpty()) return;
    SenderProfiles(session_.run_dir, session_.user.user_name).Remove(name);
    Refill();
}

SenderPicker::SenderPicker(AppSession& session, QComboBox* names, QTextEdit* text, QObject* parent)
    : QObject(parent), session_(session), names_(names), text_(text) {
    // Only the user's choice fires activated; after a fill from code, Refill updates the text
    // itself.
    connect(names_, &QComboBox::activated, this, &SenderPicker::ShowSelected);
}

void SenderPicker::Refill() {
    FillNames(names_, SenderProfiles(session_.run_dir, session_.user.user_name));
    ShowSelected();
}

SenderProfile SenderPicker::Selected() const {
    // With no selection an empty profile is returned, rather than one read by leftover text.
    if (names_->currentIndex() < 0) return SenderProfile();
    return SenderProfiles(session_.run_dir, session_.user.user_name).Read(names_->currentText());
}

void SenderPicker::ShowSelected() {
    // The text is cleared first, so it stays empty when nothing is selected.
    text_->clear();
    if (names_->currentIndex() >= 0) text_->setPlainText(SenderText(Selected()));
}

}  // namespace oa
