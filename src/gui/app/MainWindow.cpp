/*
 * Builds the main window by hand: a toolbar, a filter row, a tab widget with one table view per
 * order list, a banner and the detail panel, all placed absolutely and moved again from
 * ComputeMainLayout on every resize. Filtering, list refills and marking belong to
 * OrderListsController, which most list methods here forward to; editing belongs to
 * DetailEditController. The constructor opens the user's store, starts the packing shipper and the
 * automatic download so that each holds off while the other runs, and starts the banner and refill
 * timers. store_ is shared with the two controllers, the shipper and the commands. ReopenStore and
 * Shutdown therefore detach both controllers before resetting it.
 */
#include "gui/app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <utility>

#include "config/CarrierFile.h"
#include "config/GlobalSettings.h"
#include "config/LastRun.h"
#include "gui/app/DetailEditController.h"
#include "gui/app/DetailPanel.h"
#include "gui/app/MainLayout.h"
#include "gui/app/OrderListsController.h"
#include "gui/app/ShopTray.h"
#include "gui/packing/PackingShipper.h"
#include "gui/packing/PackingStationWindow.h"
#include "gui/shell/AppSession.h"
#include "gui/sync/AutoDownload.h"
#include "gui/sync/DownloadWindows.h"
#include "orders/OrderColumns.h"
#include "orders/OrderLists.h"
#include "printing/PrintRun.h"
#include "printing/WaybillJob.h"
#include "store/OrderStore.h"
#include "store/StoreChoice.h"
#include "update/UpdateInfo.h"

namespace oa {
namespace {

constexpr int kBannerWidth = 200;
constexpr int kBannerHeight = 36;
constexpr int kToolBarHeight = 36;
constexpr int kFilterRowTop = 38;
constexpr int kOrderGroupTop = 64;
// The banner rotates every 60 s, and the lists refill every 30 s while a store is open.
constexpr int kBannerIntervalMs = 60000;
constexpr int kRefillIntervalMs = 30000;

}  // namespace

MainWindow::MainWindow(AppSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session), store_(session.Shop().store) {
    setWindowTitle(QStringLiteral("Ordivo订单助理"));
    setMinimumSize(kMainWindowMinimumSize);
    // The maximum size is the screen size grown to at least the minimum size, so the maximum is
    // never below the minimum.
    if (const QScreen* screen = this->screen())
        setMaximumSize(screen->size().expandedTo(kMainWindowMinimumSize));

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("主窗口"));
    setCentralWidget(central);
    // Order matters here. The widgets must exist before the controllers, which take lists_,
    // order_lists_ and the filter boxes. The detail controller needs list_control_.
    BuildToolBar(central);
    BuildFilters(central);
    BuildOrderLists(central);
    detail_panel_ = new DetailPanel(central);
    list_control_ = new OrderListsController(session_, *lists_, order_lists_, time_filter_, keyword_edit_,
                                             shop_filter_, this);
    detail_control_ = new DetailEditController(session_, *lists_, *list_control_, *detail_panel_, this);
    connect(list_control_, &OrderListsController::showDetail, detail_control_,
            &DetailEditController::ShowDetail);
    connect(list_control_, &OrderListsController::contextMenuRequested, this, &MainWindow::ShowStatusMenu);
    connect(lists_, &OrderLists::filled, this, &MainWindow::UpdateCaptions);
    // The detail panel follows the page on show: its list's current row, or nothing.
    connect(order_tabs_, &QTabWidget::currentChanged, this, [this](int page) {
        // A page of -1, which means no tab, is ignored.
        if (page >= 0) list_control_->Show(static_cast<OrderListId>(page));
    });

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("菜单"));
    status_menu_ = new QMenu(this);
    status_menu_->setObjectName(QStringLiteral("状态改变"));
    // Commands() is built once, here. Rows that act on the checked rows are dispatched through
    // DispatchLater.
    commands_.Build(Commands(), tool_bar_, menu_, status_menu_,
                    [this](const CommandRow& row) { DispatchLater(row); });

    // OpenStore hands the store to both controllers, so it must come after they are created.
    OpenStore();
    // The printed-label archive grows by a few kilobytes a label: jobs past the kept days go at start.
    PruneWaybillArchive(session_.run_dir, session_.user.user_name, session_.clock->Now());
    // What the packing bench queued, here or before a crash, goes out in the background.
    packing_shipper_ = new PackingShipper(
        session_, [this] { return store_.get(); }, this);
    FillCarriers();
    LoadPaidSince(3);
    RestoreColumnWidths();
    // New orders come by themselves when the seller asks for it in 设置, never across other work.
    auto_download_ = new AutoDownload(
        session_,
        [this] {
            // A run is put off while any modal dialog is open or the bench's shipper is sending.
            return QApplication::activeModalWidget() != nullptr ||
                   (packing_shipper_ && packing_shipper_->Running());
        },
        this);
    connect(auto_download_, &AutoDownload::Finished, this, &MainWindow::AutoDownloaded);
    // Nor does the bench's shipper pass inside a run: it ships at its next tick.
    packing_shipper_->HoldWhile([this] { return auto_download_->Running(); });
    tray_ = new ShopTray(
        session_, [this] { ShowWaiting(); }, this);
    // The tray's waiting count is set only when a store is open.
    UpdateTray();
    auto_download_->Apply();

    version_label_ =
        new QLabel(QStringLiteral("软件版本：") + ReadUpdateInfoVersion(session_.run_dir.UpdateIni()));
    statusBar()->setObjectName(QStringLiteral("状态条1"));
    statusBar()->addWidget(version_label_);
    station_label_ = new QLabel(QStringLiteral("站点：") + StationSettings::Load(session_.run_dir).name);
    station_label_->setObjectName(QStringLiteral("站点标签"));
    statusBar()->addWidget(station_label_);

    banner_ = BannerRotation(session_.banner_ads);
    ShowBanner(banner_.Start());
    banner_timer_ = new QTimer(this);
    banner_timer_->setObjectName(QStringLiteral("时钟1"));
    banner_timer_->setInterval(kBannerIntervalMs);
    connect(banner_timer_, &QTimer::timeout, this, &MainWindow::RotateBanner);
    banner_timer_->start();
    // The store changes under this window: other stations, the packing bench's shipper, the command line
    // and its timer. The lists show that work within half a minute.
    refill_timer_ = new QTimer(this);
    refill_timer_->setObjectName(QStringLiteral("刷新时钟"));
    refill_timer_->setInterval(kRefillIntervalMs);
    connect(refill_timer_, &QTimer::timeout, this, [this] { RefillLists(false); });
    if (store_) refill_timer_->start();

    resize(1024, 768);
    // A saved station position is applied first. restoreGeometry comes last, so saved geometry
    // wins over both the 1024×768 size and that position.
    if (const auto position = StationSettings::Load(session_.run_dir).window_position) move(*position);
    // As the seller left it on this station the last time.
    restoreGeometry(LoadWindowGeometry(session_.run_dir, QStringLiteral("主窗口")));
}

MainWindow::~MainWindow() {
    // Shutdown guards itself with shut_down_, so whichever of close and destruction comes first
    // does the work, once.
    Shutdown();
}

void MainWindow::BuildToolBar(QWidget* central) {
    tool_bar_ = new QToolBar(central);
    tool_bar_->setObjectName(QStringLiteral("工具条1"));
    tool_bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void MainWindow::BuildFilters(QWidget* central) {
    auto* time_label = new QLabel(QStringLiteral("时间过滤："), central);
    time_label->setGeometry(8, kFilterRowTop, 70, 24);
    time_filter_ = new QComboBox(central);
    time_filter_->setObjectName(QStringLiteral("时间过滤组合框"));
    time_filter_->setGeometry(78, kFilterRowTop, 120, 24);
    {
        // Signals are blocked while the box is filled, so choosing index 1 (three days) triggers
        // no filtering. This matches LoadPaidSince(3) in the constructor.
        const QSignalBlocker quiet(time_filter_);
        time_filter_->addItems({QStringLiteral("最近一天内"), QStringLiteral("最近三天内"),
                                QStringLiteral("最近一周内"), QStringLiteral("最近半月内"),
                                QStringLiteral("最近一月内"), QStringLiteral("所有时间")});
        time_filter_->setCurrentIndex(1);
    }
    auto* keyword_label = new QLabel(QStringLiteral("关键字过滤："), central);
    keyword_label->setGeometry(214, kFilterRowTop, 84, 24);
    keyword_edit_ = new QLineEdit(central);
    keyword_edit_->setObjectName(QStringLiteral("编辑框_查询"));
    keyword_edit_->setGeometry(298, kFilterRowTop, 220, 24);
    // Shown only while the seller works several shops.
    auto* shop_label = new QLabel(QStringLiteral("店铺："), central);
    shop_label->setObjectName(QStringLiteral("店铺过滤标签"));
    shop_label->setGeometry(530, kFilterRowTop, 42, 24);
    shop_label->hide();
    shop_filter_ = new QComboBox(central);
    shop_filter_->setObjectName(QStringLiteral("店铺过滤组合框"));
    shop_filter_->setGeometry(572, kFilterRowTop, 130, 24);
    shop_filter_->hide();

    banner_label_ = new QLabel(central);
    banner_label_->setObjectName(QStringLiteral("图片框1"));
    banner_label_->resize(kBannerWidth, kBannerHeight);
    banner_label_->setScaledContents(true);
    banner_label_->setCursor(Qt::PointingHandCursor);
    // The filter catches the left-button release that opens the banner's link.
    banner_label_->installEventFilter(this);
}

void MainWindow::BuildOrderLists(QWidget* central) {
    lists_ = new OrderLists(this);
    order_group_ = new QGroupBox(central);
    order_group_->setObjectName(QStringLiteral("分组框1"));
    order_tabs_ = new QTabWidget(order_group_);
    order_tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    order_tabs_->move(6, 30);
    // Pages are added in OrderListId order, so a tab index equals its list's OrderListId. Every
    // cast from currentIndex relies on this.
    for (int i = 0; i < kOrderListCount; ++i) {
        const auto list_id = static_cast<OrderListId>(i);
        auto* page = new QWidget;
        auto* view = new QTableView(page);
        view->setObjectName(OrderListObjectName(list_id));
        view->setModel(&lists_->List(list_id));
        view->verticalHeader()->setVisible(false);
        view->verticalHeader()->setDefaultSectionSize(22);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setWordWrap(false);
        const int columns = lists_->List(list_id).columnCount();
        for (int c = 0; c < columns; ++c) {
            // A designed width of 0 hides the column; any other width is applied as given.
            const int width = OrderColumnAt(c).designed_width;
            view->setColumnHidden(c, width == 0);
            if (width > 0) view->setColumnWidth(c, width);
        }
        order_tabs_->addTab(page, DesignedCaption(list_id));
        order_lists_.append(view);
        // The view itself receives key presses, and its viewport receives mouse presses, so both
        // need the filter.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
}

QTableView* MainWindow::OrderList(OrderListId list) const {
    // value() returns null for an index outside the list.
    return order_lists_.value(static_cast<int>(list));
}

void MainWindow::OpenStore() {
    QString error;
    // A user without a database of their own gets a copy of the template, as at the first login.
    store_ = OpenUserStore(session_.run_dir, session_.user.user_name, &error);
    // On failure, store_ stays null and the rest of the window runs without a store.
    if (!store_) statusBar()->showMessage(QStringLiteral("数据库打开失败：") + error);
    // Several stations share a store: each window says which one it is, and a station starting again frees
    // what its crashed run still held.
    const QString station = StationSettings::Load(session_.run_dir).name;
    const bool shared = store_ && store_->Shared();
    // The station name appears in the title only for a shared store.
    setWindowTitle(shared ? QStringLiteral("Ordivo订单助理 — ") + station : QStringLiteral("Ordivo订单助理"));
    if (store_) SettleStationStart(*store_, LoadStation(session_.run_dir, session_.user.user_name));
    TellAboutLastRun();
    TellAboutNewerTemplates();
    list_control_->SetStore(store_.get());
    detail_control_->SetStore(store_.get());
}

void MainWindow::TellAboutLastRun() {
    // The notice is shown once per session, through last_run_told. It appears only when a store is
    // open and the previous run ended unexpectedly.
    if (!store_ || !session_.last_run || !session_.last_run->EndedUnexpectedly() || session_.last_run_told)
        return;
    session_.last_run_told = true;
    QString problem;
    const bool whole = store_->CheckWhole(&problem);
    session_.message_boxes.Notify(session_.last_run->Notice(whole, problem), QStringLiteral("上次运行"));
}

void MainWindow::TellAboutNewerTemplates() {
    if (session_.newer_templates.isEmpty()) return;
    const QString shipped = ShareDirectory(QApplication::applicationDirPath());
    session_.message_boxes.Notify(
        QStringLiteral("这个版本随附了以下模板的新版本。您改过这些模板，您的修改保留未动：\r\n") +
            session_.newer_templates.join(QStringLiteral("\r\n")) +
            QStringLiteral("\r\n\r\n要用新版本，可以在模板设计里参照，或用它替换您的文件：\r\n") + shipped,
        QStringLiteral("模板有新版本"));
    // The list is cleared so the notice appears only once.
    session_.newer_templates.clear();
}

PackingStationWindow* MainWindow::PackingWindow() const {
    return packing_window_;
}

void MainWindow::ReopenStore() {
    // The bench works on the store it was opened with.
    if (packing_window_) delete packing_window_;
    list_control_->SetStore(nullptr);
    detail_control_->SetStore(nullptr);
    store_.reset();
    OpenStore();
    if (store_) {
        // The refill timer runs exactly while a store is open.
        refill_timer_->start();
    } else {
        refill_timer_->stop();
    }
    ApplyTimeFilter();
}

void MainWindow::RefillLists(bool asked) {
    // Never under an open dialog (a print window holds rows of these lists) nor under the seller's typing:
    // in the detail panel, or a keyword not searched for yet. A focused keyword box that is empty or holds
    // the search in force does not block it.
    if (!store_ || QApplication::activeModalWidget()) return;
    const QWidget* focus = QApplication::focusWidget();
    // For example, focus in the keyword box holding edited, unsearched text "abc" skips a timer
    // refill. An empty box, or one whose isModified flag is cleared, lets the refill through.
    if (!asked && focus &&
        (detail_panel_->isAncestorOf(focus) ||
         (focus == keyword_edit_ && keyword_edit_->isModified() && !keyword_edit_->text().isEmpty())))
        return;
    list_control_->Refill();
}

void MainWindow::FillCarriers() {
    detail_panel_->CarrierBox()->addItems(CarrierFile::Load(session_.run_dir).Names());
    // Index -1 leaves no carrier chosen after the names are filled in.
    detail_panel_->CarrierBox()->setCurrentIndex(-1);
}

void MainWindow::RestoreColumnWidths() {
    // Saved widths apply to the first four lists; the others keep their designed widths.
    const QList<int> widths = ReadColumnWidths(session_.run_dir, kOrderColumnCount);
    // Only lists 0 to 3 take saved widths. A width of 0 or less keeps the designed state. A
    // positive width also unhides a column that was designed hidden.
    for (int i = 0; i < 4; ++i) {
        QTableView* view = order_lists_[i];
        for (int c = 0; c < widths.size(); ++c) {
            if (widths[c] <= 0) continue;
            view->setColumnHidden(c, false);
            view->setColumnWidth(c, widths[c]);
        }
    }
}

void MainWindow::SaveColumnWidths() {
    // Widths are saved from the first list only, with hidden columns stored as 0, which
    // RestoreColumnWidths skips.
    const QTableView* view = order_lists_.front();
    QList<int> widths;
    for (int c = 0; c < kOrderColumnCount; ++c)
        widths.append(view->isColumnHidden(c) ? 0 : view->columnWidth(c));
    oa::SaveColumnWidths(session_.run_dir, widths);
}

void MainWindow::RotateBanner() {
    // When Tick returns nothing, the current picture stays.
    if (const std::optional<BannerAd> ad = banner_.Tick()) ShowBanner(ad);
}

void MainWindow::ShowBanner(const std::optional<BannerAd>& ad) {
    if (!ad) return;
    // The pending download is aborted, so an older picture cannot arrive after a newer one is
    // asked for.
    if (banner_reply_) banner_reply_->abort();
    const QUrl url(ad->picture_url);
    // An invalid or empty URL sends no request, and the label keeps whatever picture it already
    // shows.
    if (!url.isValid() || url.isEmpty()) return;
    QNetworkReply* reply = session_.network.get(QNetworkRequest(url));
    banner_reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) return;
        QPixmap picture;
        if (picture.loadFromData(reply->readAll())) banner_label_->setPixmap(picture);
    });
}

void MainWindow::ApplyLayout() {
    QWidget* central = centralWidget();
    const MainLayout layout = ComputeMainLayout(size(), banner_label_->width());
    // Layout values are in window coordinates. Subtracting the central widget's offset places the
    // children inside it.
    const QPoint origin = central->mapTo(this, QPoint(0, 0));
    banner_label_->move(layout.banner_left - origin.x(), 0);
    // The toolbar stops 4 px left of the banner, and its width is clamped at 0.
    tool_bar_->setGeometry(0, 0, std::max(0, layout.banner_left - origin.x() - 4), kToolBarHeight);
    order_group_->setGeometry(6 - origin.x(), kOrderGroupTop, layout.order_group.width(),
                              layout.order_group.height());
    order_tabs_->resize(layout.order_tabs);
    for (QTableView* view : order_lists_)
        view->setGeometry(0, 0, layout.order_list.width(), layout.order_list.height());
    const int detail_top = layout.detail_tabs_top - origin.y();
    detail_panel_->setGeometry(6 - origin.x(), detail_top, layout.detail_tabs_width,
                               std::max(0, central->height() - detail_top));
    detail_panel_->LineList()->setFixedWidth(layout.detail_list_width);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Keys a child leaves alone (F5 in the keyword box) run their command wherever the focus is.
    if (commands_.RunKey(event->keyCombination())) return;
    QMainWindow::keyPressEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ApplyLayout();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (int i = 0; i < order_lists_.size(); ++i) {
            if (watched != order_lists_[i]) continue;
            // A key on a list first makes that list current, so the key's command acts on it.
            SetCurrentOrderList(static_cast<OrderListId>(i));
            const auto* key = static_cast<QKeyEvent*>(event);
            // Space toggles the highlighted rows and is consumed, so the view never gets it.
            if (key->key() == Qt::Key_Space) {
                list_control_->ToggleHighlighted();
                return true;
            }
            if (commands_.RunKey(key->keyCombination())) return true;
        }
    }
    // A left click anywhere in a list, below its last row too, makes it the list commands act on.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < order_lists_.size(); ++i) {
            // The press is not consumed: after the list is made current, the view still handles
            // the click for selection.
            if (watched == order_lists_[i]->viewport()) SetCurrentOrderList(static_cast<OrderListId>(i));
        }
    }
    if (watched == banner_label_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Every left release on the banner is consumed. The link opens only when one exists and
        // the session has a URL handler.
        if (const std::optional<QString> link = banner_.ClickLink(); link && session_.open_url)
            session_.open_url(QUrl(*link));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A run under way holds this window's objects on its stack: the window closes when it has ended.
    if (auto_download_ && auto_download_->Running()) {
        // The close is refused and queued, and AutoDownloaded replays it after the run. close()
        // then checks again.
        event->ignore();
        after_download_.append([this] { close(); });
        return;
    }
    Shutdown();
    QMainWindow::closeEvent(event);
}

void MainWindow::Shutdown() {
    if (shut_down_) return;
    shut_down_ = true;
    if (banner_timer_) banner_timer_->stop();
    if (auto_download_) auto_download_->SetInterval(0);
    // Both controllers are detached before the store is released. Widths and geometry are saved
    // afterwards because they read only the views and the window.
    list_control_->SetStore(nullptr);
    detail_control_->SetStore(nullptr);
    store_.reset();
    SaveColumnWidths();
    SaveWindowGeometry(session_.run_dir, QStringLiteral("主窗口"), saveGeometry());
}

OrderListId MainWindow::CurrentOrderList() const {
    return list_control_->Current();
}

void MainWindow::SetCurrentOrderList(OrderListId list) {
    list_control_->SetCurrent(list);
}

void MainWindow::LoadPaidSince(int days) {
    list_control_->LoadPaidSince(days);
}

void MainWindow::ApplyTimeFilter() {
    list_control_->ApplyTimeFilter();
}

void MainWindow::KeywordSearch() {
    list_control_->KeywordSearch();
}

void MainWindow::MarkHighlighted(const QString& status) {
    list_control_->MarkHighlighted(status);
}

void MainWindow::SetHighlightedFlag(bool waybill, bool printed) {
    list_control_->SetHighlightedFlag(waybill, printed);
}

void MainWindow::UpdateCaptions() {
    for (int i = 0; i < kOrderListCount; ++i) {
        order_tabs_->setTabText(i, lists_->Caption(static_cast<OrderListId>(i)));
        order_tabs_->setTabToolTip(i, lists_->ShopCountsText(static_cast<OrderListId>(i)));
    }
    // After the captions change, the detail panel is redrawn for the row of the list on show.
    detail_control_->ShowDetail(list_control_->Shown());
}

void MainWindow::ShowStatusMenu(OrderListId id, const QPoint& at) {
    SetCurrentOrderList(id);
    commands_.EnableForPage(id);
    // Entries are enabled for the page in every case. A point of (-1, -1) skips only the popup.
    if (at != QPoint(-1, -1)) status_menu_->popup(at);
}

void MainWindow::OpenOrderDownload(bool forced) {
    OrderDownloadWindow window(session_, forced, this);
    window.exec();
    // After the download window closes, the automatic download's schedule is reset and the tray
    // count is updated.
    auto_download_->Reset();
    UpdateTray();
    // A forced run shows the last three days; a normal one the period chosen in the filter.
    if (forced) {
        // The filter box says what the lists show.
        const QSignalBlocker quiet(time_filter_);
        // Blocking signals keeps the filter box from starting a second load; it only shows the
        // three-day choice that LoadPaidSince(3) uses.
        time_filter_->setCurrentIndex(1);
        LoadPaidSince(3);
    } else {
        ApplyTimeFilter();
    }
}

void MainWindow::OpenRefundDownload() {
    if (!store_) return;
    const OrderListModel& refunds = lists_->List(OrderListId::kRefunding);
    QList<RefundDownloader::Row> rows;
    // The refund list's id and order number are copied per row before the window opens, so the
    // window works on a snapshot.
    for (int row = 0; row < refunds.rowCount(); ++row)
        rows.append({refunds.RowId(row), refunds.Cell(row, OrderColumn::kOrderNumber)});
    RefundDownloadWindow window(session_, *store_, rows, this);
    window.exec();
    for (int row : window.RemovedRows()) lists_->List(OrderListId::kRefunding).RemoveRowAt(row);
    ReportRefundRecycling(window.Run().recycled, window.Run().kept);
    ApplyTimeFilter();
    UpdateTray();
}

void MainWindow::AutoDownloaded(const AutoDownloadRun& run) {
    // Refund recycling is reported only for runs that handled refunds.
    if (run.refunds) ReportRefundRecycling(run.recycled, run.kept);
    RefillLists(false);
    UpdateTray();
    tray_->Report(run);
    // What the seller asked for meanwhile opens now, one after another.
    const QList<std::function<void()>> waiting = std::exchange(after_download_, {});
    for (const auto& run_later : waiting) QTimer::singleShot(0, this, run_later);
}

void MainWindow::UpdateTray() {
    // A negative count is shown as 0.
    if (store_) tray_->SetWaiting(std::max<qint64>(0, CountInStatus(*store_, kStatusWaiting)));
}

void MainWindow::ShowWaiting() {
    showNormal();
    raise();
    activateWindow();
    // Switching to the waiting tab fires currentChanged, which makes the controller show that
    // list.
    order_tabs_->setCurrentIndex(static_cast<int>(OrderListId::kWaiting));
}

}  // namespace oa
