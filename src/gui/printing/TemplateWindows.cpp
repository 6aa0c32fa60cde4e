/*
 * Holds three dialogs for waybill templates: a design window, a dialog to create a template and
 * one to import a template file. The design window lists the stored templates followed by one
 * entry per label size, loads the selected one into its report object and shows it in the
 * ReportDesigner. loaded_ names the template on show and is empty when none is loaded or loading
 * failed. Switching templates, closing the window and the save button all post the designer's
 * edits and write them to loaded_'s file. The create dialog works through the design window, so a
 * replaced template is released before its file is rewritten and is shown again afterwards.
 */
#include "gui/printing/TemplateWindows.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include "common/NumberText.h"
#include "config/LabelSizes.h"
#include "gui/printing/ReportDesigner.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"

namespace oa {

namespace {

// The label templates' entries in the list: "电子面单 <size>", one per LabelSizes() row.
const QString kLabelPrefix = QStringLiteral("电子面单 ");

// Width of the template list on the left; the buttons and the designer start at this x.
constexpr int kDesignerLeft = 122;
// Height of the button row above the designer.
constexpr int kDesignerTop = 30;
const QString kGroup = QStringLiteral("Group1");
// Padding added after the import result messages.
const QString kNineteenBlanks = QString(19, QLatin1Char(' '));

// The "…" button beside a path: a file dialog whose choice goes into the edit.
void BrowseInto(const Dialogs& dialogs, QPushButton* button, QLineEdit* edit, const QString& title,
                const QString& filter) {
    // dialogs is captured by reference, so it must outlive the button; the file dialog opens over
    // the edit's window, and a cancelled choice leaves the edit unchanged.
    QObject::connect(button, &QPushButton::clicked, edit, [&dialogs, edit, title, filter] {
        const QString path = dialogs.OpenFileName(edit->window(), title, filter);
        if (!path.isEmpty()) edit->setText(path);
    });
}

}  // namespace

TemplateDesignWindow::TemplateDesignWindow(AppSession& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      templates_(session.run_dir),
      report_(&session.message_boxes, this, &session.dialogs) {
    setObjectName(QStringLiteral("设计模板"));
    setWindowTitle(QStringLiteral("设计模板"));
    setModal(true);
    // The window spans the available width of the parent's screen, or of the primary screen
    // without one, and its height keeps 30 pixels free above and below, up to 760 pixels.
    const QRect screen = (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
                             ->availableGeometry();
    setGeometry(0, screen.top() + 30, screen.width(), std::min(screen.height() - 60, 760));

    list_ = Named(new QListWidget(this), QStringLiteral("列表框1"));
    int x = kDesignerLeft;
    // Lays the buttons out left to right from kDesignerLeft with 6 pixels between them; x is
    // captured by reference, so each call moves the next button along.
    auto button = [this, &x](const QString& name, const QString& text, int width) {
        auto* b = Named(new QPushButton(text, this), name);
        b->setGeometry(x, 2, width, 26);
        x += width + 6;
        return b;
    };
    QPushButton* add_template = button(QStringLiteral("增加按钮"), QStringLiteral("新建模板"), 80);
    QPushButton* remove = button(QStringLiteral("删除按钮"), QStringLiteral("删除模板"), 80);
    QPushButton* add_box = button(QStringLiteral("超级按钮1"), QStringLiteral("增加框"), 70);
    add_box->setToolTip(QStringLiteral("增加一个框组件，用于打印"));
    QPushButton* save = button(QStringLiteral("保存按钮"), QStringLiteral("保存"), 60);
    // With auto-default off, pressing Enter in the window does not trigger any of these buttons.
    for (QPushButton* b : {add_template, remove, add_box, save}) b->setAutoDefault(false);

    designer_ = new ReportDesigner(this);
    designer_->setGeometry(kDesignerLeft, kDesignerTop, width() - 138, height() - kDesignerTop);
    designer_->SetViewStyle(2);
    designer_->SetShowExplorer(false);

    // The list is filled and its first entry loaded before currentRowChanged is connected, so the
    // first load happens exactly once.
    FillList();
    ShowFirst();
    connect(list_, &QListWidget::currentRowChanged, this, [this] { LoadSelected(); });
    connect(add_template, &QPushButton::clicked, this, [this] {
        // The new-template dialog gets this window so it can release and reshow a template it
        // replaces.
        NewTemplateWindow window(session_, *this, this);
        window.exec();
    });
    connect(remove, &QPushButton::clicked, this, &TemplateDesignWindow::DeleteSelected);
    connect(add_box, &QPushButton::clicked, this, &TemplateDesignWindow::AddBox);
    connect(save, &QPushButton::clicked, this, [this] { SaveLoaded(true); });
}

void TemplateDesignWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The designer fills the rest of the window right of the list and below the buttons; the list
    // takes the left strip less 6 pixels.
    designer_->setGeometry(kDesignerLeft, kDesignerTop, width() - kDesignerLeft, height() - kDesignerTop);
    list_->setGeometry(0, 0, kDesignerLeft - 6, height());
}

QString TemplateDesignWindow::SelectedName() const {
    return list_->currentItem() ? list_->currentItem()->text() : QString();
}

void TemplateDesignWindow::FillList() {
    // Signals are blocked, so rebuilding the list does not run LoadSelected on each row change.
    const QSignalBlocker quiet(list_);
    list_->clear();
    list_->addItems(templates_.Names());
    // The electronic waybill labels are designed here too; they stay, as the carrier's label needs them.
    for (const LabelSize& size : LabelSizes()) list_->addItem(kLabelPrefix + size.name);
}

QString TemplateDesignWindow::PathOf(const QString& name) const {
    // A label entry maps to the label template file for the size after the prefix; any other name
    // is looked up among the stored templates.
    if (name.startsWith(kLabelPrefix)) return session_.run_dir.LabelTemplate(name.mid(kLabelPrefix.size()));
    return templates_.PathOf(name);
}

void TemplateDesignWindow::LoadSelected() {
    // Picking another template keeps the edits of the one on show, as closing the window does.
    SaveLoaded(false);
    const QString name = SelectedName();
    // loaded_ is set only after a successful load; on failure the designer gets an empty template,
    // and nothing is saved until a later load succeeds.
    loaded_.clear();
    if (!name.isEmpty()) {
        if (report_.LoadFromFile(PathOf(name))) {
            loaded_ = name;
        } else {
            report_.SetTemplate(ReportTemplate());
            session_.message_boxes.Notify(report_.LastError(), QStringLiteral("提示"));
        }
    }
    // The designer is handed the report object in every case, including an empty selection or a
    // failed load.
    designer_->SetReport(&report_);
}

void TemplateDesignWindow::ShowFirst() {
    // With an empty list the designer still gets a report, holding an empty template.
    if (list_->count() == 0) {
        report_.SetTemplate(ReportTemplate());
        designer_->SetReport(&report_);
        return;
    }
    {
        // Row 0 is selected quietly and then loaded directly, so LoadSelected runs only once.
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(0);
    }
    LoadSelected();
}

void TemplateDesignWindow::ReleaseLoaded() {
    // Saves the template on show and then forgets it, so no later SaveLoaded writes it over its
    // file.
    SaveLoaded(false);
    loaded_.clear();
}

void TemplateDesignWindow::ShowTemplate(const QString& name) {
    FillList();
    // FillList rebuilds the list, then the name is matched exactly; if it is not found, nothing is
    // loaded and loaded_ keeps its value.
    const QList<QListWidgetItem*> found = list_->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return;
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentItem(found.first());
    }
    LoadSelected();
}

void TemplateDesignWindow::SaveLoaded(bool tell) {
    // Nothing is written while loaded_ is empty.
    if (loaded_.isEmpty()) return;
    // Post moves the designer's edits into report_ before the file is written.
    designer_->Post();
    // A failed write is always reported, even when tell is false; only the success message depends
    // on tell.
    if (!report_.SaveToFile(PathOf(loaded_))) {
        session_.message_boxes.Notify(report_.LastError(), QStringLiteral("提示"));
        return;
    }
    if (tell)
        session_.message_boxes.OwnerMessageBox(QStringLiteral("保存成功"), MessageButtons::kOk,
                                               QStringLiteral("提示"));
}

void TemplateDesignWindow::DeleteSelected() {
    const QString name = SelectedName();
    // An empty selection and the label-size entries cannot be deleted.
    if (name.isEmpty() || name.startsWith(kLabelPrefix)) return;
    const int answer =
        session_.message_boxes.OwnerMessageBox(QStringLiteral("确认删除") + name + QStringLiteral("吗？"),
                                               MessageButtons::kOkCancel, QStringLiteral("删除模板"));
    // Only answer 0 goes on; a cancelled or failed removal leaves the list and the loaded template
    // as they were.
    if (answer != 0 || !templates_.Remove(name)) return;
    {
        const QSignalBlocker quiet(list_);
        // The row is removed quietly and loaded_ cleared before ShowFirst, so the deleted template
        // is not written back when the first entry loads.
        delete list_->takeItem(list_->currentRow());
        list_->setCurrentRow(-1);
    }
    loaded_.clear();
    ShowFirst();
}

void TemplateDesignWindow::AddBox() {
    // A box is added only while a template is loaded, since only then can the edit be saved.
    if (!loaded_.isEmpty()) designer_->AddTextBox();
}

void TemplateDesignWindow::done(int result) {
    // Accept, reject and the window's close button all end here, so every way of closing saves the
    // template on show first.
    SaveLoaded(false);
    QDialog::done(result);
}

NewTemplateWindow::NewTemplateWindow(AppSession& session, TemplateDesignWindow& design, QWidget* parent)
    : QDialog(parent), session_(session), design_(design) {
    setObjectName(QStringLiteral("新建模板"));
    setWindowTitle(QStringLiteral("新建模板"));
    setFixedSize(440, 290);
    auto label = [this](const QString& text, int x, int y, int w) {
        (new QLabel(text, this))->setGeometry(x, y, w, 24);
    };
    label(QStringLiteral("模板名"), 16, 16, 90);
    name_edit_ = Named(new QLineEdit(this), QStringLiteral("编辑框1"));
    name_edit_->setGeometry(110, 16, 300, 24);
    label(QStringLiteral("模板背景图"), 16, 50, 90);
    background_edit_ = Named(new QLineEdit(this), QStringLiteral("编辑框2"));
    background_edit_->setGeometry(110, 50, 264, 24);
    auto* browse = Named(new QPushButton(QStringLiteral("…"), this), QStringLiteral("按钮2"));
    browse->setGeometry(380, 50, 30, 24);
    browse->setAutoDefault(false);
    label(QStringLiteral("宽度"), 16, 84, 90);
    // The paper size boxes start at 230 by 127 millimetres.
    width_edit_ = Named(new QLineEdit(QStringLiteral("230"), this), QStringLiteral("编辑框3"));
    width_edit_->setGeometry(110, 84, 80, 24);
    label(QStringLiteral("毫米"), 196, 84, 40);
    label(QStringLiteral("高度"), 16, 118, 90);
    height_edit_ = Named(new QLineEdit(QStringLiteral("127"), this), QStringLiteral("编辑框4"));
    height_edit_->setGeometry(110, 118, 80, 24);
    label(QStringLiteral("毫米"), 196, 118, 40);
    auto* note = new QLabel(
        QStringLiteral("注意：实际尺寸是指现实中沿着快递单边缘用尺子量出来的尺寸，请确保精确！"), this);
    note->setWordWrap(true);
    note->setGeometry(16, 148, 400, 40);
    label(QStringLiteral("选择所属快递公司："), 16, 194, 130);
    carrier_box_ = Named(new QComboBox(this), QStringLiteral("快递公司组合框"));
    carrier_box_->setGeometry(150, 194, 180, 24);
    carrier_box_->addItems(WaybillTemplates(session.run_dir).Carriers());
    auto* ok = Named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("确定按钮"));
    ok->setGeometry(230, 240, 80, 28);
    auto* cancel = Named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("取消按钮"));
    cancel->setGeometry(320, 240, 80, 28);
    cancel->setAutoDefault(false);
    // The browse button puts a chosen JPEG file's path into the background box.
    BrowseInto(session_.dialogs, browse, background_edit_, QStringLiteral("模板背景图"),
               QStringLiteral("JPEG Files(*.JPG *.jpg *.jpeg)"));
    connect(ok, &QPushButton::clicked, this, &NewTemplateWindow::Create);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void NewTemplateWindow::Create() {
    const QString name = name_edit_->text();
    // An empty name sends focus back to the name box and the dialog stays open.
    if (name.isEmpty()) {
        name_edit_->setFocus();
        return;
    }
    // A template of that name is replaced only when the user says so.
    const WaybillTemplates templates(session_.run_dir);
    if (templates.Exists(name)) {
        const int answer = session_.message_boxes.IconMessageBox(
            QStringLiteral("模板“") + name + QStringLiteral("”已经存在，要替换它吗？"),
            QStringLiteral("新建模板"), MessageButtons::kYesNo, MessageIcon::kQuestion, 1);
        // Any answer but 0 keeps the existing template and leaves this dialog open.
        if (answer != 0) return;
    }
    // The design window keeps the edits of the template on show, then lets it go, so the old one is never
    // saved over the new file.
    const bool replacing_shown = design_.LoadedName() == name;
    if (replacing_shown) design_.ReleaseLoaded();
    QString error;
    // The width and height boxes are turned into numbers and the background path is trimmed before
    // the template is created.
    if (!templates.Create(name, carrier_box_->currentText(), LeadingNumber(width_edit_->text()),
                          LeadingNumber(height_edit_->text()), background_edit_->text().trimmed(), &error)) {
        session_.message_boxes.Notify(error, QStringLiteral("新建模板"));
        // When creation fails, a template that was released is shown again, so the design window
        // keeps it loaded.
        if (replacing_shown) design_.ShowTemplate(name);
        return;
    }
    // On success the new template is selected and loaded in the design window, and this dialog
    // closes.
    design_.ShowTemplate(name);
    accept();
}

TemplateImportWindow::TemplateImportWindow(AppSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("导入模板"));
    setWindowTitle(QStringLiteral("导入模板"));
    setFixedSize(420, 150);
    (new QLabel(QStringLiteral("模板文件"), this))->setGeometry(16, 16, 70, 24);
    path_edit_ = Named(new QLineEdit(this), QStringLiteral("编辑框1"));
    path_edit_->setGeometry(90, 16, 270, 24);
    auto* browse = Named(new QPushButton(QStringLiteral("..."), this), QStringLiteral("按钮1"));
    browse->setGeometry(366, 16, 36, 24);
    browse->setAutoDefault(false);
    (new QLabel(QStringLiteral("所属快递"), this))->setGeometry(16, 54, 70, 24);
    carrier_box_ = Named(new QComboBox(this), QStringLiteral("快递公司组合框"));
    carrier_box_->setGeometry(90, 54, 200, 24);
    carrier_box_->addItems(WaybillTemplates(session.run_dir).Carriers());
    // No carrier is chosen at first, and OK stays off until a carrier is picked while a path is
    // present.
    carrier_box_->setCurrentIndex(-1);
    ok_button_ = Named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("按钮2"));
    ok_button_->setGeometry(230, 104, 80, 28);
    ok_button_->setEnabled(false);
    auto* cancel = Named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("按钮3"));
    cancel->setGeometry(320, 104, 80, 28);
    cancel->setAutoDefault(false);
    BrowseInto(session_.dialogs, browse, path_edit_, QStringLiteral("模板文件"),
               QStringLiteral("模板文件(*.grf)"));
    connect(carrier_box_, &QComboBox::activated, this, &TemplateImportWindow::UpdateButton);
    connect(ok_button_, &QPushButton::clicked, this, &TemplateImportWindow::Import);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TemplateImportWindow::UpdateButton() {
    // OK is enabled only when a carrier is activated with a path already in the box; typing the
    // path afterwards does not enable it.
    if (!path_edit_->text().isEmpty()) ok_button_->setEnabled(true);
}

void TemplateImportWindow::Import() {
    QString name;
    QString error;
    // Import gives back the template's name and any error text through the pointers.
    if (!WaybillTemplates(session_.run_dir)
             .Import(path_edit_->text(), carrier_box_->currentText(), &name, &error)) {
        // The failure message puts the error text on its own line below the padded heading.
        session_.message_boxes.OwnerMessageBox(
            QStringLiteral("添加模板失败！") + kNineteenBlanks + QLatin1Char('\n') + error,
            MessageButtons::kOk, QStringLiteral("失败："));
        return;
    }
    session_.message_boxes.OwnerMessageBox(QStringLiteral("添加模板成功！") + kNineteenBlanks,
                                           MessageButtons::kOk, QStringLiteral("成功："));
    // After a successful import the form is reset for another one, with OK off again.
    path_edit_->clear();
    carrier_box_->setCurrentIndex(-1);
    ok_button_->setEnabled(false);
}

}  // namespace oa
