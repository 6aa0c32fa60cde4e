#include "gui/shipping/BatchShipWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "config/GlobalSettings.h"
#include "ewaybill/EwaybillNumbers.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "orders/CommandDispatcher.h"
#include "platform/OpenApi.h"
#include "session/ShopSession.h"

namespace oa {

BatchShipWindow::BatchShipWindow(AppSession& session, OrderStore& store, const SelectedOrders& selected,
                                 std::function<void()> refresh_lists, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      refresh_lists_(std::move(refresh_lists)),
      label_(Named(new QLabel(QStringLiteral("正在发货")), QStringLiteral("标签1"))),
      progress_(Named(new QProgressBar, QStringLiteral("进度条1"))),
      button_(Named(new QPushButton(QStringLiteral("批量发货")), QStringLiteral("按钮1"))) {
    setWindowTitle(QStringLiteral("批量发货"));
    setModal(true);
    setFixedSize(418, 158);
    // The work lists, copied now: a later selection in the main window changes nothing here.
    for (qsizetype i = 0; i < selected.order_numbers.size(); ++i) {
        orders_.append({selected.order_numbers.value(i), selected.line_ids.value(i),
                        selected.carriers.value(i), selected.waybill_numbers.value(i),
                        selected.buyers.value(i)});
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(progress_);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    connect(button_, &QPushButton::clicked, this, &BatchShipWindow::Clicked);
}

void BatchShipWindow::Clicked() {
    // A click while the run goes on starts nothing: each order is reported once.
    if (running_) return;
    if (finished_) {
        if (refresh_lists_) refresh_lists_();
        accept();
        return;
    }
    Ship();
}

void BatchShipWindow::Ship() {
    // An electronic waybill whose label never printed is on no parcel: shipped only when the seller says so.
    QStringList numbers;
    for (const ShipmentOrder& order : std::as_const(orders_)) numbers.append(order.order_number);
    if (const QStringList unprinted = UnprintedEwaybills(store_, numbers); !unprinted.isEmpty()) {
        const bool anyway =
            session_.message_boxes.IconMessageBox(
                QStringLiteral("以下订单的电子面单还没有打印，包裹上没有这个单号：\r\n") +
                    unprinted.join(QStringLiteral("\r\n")) +
                    QStringLiteral("\r\n\r\n按是键照样发货，否键跳过这些订单。"),
                QStringLiteral("发货提示"), MessageButtons::kYesNo, MessageIcon::kQuestion, 1) == 0;
        if (!anyway)
            orders_.removeIf(
                [&unprinted](const ShipmentOrder& order) { return unprinted.contains(order.order_number); });
    }
    running_ = true;
    button_->setEnabled(false);
    BatchShipment shipment(session_.Shop().ShipmentContext(store_));
    shipment.Run(orders_, [this](const ShipmentProgress& progress) {
        progress_->setValue(progress.done * 100 / std::max(1, progress.total));
        label_->setText(progress.Text());
    });
    if (shipment.Progress().total == 0) label_->setText(shipment.Progress().Text());
    if (const QString left_out = shipment.LeftOutText(); !left_out.isEmpty())
        session_.message_boxes.Notify(left_out, QStringLiteral("提示"));
    if (!shipment.UnsavedOrders().isEmpty()) {
        session_.message_boxes.IconMessageBox(
            QStringLiteral("以下订单平台已经发货，但本地没有记下，请不要再次发货：\r\n") +
                shipment.UnsavedOrders().join(QStringLiteral("\r\n")),
            QStringLiteral("重要提示"), MessageButtons::kOk, MessageIcon::kCritical);
    }
    if (!shipment.FailureText().isEmpty()) {
        if (shipment.WriteLog()) {
            if (session_.open_url) session_.open_url(QUrl::fromLocalFile(session_.run_dir.ShipmentLog()));
        } else {
            session_.message_boxes.Notify(
                QStringLiteral("发货日志没有写成：") + session_.run_dir.ShipmentLog(),
                QStringLiteral("提示"));
        }
    }
    running_ = false;
    finished_ = true;
    button_->setText(QStringLiteral("确定"));
    button_->setEnabled(true);
}

}  // namespace oa
