#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "account/BannerRotation.h"
#include "gui/app/CommandTable.h"
#include "orders/CommandDispatcher.h"
#include "orders/OrderStatus.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableView;
class QGroupBox;
class QTimer;
class QToolBar;
class QNetworkReply;

namespace oa {

class AppSession;
class AutoDownload;
class DetailEditController;
class DetailPanel;
class OrderListModel;
class OrderLists;
class OrderListsController;
class OrderStore;
class PackingShipper;
class PackingStationWindow;
class ShopTray;
struct AutoDownloadRun;

// "Ordivo订单助理": the working window. It owns the user's order store for its whole life, restores and
// saves the order-list column widths, and rotates the banner ads.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(AppSession& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    OrderStore* Store() const { return store_.get(); }
    // The packing bench window once opened, and the shipper of its queue.
    PackingStationWindow* PackingWindow() const;
    PackingShipper* Shipper() const { return packing_shipper_; }
    // The automatic download and the tray that tells of it.
    AutoDownload& AutoDownloader() const { return *auto_download_; }
    ShopTray& Tray() const { return *tray_; }
    // Brings the window up on 待发货 (the tray's notice was clicked).
    void ShowWaiting();
    QTableView* OrderList(OrderListId list) const;
    OrderLists& Lists() const { return *lists_; }

    // The command layer. CurrentOrderList is the list commands act on; SelectedOrders what the last
    // dispatcher run collected.
    OrderListId CurrentOrderList() const;
    void SetCurrentOrderList(OrderListId list);
    const SelectedOrders& Selected() const { return selected_; }
    // CommandDispatcher: collects the checked rows of the current list by the selection rule of the entry
    // (its name in the command table) and opens the entry's window with them, now.
    void RunDispatcher(const QString& entry);
    void ApplyTimeFilter();
    void KeywordSearch();
    void LoadPaidSince(int days);
    // The status entries, on the highlighted rows of the current list.
    void MarkHighlighted(const QString& status);
    void SetHighlightedFlag(bool waybill, bool printed);
    QMenu* StatusMenu() const { return status_menu_; }
    // The two download windows; the lists are reloaded after them.
    void OpenOrderDownload(bool forced);
    void OpenRefundDownload();
    QMenu* AssistantMenu() const { return menu_; }
    const BannerRotation& Banner() const { return banner_; }
    // The banner timer's tick, public so the rotation can be driven without waiting a minute.
    void RotateBanner();

  signals:
    void switchUserRequested();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The command table (MainCommands.cpp).
    QList<CommandRow> Commands();
    void DispatchLater(const CommandRow& row);
    std::function<void()> Later(std::function<void()> run);
    void RunOrWait(const std::function<void()>& run);
    std::function<void()> OnShownPage(std::function<void()> run);
    void DeleteSelected(const SelectedOrders& selected);
    void RecycleEwaybills(const SelectedOrders& selected);
    // "扫描验货发货": the packing bench window, made once and shown again.
    void OpenPackingStation();
    // After a refund run: what its recycling of the refunded orders' e-waybill numbers did.
    void ReportRefundRecycling(int recycled, const QStringList& kept);
    void UpdateCarriers();
    void CreateShortcut();
    void OpenUrl(const QUrl& url);

    void BuildToolBar(QWidget* central);
    void BuildFilters(QWidget* central);
    void BuildOrderLists(QWidget* central);
    void ShowStatusMenu(OrderListId id, const QPoint& at);
    void UpdateCaptions();
    void OpenStore();
    // After a run that was killed or crashed: the store checked, and the seller told where the log is.
    void TellAboutLastRun();
    void TellAboutNewerTemplates();
    // After the store choice changed: the lists from the newly chosen store.
    void ReopenStore();
    // The lists read again (see OrderListsController::Refill); by the timer only while nobody is editing.
    void RefillLists(bool asked);
    // After an automatic run: the lists refilled as the shared-store refresh does, the tray told.
    void AutoDownloaded(const AutoDownloadRun& run);
    void UpdateTray();
    void FillCarriers();
    void RestoreColumnWidths();
    void SaveColumnWidths();
    void ShowBanner(const std::optional<BannerAd>& ad);
    void ApplyLayout();
    void Shutdown();

    AppSession& session_;
    // The shop session's connection: the window opens and closes it.
    std::unique_ptr<OrderStore>& store_;
    OrderLists* lists_ = nullptr;
    OrderListsController* list_control_ = nullptr;
    DetailEditController* detail_control_ = nullptr;
    SelectedOrders selected_;
    CommandTable commands_;
    QMenu* status_menu_ = nullptr;
    BannerRotation banner_;
    bool shut_down_ = false;

    QToolBar* tool_bar_ = nullptr;
    QMenu* menu_ = nullptr;
    QComboBox* time_filter_ = nullptr;
    QComboBox* shop_filter_ = nullptr;
    QLineEdit* keyword_edit_ = nullptr;
    QLabel* banner_label_ = nullptr;
    QTimer* banner_timer_ = nullptr;
    QTimer* refill_timer_ = nullptr;
    PackingShipper* packing_shipper_ = nullptr;
    AutoDownload* auto_download_ = nullptr;
    ShopTray* tray_ = nullptr;
    // Commands asked for while an automatic download runs; they open when it ends.
    QList<std::function<void()>> after_download_;
    QPointer<PackingStationWindow> packing_window_;
    QPointer<QNetworkReply> banner_reply_;
    QGroupBox* order_group_ = nullptr;
    QTabWidget* order_tabs_ = nullptr;
    QList<QTableView*> order_lists_;
    DetailPanel* detail_panel_ = nullptr;
    QLabel* version_label_ = nullptr;
    QLabel* station_label_ = nullptr;
};

}  // namespace oa
