#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>

#include "app/BannerRotation.h"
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

struct AppSession;
class DetailPanel;
class OrderListModel;
class OrderLists;
class OrderStore;

// "Ordivo订单助理": the working window. It owns the user's order store for its whole life, restores and
// saves the order-list column widths, and rotates the banner ads.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(AppSession& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    OrderStore* Store() const { return store_.get(); }
    QTableView* OrderList(OrderListId list) const;
    OrderLists& Lists() const { return *lists_; }

    // The command layer. CurrentOrderList is the list commands act on; SelectedOrders what the last
    // dispatcher run collected.
    OrderListId CurrentOrderList() const { return current_list_; }
    void SetCurrentOrderList(OrderListId list);
    const SelectedOrders& Selected() const { return selected_; }
    // CommandDispatcher: collects the checked rows of the current list for the command and carries it out
    // where it can (deletion); the windows of the other commands come with their own subsystems.
    void RunDispatcher(Command command);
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
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildToolBar(QWidget* central);
    void BuildMenu();
    void BuildFilters(QWidget* central);
    void BuildOrderLists(QWidget* central);
    void BuildStatusMenu();
    void ConnectList(OrderListId id, QTableView* view);
    void ShowStatusMenu(OrderListId id, const QPoint& at);
    bool HandleListKey(QKeyEvent* event);
    QList<int> HighlightedRows() const;
    void CheckHighlighted(bool checked);
    OrderListModel& CurrentModel() const;
    void ShowDetail(OrderListId id);
    void SaveDetail();
    void UploadMemo();
    void ReloadRemarks();
    void OpenLineEditor(const QModelIndex& index);
    void CommitShortName();
    void CommitQuantity(bool by_enter);
    void UpdateCaptions();
    void OpenStore();
    void FillCarriers();
    void RestoreColumnWidths();
    void SaveColumnWidths();
    void ShowBanner(const std::optional<BannerAd>& ad);
    void ApplyLayout();
    void Shutdown();

    AppSession& session_;
    std::unique_ptr<OrderStore> store_;
    OrderLists* lists_ = nullptr;
    OrderListId current_list_ = OrderListId::kWaiting;
    OrderListId detail_list_ = OrderListId::kWaiting;
    SelectedOrders selected_;
    QMenu* status_menu_ = nullptr;
    int quantity_edit_row_ = -1;  // the row of the shown order whose quantity editor is open
    int short_name_edit_row_ = -1;
    bool quantity_enter_seen_ = false;  // Return already handled the edit that editingFinished reports again
    BannerRotation banner_;
    bool shut_down_ = false;

    QToolBar* tool_bar_ = nullptr;
    QMenu* menu_ = nullptr;
    QComboBox* time_filter_ = nullptr;
    QLineEdit* keyword_edit_ = nullptr;
    QLabel* banner_label_ = nullptr;
    QTimer* banner_timer_ = nullptr;
    QPointer<QNetworkReply> banner_reply_;
    QGroupBox* order_group_ = nullptr;
    QTabWidget* order_tabs_ = nullptr;
    QList<QTableView*> order_lists_;
    DetailPanel* detail_panel_ = nullptr;
    QLabel* version_label_ = nullptr;
};

}  // namespace oa
