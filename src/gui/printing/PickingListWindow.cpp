/*
 * Builds a modal dialog that shows, for the orders passed in `selected`, each product with its
 * short name, attribute, quantity and supplier, and lets the seller print, preview or export that
 * list. The constructor turns the selected rows into `orders_`, builds the delivery list in the
 * store, then `Fill` reads picking rows from the store into the table. A supplier is edited
 * through an editable combo box floated over the row's supplier cell. `eventFilter` ends that edit
 * on Enter or when focus leaves, and `StoreSupplier` writes the cell and the store. Print and
 * preview reload `report_` from `orders_` each time. Export rereads the store.
 */
#include "gui/printing/PickingListWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/printing/PrintWindowSteps.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "gui/shell/ProgressRun.h"
#include "orders/CommandDispatcher.h"
#include "printing/DeliveryNoteJob.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

// Column indexes; they must follow the order of the header labels and of the `texts` list in
// `Fill`.
enum PickingColumn {
    kName = 0,
    kShortName = 1,
    kAttribute = 2,
    kQuantity = 3,
    kSupplier = 4,
    kSupplierCode = 5
};

}  // namespace

PickingListWindow::PickingListWindow(AppSession& session, OrderStore& store, OrderListModel& list,
                                     const SelectedOrders& selected, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      report_(nullptr, this, &session.dialogs),
      list_(Named(new QTableWidget(0, 6), QStringLiteral("超级列表框1"))),
      supplier_(Named(new QComboBox, QStringLiteral("组合框1"))),
      loading_(Named(new QLabel(QStringLiteral("正在导入请稍后...")), QStringLiteral("透明标签1"))) {
    setWindowTitle(QStringLiteral("导出货单"));
    setModal(true);
    list_->setHorizontalHeaderLabels({QStringLiteral("宝贝名称"), QStringLiteral("宝贝简称"),
                                      QStringLiteral("销售属性"), QStringLiteral("数量"),
                                      QStringLiteral("供货商"), QStringLiteral("供货商货号")});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->verticalHeader()->setVisible(false);
    list_->setColumnWidth(kName, 260);
    // Parented to the viewport so that `visualRect`, which is in viewport coordinates, can be used
    // directly as its geometry.
    supplier_->setParent(list_->viewport());
    supplier_->setEditable(true);
    supplier_->setVisible(false);
    // The filter goes on both the combo and its line edit, because when the combo is editable, key
    // and focus events reach the line edit.
    supplier_->installEventFilter(this);
    supplier_->lineEdit()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(loading_);
    layout->addWidget(list_);
    auto* preview = Named(new QPushButton(QStringLiteral("打印预览")), QStringLiteral("按钮1"));
    auto* print = Named(new QPushButton(QStringLiteral("打印")), QStringLiteral("按钮2"));
    auto* excel = Named(new QPushButton(QStringLiteral("导出Excel")), QStringLiteral("导出Excel按钮"));
    auto* csv = Named(new QPushButton(QStringLiteral("导出CSV")), QStringLiteral("导出CSV按钮"));
    layout->addLayout(ButtonRow({excel, csv, preview, print}));
    // With auto-default off, a focused button does not become the dialog's default, so Enter does
    // not start an export or print.
    for (QPushButton* button : {excel, csv, preview, print}) button->setAutoDefault(false);

    // 1. the print list, without pictures.
    for (int row : selected.rows) orders_.append(DeliveryOrder::FromRow(list, row));
    // A failed build is only reported; the table is still filled from what the store returns.
    if (!BuildDeliveryList(store_, orders_, ProductTableShortNames(store_)))
        session_.message_boxes.Notify(store_.LastError(), QStringLiteral("提示"));
    // 2. the list; 3. the suppliers.
    Fill();
    supplier_->addItems(SupplierChoices(store_));

    // The signal's index is ignored; the cursor position is mapped into viewport coordinates,
    // because `OpenSupplierEditor` takes a point.
    connect(list_, &QTableWidget::doubleClicked, this,
            [this] { OpenSupplierEditor(list_->viewport()->mapFromGlobal(QCursor::pos())); });
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Clicking the column already sorted ascending sorts it descending; any other click sorts
        // ascending. For example, clicking Quantity three times gives ascending, descending, then
        // ascending again.
        const Qt::SortOrder order =
            list_->horizontalHeader()->sortIndicatorSection() == column &&
                    list_->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        list_->sortItems(column, order);
        list_->horizontalHeader()->setSortIndicator(column, order);
        list_->horizontalHeader()->setSortIndicatorShown(true);
    });
    connect(preview, &QPushButton::clicked, this, [this] {
        // The job is loaded on every click, so each preview and print is built from `orders_`
        // afresh.
        if (LoadJob(QStringLiteral("预览失败"))) ShowPreview(report_, session_.message_boxes);
    });
    connect(print, &QPushButton::clicked, this, [this] {
        // A failed print that leaves `LastError` empty shows no message.
        if (LoadJob(QStringLiteral("打印失败")) && !report_.Print(true) && !report_.LastError().isEmpty())
            session_.message_boxes.Notify(report_.LastError(), QStringLiteral("打印失败"));
    });
    connect(excel, &QPushButton::clicked, this, [this] { Export(true); });
    connect(csv, &QPushButton::clicked, this, [this] { Export(false); });
    resize(760, 480);
}

void PickingListWindow::Fill() {
    list_->setRowCount(0);
    loading_->setVisible(true);
    // If the read fails, the table is still sized and filled from whatever `rows_` holds.
    if (!ReadPickingList(store_, &rows_))
        session_.message_boxes.Notify(store_.LastError(), QStringLiteral("提示"));
    list_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        const PickingRow& row = rows_[r];
        const QStringList texts = {row.product_name, row.short_name, row.attribute,
                                   QString(),        row.supplier,   row.supplier_code};
        // The Quantity cell gets empty text here and is given its numeric value just below.
        for (int c = 0; c < texts.size(); ++c) list_->setItem(r, c, new QTableWidgetItem(texts[c]));
        // A number, so the header sorts it as one.
        list_->item(r, kQuantity)->setData(Qt::DisplayRole, row.quantity);
    }
    loading_->setVisible(false);
}

bool PickingListWindow::OpenSupplierEditor(const QPoint& point) {
    // `rowAt` returns -1 for a point below the last row, so no edit opens there.
    const int row = list_->rowAt(point.y());
    if (row < 0) return false;
    // Setting `edited_row_` is what arms `eventFilter`; at -1, Enter and focus changes pass
    // through untouched.
    edited_row_ = row;
    supplier_->setGeometry(list_->visualRect(list_->model()->index(row, kSupplier)));
    supplier_->setCurrentText(list_->item(row, kSupplier)->text());
    supplier_->setVisible(true);
    supplier_->setFocus();
    return true;
}

bool PickingListWindow::eventFilter(QObject* watched, QEvent* event) {
    // Filtering is active only while the supplier editor is open.
    if (edited_row_ >= 0) {
        // Enter ends the edit here; left to the dialog it would press a button.
        if (IsEnterKey(event)) {
            StoreSupplier();
            return true;
        }
        // Focus moving from the combo to its own popup or text box is no leaving.
        const bool left = event->type() == QEvent::FocusOut &&
                          !supplier_->isAncestorOf(QApplication::focusWidget()) &&
                          QApplication::focusWidget() != supplier_ && !supplier_->view()->isVisible();
        if (left) StoreSupplier();
    }
    return QDialog::eventFilter(watched, event);
}

void PickingListWindow::StoreSupplier() {
    const int row = edited_row_;
    // Cleared first, so a focus loss caused by the notice box or by hiding the combo does not run
    // `StoreSupplier` a second time.
    edited_row_ = -1;
    const QString supplier = supplier_->currentText();
    // The cell shows the new supplier even if saving it to the store fails.
    list_->item(row, kSupplier)->setText(supplier);
    // The assignment is keyed by the row's product name and short name.
    if (!AssignSupplier(store_, list_->item(row, kName)->text(), list_->item(row, kShortName)->text(),
                        supplier))
        session_.message_boxes.Notify(QStringLiteral("供货商没有保存：") + store_.LastError(),
                                      QStringLiteral("提示"));
    supplier_->setVisible(false);
    list_->setFocus();
}

bool PickingListWindow::LoadJob(const QString& failure_title) {
    QString error;
    // Any failure is reported under the caller's title, so preview and print name their own
    // failure.
    if (LoadPickingList(report_, store_, session_.run_dir, orders_, &error)) return true;
    session_.message_boxes.Notify(error, failure_title);
    return false;
}

void PickingListWindow::Export(bool excel) {
    const QString path = session_.dialogs.SaveFileName(
        this, QStringLiteral("导出货单"),
        excel ? QStringLiteral("Excel 工作簿 (*.xlsx)") : QStringLiteral("CSV 文件 (*.csv)"),
        QStringLiteral("拿货单-") + session_.clock->Now().toString(QStringLiteral("yyyyMMdd-HHmm")) +
            (excel ? QStringLiteral(".xlsx") : QStringLiteral(".csv")));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty()) return;
    // The file shows what is stored now, assignments made in this window included.
    QList<PickingRow> rows;
    QString error;
    QString notice;
    ProgressRun progress(this, QStringLiteral("正在导出"), QStringLiteral("行"));
    // If the read fails, `ExportPicking*` is skipped and `error` stays empty, so the store's error
    // is reported instead.
    const bool written = ReadPickingList(store_, &rows) &&
                         (excel ? ExportPickingXlsx(rows, path, &error, &notice, progress.Watch())
                                : ExportPickingCsv(rows, path, &error, progress.Watch()));
    if (!written && progress.Cancelled()) return;  // nothing was written, as the seller asked
    if (!written) {
        session_.message_boxes.Notify(
            QStringLiteral("导出失败：") + (error.isEmpty() ? store_.LastError() : error),
            QStringLiteral("提示"));
        return;
    }
    // Only the Excel export fills `notice`; when it is set, it is appended on a new line.
    session_.message_boxes.Notify(QStringLiteral("导出成功：") + path +
                                      (notice.isEmpty() ? QString() : QStringLiteral("\r\n") + notice),
                                  QStringLiteral("提示"));
}

}  // namespace oa
