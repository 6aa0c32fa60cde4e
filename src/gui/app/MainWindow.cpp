#include "gui/app/MainWindow.h"

#include <QAction>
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

#include "app/ColumnWidths.h"
#include "app/MainLayout.h"
#include "config/IniFile.h"
#include "gui/account/PasswordChangeWindow.h"
#include "gui/account/ServerProfileWindow.h"
#include "gui/app/AppSession.h"
#include "gui/app/DetailPanel.h"
#include "gui/printing/TemplateWindows.h"
#include "orders/OrderColumns.h"
#include "orders/OrderLists.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

constexpr int kBannerWidth = 200;
constexpr int kBannerHeight = 36;
constexpr int kToolBarHeight = 36;
constexpr int kFilterRowTop = 38;
constexpr int kOrderGroupTop = 64;
constexpr int kBannerIntervalMs = 60000;

struct ToolEntry {
    QString text;
    QString tip;
};

const QList<ToolEntry>& ToolEntries() {
    static const QList<ToolEntry> entries = {
        {QStringLiteral("下载订单"), QStringLiteral("下载订单详情中的宝贝名称、单价、收货人联系方式等。")},
        {QStringLiteral("发件人信息"), QStringLiteral("编辑发件人信息。")},
        {QStringLiteral("模板管理"), QStringLiteral("提供简单的快递单管理功能。")},
        {QStringLiteral("打快递单"), QStringLiteral("打印快递单功能。")},
        {QStringLiteral("打发货单"), QStringLiteral("打印发货单功能。")},
        {QStringLiteral("批量发货"), QStringLiteral("批量发货功能。")},
        {QStringLiteral("批量好评"), QStringLiteral("批量好评功能。")},
        {QStringLiteral("我的助理"), QStringLiteral("提供常用设置、网站快速登录入口。")},
        {QStringLiteral("切换用户"), QStringLiteral("换其他用户名登陆")},
        {QStringLiteral("退出"), QStringLiteral("退出订单管理。")},
    };
    return entries;
}

constexpr int kToolDownload = 0;
constexpr int kToolTemplates = 2;
constexpr int kToolAssistant = 7;
constexpr int kToolSwitchUser = 8;
constexpr int kToolExit = 9;
constexpr int kToolHidden = 6;

}  // namespace

MainWindow::MainWindow(AppSession& session, QWidget* parent) : QMainWindow(parent), session_(session) {
    setWindowTitle(QStringLiteral("Ordivo订单助理"));
    setMinimumSize(kMainWindowMinimumSize);
    if (const QScreen* screen = this->screen())
        setMaximumSize(screen->size().expandedTo(kMainWindowMinimumSize));

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("主窗口"));
    setCentralWidget(central);
    BuildToolBar(central);
    BuildMenu();
    BuildFilters(central);
    BuildOrderLists(central);
    detail_panel_ = new DetailPanel(central);
    connect(detail_panel_, &DetailPanel::saveRequested, this, &MainWindow::SaveDetail);
    connect(detail_panel_, &DetailPanel::uploadRequested, this, &MainWindow::UploadMemo);
    connect(detail_panel_, &DetailPanel::reloadRequested, this, &MainWindow::ReloadRemarks);
    connect(detail_panel_, &DetailPanel::lineDoubleClicked, this, &MainWindow::OpenLineEditor);

    OpenStore();
    FillCarriers();
    LoadPaidSince(3);
    RestoreColumnWidths();

    version_label_ = new QLabel(QStringLiteral("软件版本：") + ReadIni(session_.run_dir.UpdateIni(),
                                                                       QStringLiteral("软件版本"),
                                                                       QStringLiteral("软件版本")));
    statusBar()->setObjectName(QStringLiteral("状态条1"));
    statusBar()->addWidget(version_label_);

    banner_ = BannerRotation(session_.banner_ads);
    ShowBanner(banner_.Start());
    banner_timer_ = new QTimer(this);
    banner_timer_->setObjectName(QStringLiteral("时钟1"));
    banner_timer_->setInterval(kBannerIntervalMs);
    connect(banner_timer_, &QTimer::timeout, this, &MainWindow::RotateBanner);
    banner_timer_->start();

    resize(1024, 768);
}

MainWindow::~MainWindow() {
    Shutdown();
}

void MainWindow::BuildToolBar(QWidget* central) {
    tool_bar_ = new QToolBar(central);
    tool_bar_->setObjectName(QStringLiteral("工具条1"));
    tool_bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QList<ToolEntry>& entries = ToolEntries();
    for (int i = 0; i < entries.size(); ++i) {
        QAction* action = tool_bar_->addAction(entries[i].text);
        action->setObjectName(entries[i].text);
        action->setToolTip(entries[i].tip);
        action->setData(i);
        // The windows behind buttons 1 to 5 come with their own subsystems.
        action->setEnabled(i == kToolDownload || i == kToolTemplates || i >= kToolAssistant);
        if (i == kToolHidden) action->setVisible(false);
    }
    connect(tool_bar_, &QToolBar::actionTriggered, this, [this](QAction* action) {
        SetCurrentOrderList(static_cast<OrderListId>(order_tabs_->currentIndex()));
        switch (action->data().toInt()) {
            case kToolDownload:
                // Opened once the button's own click is over: a modal loop inside it leaves the pointer
                // grabbed on X11.
                QTimer::singleShot(0, this, [this] { OpenOrderDownload(false); });
                break;
            case kToolTemplates:
                QTimer::singleShot(0, this, [this] {
                    TemplateDesignWindow window(session_, this);
                    window.exec();
                });
                break;
            case kToolAssistant:
                menu_->popup(QPoint(x() + 400, y() + 80));
                break;
            case kToolSwitchUser:
                emit switchUserRequested();
                close();
                break;
            case kToolExit:
                close();
                break;
            default:
                break;
        }
    });
}

void MainWindow::BuildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("菜单"));
    const QStringList entries = {
        QStringLiteral("导出货单"),     QStringLiteral("简称管理"),         QStringLiteral("档口管理"),
        QStringLiteral("导入模板"),     QStringLiteral("修改密码"),         QStringLiteral("软件设置"),
        QStringLiteral("服务器设置"),   QStringLiteral("注册打印组件"),     QStringLiteral("更新快递列表"),
        QStringLiteral("在线升级"),     QStringLiteral("创建桌面快捷方式"), QStringLiteral("联系售后旺旺"),
        QStringLiteral("浏览官方网站"), QStringLiteral("关于Ordivo助理")};
    for (const QString& text : entries) {
        QAction* action = menu_->addAction(text);
        action->setObjectName(text);
        // Each entry opens a window of its own subsystem; until that exists the entry is unavailable.
        action->setEnabled(false);
    }
    auto enable = [this](const QString& entry, auto open) {
        QAction* action = menu_->findChild<QAction*>(entry);
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, open);
    };
    enable(QStringLiteral("修改密码"), [this] {
        PasswordChangeWindow window(session_, this);
        window.exec();
    });
    enable(QStringLiteral("导入模板"), [this] {
        TemplateImportWindow window(session_, this);
        window.exec();
    });
    // The report engine is part of the program, so there is never anything to register.
    enable(QStringLiteral("注册打印组件"), [this] {
        session_.message_boxes.OwnerMessageBox(QStringLiteral("报表组件已经注册，无需再次注册。"),
                                               MessageButtons::kOk, QStringLiteral("提示"));
    });
    // Created hidden, and nothing makes it visible; it works when triggered all the same.
    QAction* servers = menu_->findChild<QAction*>(QStringLiteral("服务器设置"));
    servers->setVisible(false);
    servers->setEnabled(true);
    connect(servers, &QAction::triggered, this, [this] {
        ServerProfileWindow window(session_, this);
        window.exec();
    });
}

void MainWindow::BuildFilters(QWidget* central) {
    auto* time_label = new QLabel(QStringLiteral("时间过滤："), central);
    time_label->setGeometry(8, kFilterRowTop, 70, 24);
    time_filter_ = new QComboBox(central);
    time_filter_->setObjectName(QStringLiteral("时间过滤组合框"));
    time_filter_->setGeometry(78, kFilterRowTop, 120, 24);
    {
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
    connect(time_filter_, &QComboBox::activated, this, &MainWindow::ApplyTimeFilter);
    connect(keyword_edit_, &QLineEdit::textChanged, this, &MainWindow::KeywordSearch);

    banner_label_ = new QLabel(central);
    banner_label_->setObjectName(QStringLiteral("图片框1"));
    banner_label_->resize(kBannerWidth, kBannerHeight);
    banner_label_->setScaledContents(true);
    banner_label_->setCursor(Qt::PointingHandCursor);
    banner_label_->installEventFilter(this);
}

void MainWindow::BuildOrderLists(QWidget* central) {
    lists_ = new OrderLists(this);
    order_group_ = new QGroupBox(central);
    order_group_->setObjectName(QStringLiteral("分组框1"));
    order_tabs_ = new QTabWidget(order_group_);
    order_tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    order_tabs_->move(6, 30);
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
            const int width = OrderColumnAt(c).designed_width;
            view->setColumnHidden(c, width == 0);
            if (width > 0) view->setColumnWidth(c, width);
        }
        order_tabs_->addTab(page, DesignedCaption(list_id));
        order_lists_.append(view);
        ConnectList(list_id, view);
    }
    connect(lists_, &OrderLists::filled, this, &MainWindow::UpdateCaptions);
    BuildStatusMenu();
}

QTableView* MainWindow::OrderList(OrderListId list) const {
    return order_lists_.value(static_cast<int>(list));
}

void MainWindow::OpenStore() {
    const QString path = session_.run_dir.UserDatabase(session_.user.user_name);
    QString error;
    // A user without a database of their own gets a copy of the template, as at the first login.
    if (!EnsureUserDatabase(session_.run_dir.TemplateDatabase(), path, &error)) {
        statusBar()->showMessage(error);
        return;
    }
    store_ = OrderStore::Open(path, &error);
    if (!store_) statusBar()->showMessage(QStringLiteral("数据库打开失败：") + error);
}

void MainWindow::FillCarriers() {
    detail_panel_->CarrierBox()->addItems(IniSectionNames(session_.run_dir.CarrierIni()));
    detail_panel_->CarrierBox()->setCurrentIndex(-1);
}

void MainWindow::RestoreColumnWidths() {
    // Saved widths apply to the first four lists; the others keep their designed widths.
    const QList<int> widths = ReadColumnWidths(session_.run_dir.GlobalSettingsIni(), kOrderColumnCount);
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
    const QTableView* view = order_lists_.front();
    QList<int> widths;
    for (int c = 0; c < kOrderColumnCount; ++c)
        widths.append(view->isColumnHidden(c) ? 0 : view->columnWidth(c));
    oa::SaveColumnWidths(session_.run_dir.GlobalSettingsIni(), widths);
}

void MainWindow::RotateBanner() {
    if (const std::optional<BannerAd> ad = banner_.Tick()) ShowBanner(ad);
}

void MainWindow::ShowBanner(const std::optional<BannerAd>& ad) {
    if (!ad) return;
    if (banner_reply_) banner_reply_->abort();
    const QUrl url(ad->picture_url);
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
    const QPoint origin = central->mapTo(this, QPoint(0, 0));
    banner_label_->move(layout.banner_left - origin.x(), 0);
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

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ApplyLayout();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (int i = 0; i < order_lists_.size(); ++i) {
            if (watched != order_lists_[i]) continue;
            SetCurrentOrderList(static_cast<OrderListId>(i));
            if (HandleListKey(static_cast<QKeyEvent*>(event))) return true;
        }
    }
    if (watched == banner_label_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (const std::optional<QString> link = banner_.ClickLink(); link && session_.open_url)
            session_.open_url(QUrl(*link));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Shutdown();
    QMainWindow::closeEvent(event);
}

void MainWindow::Shutdown() {
    if (shut_down_) return;
    shut_down_ = true;
    if (banner_timer_) banner_timer_->stop();
    store_.reset();
    SaveColumnWidths();
}

}  // namespace oa
