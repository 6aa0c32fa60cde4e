/*
 * Modal dialog that lists every product in the OrderStore with its short name in a three-column
 * tree and lets the user filter, edit, rematch, delete and download products. Each action that
 * changes the store ends with Fill, which reloads the whole list through ListProducts and Show, so
 * the tree follows the store rather than local edits. Editing in place uses one QLineEdit laid
 * over the short-name cell: OpenEditor records edited_row_, and eventFilter ends the edit on Enter
 * or focus loss through StoreEdit. When the dialog closes, done saves any open edit and then
 * rewrites the per-user mirror file from the rows shown.
 */
#include "gui/refdata/ProductShortNameWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "config/GlobalSettings.h"
#include "config/ShortNameFile.h"
#include "gui/settings/SettingsWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "platform/OpenApi.h"
#include "session/ShopSession.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

// Column indices into each QTreeWidgetItem; Shown, StoreEdit and the delete paths read ids and
// texts back by them, so they must follow the order of the header labels.
enum Column { kId = 0, kName = 1, kShortName = 2 };

}  // namespace

ProductShortNameWindow::ProductShortNameWindow(AppSession& session, OrderStore& store, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      search_(Named(new QLineEdit, QStringLiteral("编辑框_查询"))),
      list_(Named(new QTreeWidget, QStringLiteral("超级列表框1"))),
      editor_(Named(new QLineEdit, QStringLiteral("编辑框1"))),
      progress_(Named(new QProgressBar, QStringLiteral("进度条1"))),
      progress_text_(Named(new QLabel, QStringLiteral("透明标签1"))) {
    setWindowTitle(QStringLiteral("宝贝简称管理"));
    setModal(true);
    list_->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("宝贝"), QStringLiteral("宝贝简称(双击输入)")});
    list_->setRootIsDecorated(false);
    // The hidden column still holds the store id as text; Shown, StoreEdit and DeleteSelected read
    // it back with toLongLong.
    list_->setColumnHidden(kId, true);
    list_->setColumnWidth(kName, 450);
    list_->setColumnWidth(kShortName, 180);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // As a child of the viewport, the editor takes the viewport coordinates that OpenEditor
    // computes; the event filter lets this dialog see its key and focus events.
    editor_->setParent(list_->viewport());
    editor_->setVisible(false);
    editor_->installEventFilter(this);
    progress_->setVisible(false);
    progress_text_->setVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("模糊查询：")));
    top->addWidget(search_);
    // The order of captions matters: the connects below reach the buttons as buttons_[0] to
    // buttons_[3].
    for (const QString& caption : {QStringLiteral("API读取产品"), QStringLiteral("读取新品"),
                                   QStringLiteral("重新匹配"), QStringLiteral("全部删除")}) {
        auto* button = Named(new QPushButton(caption), caption);
        // Without this, a focused button would become the dialog's default and Enter would press
        // it.
        button->setAutoDefault(false);
        buttons_.append(button);
        top->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progress_);
    bottom->addWidget(progress_text_);
    layout->addLayout(bottom);

    // "API读取产品" runs Download with replace true and "读取新品" with false; OfferDownload::Run decides
    // what that flag changes.
    connect(buttons_[0], &QPushButton::clicked, this, [this] { Download(true); });
    connect(buttons_[1], &QPushButton::clicked, this, [this] { Download(false); });
    connect(buttons_[2], &QPushButton::clicked, this, &ProductShortNameWindow::Rematch);
    connect(buttons_[3], &QPushButton::clicked, this, &ProductShortNameWindow::DeleteAll);
    connect(search_, &QLineEdit::textChanged, this, &ProductShortNameWindow::Search);
    connect(list_, &QTreeWidget::doubleClicked, this,
            [this] { OpenEditor(list_->viewport()->mapFromGlobal(QCursor::pos())); });
    connect(list_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // A right-click on empty space shows no menu; DeleteSelected then acts on the current
        // item, not on the item at the point.
        if (!list_->itemAt(point)) return;
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("删除宝贝")), &QAction::triggered, this,
                &ProductShortNameWindow::DeleteSelected);
        menu.exec(list_->viewport()->mapToGlobal(point));
    });
    Fill();
    resize(700, 520);
}

void ProductShortNameWindow::Show(const QList<ProductShortName>& rows) {
    list_->clear();
    for (const ProductShortName& row : rows)
        new QTreeWidgetItem(list_, {QString::number(row.id), row.name, row.short_name});
}

void ProductShortNameWindow::Fill() {
    QList<ProductShortName> rows;
    // Show still runs after a failed read, with whatever rows the call left.
    if (!ListProducts(store_, &rows))
        session_.message_boxes.Notify(store_.LastError(), QStringLiteral("提示"));
    Show(rows);
}

void ProductShortNameWindow::Search(const QString& text) {
    // One Chinese character or two letters would match nearly everything: the list stays as it is.
    if (!SearchFilters(text)) return;
    QList<ProductShortName> rows;
    // Matches come from the store, not from the rows already shown.
    if (!SearchProducts(store_, text, &rows))
        session_.message_boxes.Notify(store_.LastError(), QStringLiteral("提示"));
    Show(rows);
}

// Rebuilt from the tree's texts, so it holds only the rows of the current filter, including short
// names typed into cells; DeleteAll, Rematch and done all act on this set.
QList<ProductShortName> ProductShortNameWindow::Shown() const {
    QList<ProductShortName> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        rows.append({item->text(kId).toLongLong(), item->text(kName), item->text(kShortName)});
    }
    return rows;
}

bool ProductShortNameWindow::OpenEditor(const QPoint& point) {
    QTreeWidgetItem* item = list_->itemAt(point);
    if (!item) return false;
    // All rows are top-level, so this index names the row until the list is filled again.
    edited_row_ = list_->indexOfTopLevelItem(item);
    // The item's rectangle spans every column; intersecting it with a strip that starts at the
    // short-name section, is one column wide and 1<<20 tall leaves just that cell. Unscrolled,
    // with the id column hidden and the name column 450 wide, a row at (0,40,630,20) gives
    // (450,40,180,20).
    editor_->setGeometry(list_->visualItemRect(item).intersected(QRect(
        list_->header()->sectionViewportPosition(kShortName), 0, list_->columnWidth(kShortName), 1 << 20)));
    editor_->setText(item->text(kShortName));
    editor_->setVisible(true);
    editor_->setFocus();
    return true;
}

bool ProductShortNameWindow::eventFilter(QObject* watched, QEvent* event) {
    // Acts only while an edit is open, so the focus-out that follows hiding the editor does not
    // save a second time.
    if (watched == editor_ && edited_row_ >= 0) {
        // Enter ends the edit here; left to the dialog it would press a button.
        if (IsEnterKey(event)) {
            StoreEdit();
            // Returning true swallows the key so the dialog never sees it.
            return true;
        }
        // Focus-out is not swallowed; it still reaches the base filter.
        if (event->type() == QEvent::FocusOut) StoreEdit();
    }
    return QDialog::eventFilter(watched, event);
}

void ProductShortNameWindow::StoreEdit() {
    // edited_row_ is cleared before the editor is hidden, because hiding the focused editor sends
    // FocusOut, which would otherwise enter StoreEdit again through eventFilter.
    QTreeWidgetItem* item = list_->topLevelItem(edited_row_);
    edited_row_ = -1;
    editor_->setVisible(false);
    // topLevelItem gives null for an index past the end; the edit is then dropped.
    if (!item) return;
    const QString text = editor_->text();
    item->setText(kShortName, text);
    // An emptied editor blanks the cell and the mirror; the table keeps its short name.
    if (!text.isEmpty() && !SetProductShortName(store_, item->text(kId).toLongLong(), text))
        session_.message_boxes.Notify(QStringLiteral("简称没有保存：") + store_.LastError(),
                                      QStringLiteral("提示"));
    // The ini entry is keyed by product name and is written even for empty text and even when the
    // store save failed.
    ShortNameFile::Write(session_.run_dir.ShortNameIni(session_.user.user_name), item->text(kName), text);
    list_->setFocus();
}

bool ProductShortNameWindow::Ask(const QString& question) {
    // True only when IconMessageBox returns 0; any other answer counts as no.
    return session_.message_boxes.IconMessageBox(question, QStringLiteral("删除信息"), MessageButtons::kYesNo,
                                                 MessageIcon::kQuestion, 1) == 0;
}

void ProductShortNameWindow::DeleteSelected() {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item || !Ask(QStringLiteral("确定要删除这条宝贝？"))) return;
    if (!DeleteProducts(store_, {item->text(kId).toLongLong()}))
        session_.message_boxes.Notify(store_.LastError(), QStringLiteral("提示"));
    // Fill runs even after a failed delete, so the list shows what the store still holds.
    Fill();
}

void ProductShortNameWindow::DeleteAll() {
    // An empty list asks nothing and calls the store for nothing.
    if (list_->topLevelItemCount() == 0 ||
        !Ask(QStringLiteral("确定要全部删除简称？新的简称将在下次下载时自动匹配")))
        return;
    QList<qint64> ids;
    // Only the rows shown are collected, so after a search only the matches are deleted.
    for (const ProductShortName& row : Shown()) ids.append(row.id);
    if (!DeleteProducts(store_, ids))
        session_.message_boxes.Notify(store_.LastError(), QStringLiteral("提示"));
    Fill();
}

void ProductShortNameWindow::Rematch() {
    // The settings dialog comes first so the style-number rule can be changed; the rematch runs
    // whether it was accepted or cancelled, with the rule read back from disk.
    SettingsWindow settings(session_, session_.Shop().Shops(store_), this);
    settings.exec();
    const GlobalSettings rule = GlobalSettings::Load(session_.run_dir);
    // An empty setting means 4; otherwise the trimmed text is parsed, so " 3 " gives 3 and text
    // that is not a number gives 0.
    const int bytes = rule.style_bytes.isEmpty() ? 4 : rule.style_bytes.trimmed().toInt();
    if (!RematchShortNames(store_, Shown(), bytes, rule.style_position))
        session_.message_boxes.Notify(store_.LastError(), QStringLiteral("提示"));
    Fill();
}

void ProductShortNameWindow::Download(bool replace) {
    // The buttons stay disabled for the whole Run call and are enabled again after it returns,
    // whatever the result.
    for (QPushButton* button : buttons_) button->setEnabled(false);
    progress_->setValue(0);
    progress_->setVisible(true);
    progress_text_->setVisible(true);
    OfferDownload download(session_.Shop().Market(), store_);
    const OfferDownload::Result result = download.Run(replace, [this](int done, int total) {
        // Whole percent: 37 of 120 gives 3700 / 120 = 30.
        progress_->setValue(done * 100 / total);
        progress_text_->setText(QStringLiteral("共：%1条，已下载：%2条").arg(total).arg(done));
    });
    progress_->setVisible(false);
    progress_text_->setVisible(false);
    for (QPushButton* button : buttons_) button->setEnabled(true);
    // kNoProducts has its own message; otherwise any error text from the download is shown, and
    // Fill runs in every case.
    if (result == OfferDownload::Result::kNoProducts)
        session_.message_boxes.Notify(QStringLiteral("没有找到在售宝贝"), QStringLiteral("提示"));
    else if (!download.Error().isEmpty())
        session_.message_boxes.Notify(download.Error(), QStringLiteral("提示"));
    Fill();
}

void ProductShortNameWindow::done(int result) {
    // Saving an open edit first puts it into the rows the mirror is written from.
    if (edited_row_ >= 0) StoreEdit();
    // The mirror is rewritten from Shown, so only the rows of the current filter go into it; the
    // dialog closes even when the write fails.
    if (!WriteShortNameMirror(session_.run_dir.ShortNameIni(session_.user.user_name), Shown()))
        session_.message_boxes.Notify(
            QStringLiteral("简称文件没有写成：") + session_.run_dir.ShortNameIni(session_.user.user_name),
            QStringLiteral("提示"));
    QDialog::done(result);
}

}  // namespace oa
