#include "gui/packing/PackingStationWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "common/Clock.h"
#include "config/GlobalSettings.h"
#include "gui/packing/PackingShipper.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "gui/shell/PaletteColours.h"
#include "packing/ShipmentQueue.h"
#include "platform/OpenApi.h"
#include "printing/PictureCache.h"
#include "session/ShopSession.h"
#include "sync/OrderDetail.h"

namespace oa {
namespace {

constexpr int kPictureSize = 72;
const QString kOkStyle = QStringLiteral("background:#2e7d32;color:white;padding:8px;");
const QString kErrorStyle = QStringLiteral("background:#c62828;color:white;padding:8px;");
const QString kIdleStyle = QStringLiteral("background:#455a64;color:white;padding:8px;");

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QString StateText(const QueuedParcel& parcel) {
    switch (parcel.state) {
        case QueuedParcel::State::kWaiting:
            return QStringLiteral("待发货");
        case QueuedParcel::State::kShipped:
            return QStringLiteral("已发货");
        case QueuedParcel::State::kRefused:
            break;
    }
    return QStringLiteral("发货失败：") + parcel.reason;
}

}  // namespace

PackingStationWindow::PackingStationWindow(AppSession& session, OrderStore& store, PackingShipper& shipper,
                                           QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      shipper_(shipper),
      scan_box_(Named(new QLineEdit, QStringLiteral("扫描框"))),
      banner_(Named(new QLabel(QStringLiteral("请扫描快递单号")), QStringLiteral("提示条"))),
      receiver_(Named(new QLabel, QStringLiteral("收货人"))),
      messages_(Named(new QLabel, QStringLiteral("留言备注"))),
      lines_(Named(new QTableWidget(0, 6), QStringLiteral("商品列表"))),
      check_line_(Named(new QPushButton(QStringLiteral("整行验货（空格）")), QStringLiteral("整行验货"))),
      today_(Named(new QTableWidget(0, 5), QStringLiteral("今日包裹"))),
      acknowledge_(Named(new QPushButton(QStringLiteral("知道了")), QStringLiteral("知道了"))),
      label_only_(Named(new QCheckBox(QStringLiteral("不验商品（只扫快递单）")), QStringLiteral("不验商品"))),
      volume_(Named(new QSlider(Qt::Horizontal), QStringLiteral("音量"))),
      flash_(new QTimer(this)) {
    setWindowTitle(QStringLiteral("扫描验货发货"));
    resize(1100, 760);
    const QString sounds = session_.run_dir.ConfigDir() + QStringLiteral("/声音/");
    ok_sound_ = std::make_unique<Sound>(sounds + QStringLiteral("ok.wav"), this);
    error_sound_ = std::make_unique<Sound>(sounds + QStringLiteral("error.wav"), this);

    // Read at arm's length.
    QFont large = font();
    large.setPointSize(16);
    QFont huge = font();
    huge.setPointSize(22);
    huge.setBold(true);
    scan_box_->setFont(huge);
    scan_box_->setPlaceholderText(QStringLiteral("扫描快递单号或商品条码"));
    banner_->setFont(huge);
    banner_->setStyleSheet(kIdleStyle);
    banner_->setWordWrap(true);
    receiver_->setFont(large);
    receiver_->setWordWrap(true);
    messages_->setFont(large);
    messages_->setWordWrap(true);
    lines_->setFont(large);
    lines_->setHorizontalHeaderLabels({QStringLiteral("图片"), QStringLiteral("宝贝名称"),
                                       QStringLiteral("属性"), QStringLiteral("简称"), QStringLiteral("数量"),
                                       QStringLiteral("已验")});
    lines_->setIconSize(QSize(kPictureSize, kPictureSize));
    lines_->verticalHeader()->setDefaultSectionSize(kPictureSize + 8);
    lines_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lines_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines_->setSelectionMode(QAbstractItemView::SingleSelection);
    today_->setHorizontalHeaderLabels({QStringLiteral("快递单号"), QStringLiteral("订单号"),
                                       QStringLiteral("收货人"), QStringLiteral("验货时间"),
                                       QStringLiteral("发货")});
    today_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    today_->setSelectionBehavior(QAbstractItemView::SelectRows);
    today_->setMaximumHeight(220);
    volume_->setRange(0, 100);
    const PackingSettings settings = PackingSettings::Load(session_.run_dir);
    label_only_->setChecked(settings.label_only);
    volume_->setValue(settings.volume);
    // Only the scan box takes the keyboard: a scanner's Enter never lands on a button.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{lines_, check_line_, today_, acknowledge_, label_only_, volume_})
        widget->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scan_box_);
    layout->addWidget(banner_);
    layout->addWidget(receiver_);
    layout->addWidget(messages_);
    layout->addWidget(lines_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check_line_);
    buttons->addStretch();
    buttons->addWidget(label_only_);
    buttons->addWidget(new QLabel(QStringLiteral("音量")));
    buttons->addWidget(volume_);
    layout->addLayout(buttons);
    auto* today_row = new QHBoxLayout;
    today_row->addWidget(new QLabel(QStringLiteral("今日包裹")));
    today_row->addStretch();
    today_row->addWidget(acknowledge_);
    layout->addLayout(today_row);
    layout->addWidget(today_);

    bench_ = std::make_unique<PackingBench>(BenchContext());
    scan_box_->installEventFilter(this);
    connect(scan_box_, &QLineEdit::returnPressed, this, &PackingStationWindow::Scanned);
    connect(check_line_, &QPushButton::clicked, this, &PackingStationWindow::CheckHighlighted);
    connect(acknowledge_, &QPushButton::clicked, this, &PackingStationWindow::Acknowledge);
    connect(label_only_, &QCheckBox::toggled, this, &PackingStationWindow::SettingsChanged);
    connect(volume_, &QSlider::valueChanged, this, &PackingStationWindow::SettingsChanged);
    connect(&shipper_, &PackingShipper::Passed, this, &PackingStationWindow::FillToday);
    connect(flash_, &QTimer::timeout, this, [this] {
        banner_->setStyleSheet(--flashes_left_ % 2 ? kIdleStyle : kErrorStyle);
        if (flashes_left_ <= 0) flash_->stop();
    });
    flash_->setInterval(120);
    FillToday();
}

PackingStationWindow::~PackingStationWindow() = default;

PackingBench::Context PackingStationWindow::BenchContext() {
    // A refund the marketplace knows before the next download: asked for while online.
    return session_.Shop().BenchContext(store_, !label_only_->isChecked(),
                                        !session_.user.access_token.isEmpty());
}

void PackingStationWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    scan_box_->setFocus();
}

bool PackingStationWindow::eventFilter(QObject* watched, QEvent* event) {
    // Space in the empty scan box checks the highlighted line whole.
    if (watched == scan_box_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && scan_box_->text().isEmpty()) {
        CheckHighlighted();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PackingStationWindow::Scanned() {
    const QString text = scan_box_->text();
    scan_box_->clear();
    pending_.append(text);
    // A check that asks the platform lets events run; scans arriving meanwhile wait their turn.
    if (busy_) return;
    busy_ = true;
    while (!pending_.isEmpty()) Handle(pending_.takeFirst());
    busy_ = false;
}

void PackingStationWindow::Handle(const QString& text) {
    Show(bench_->Scan(text));
}

void PackingStationWindow::CheckHighlighted() {
    if (busy_ || !bench_->Checking()) return;
    int row = lines_->currentRow();
    const QList<ParcelLine>& lines = bench_->Current().lines;
    if (row < 0 || row >= lines.size() || lines[row].Done()) {
        row = -1;
        for (int i = 0; i < lines.size() && row < 0; ++i)
            if (!lines[i].Done()) row = i;
    }
    Show(bench_->CheckLine(row));
    scan_box_->setFocus();
}

void PackingStationWindow::Show(const PackingVerdict& verdict) {
    last_ = verdict;
    banner_->setText(verdict.text);
    const int volume = volume_->value();
    if (verdict.Error()) {
        banner_->setStyleSheet(kErrorStyle);
        flashes_left_ = 6;
        flash_->start();
        error_sound_->Play(volume / 100.0);
    } else {
        flash_->stop();
        banner_->setStyleSheet(verdict.kind == PackingVerdict::Kind::kIdle ? kIdleStyle : kOkStyle);
        if (verdict.kind != PackingVerdict::Kind::kIdle) ok_sound_->Play(volume / 100.0);
    }
    if (verdict.kind == PackingVerdict::Kind::kShown || verdict.kind == PackingVerdict::Kind::kCounted ||
        verdict.kind == PackingVerdict::Kind::kReady)
        ShowParcel();
    if (verdict.kind == PackingVerdict::Kind::kReady) {
        FillToday();
        shipper_.Kick();
    }
    scan_box_->setFocus();
}

void PackingStationWindow::ShowParcel() {
    const Parcel& parcel = bench_->Current();
    receiver_->setText(QStringLiteral("收货人：") + parcel.receiver);
    QStringList notes;
    if (!parcel.buyer_message.isEmpty()) notes.append(QStringLiteral("买家留言：") + parcel.buyer_message);
    if (!parcel.seller_memo.isEmpty()) notes.append(QStringLiteral("卖家备注：") + parcel.seller_memo);
    messages_->setText(notes.join(QStringLiteral("\n")));
    // Pictures the cache holds already; the bench never waits for a download.
    const PictureCache cache(session_.run_dir.UserFolder(session_.user.user_name) +
                             QStringLiteral("图片缓存"));
    const int current = lines_->currentRow();
    lines_->setRowCount(static_cast<int>(parcel.lines.size()));
    for (int i = 0; i < parcel.lines.size(); ++i) {
        const ParcelLine& line = parcel.lines[i];
        auto* picture = Cell(QString());
        if (!line.picture.isEmpty()) {
            const QPixmap pixmap(cache.FileOf(line.picture));
            if (!pixmap.isNull()) picture->setIcon(QIcon(pixmap));
        }
        lines_->setItem(i, 0, picture);
        lines_->setItem(i, 1, Cell(line.name));
        lines_->setItem(i, 2, Cell(line.attribute));
        lines_->setItem(i, 3, Cell(line.short_name));
        lines_->setItem(i, 4, Cell(QString::number(line.pieces)));
        auto* counted = Cell(QStringLiteral("%1/%2").arg(line.counted).arg(line.pieces));
        const StateColours colours = StateColoursFor(lines_->palette());
        counted->setBackground(line.Done() ? colours.done : colours.pending);
        lines_->setItem(i, 5, counted);
    }
    if (current >= 0 && current < lines_->rowCount()) lines_->selectRow(current);
}

void PackingStationWindow::FillToday() {
    const QString station = StationSettings::Load(session_.run_dir).name;
    const QList<QueuedParcel> parcels = ShipmentQueue::Listed(store_, station, session_.clock->Now());
    today_->setRowCount(static_cast<int>(parcels.size()));
    for (int i = 0; i < parcels.size(); ++i) {
        const QueuedParcel& parcel = parcels[i];
        today_->setItem(i, 0, Cell(parcel.waybill));
        auto* number = Cell(parcel.order_number);
        number->setData(Qt::UserRole, parcel.id);
        today_->setItem(i, 1, number);
        today_->setItem(i, 2, Cell(parcel.receiver));
        today_->setItem(i, 3, Cell(parcel.checked_at));
        auto* state = Cell(StateText(parcel));
        if (parcel.state == QueuedParcel::State::kRefused)
            state->setForeground(StateColoursFor(today_->palette()).refused);
        today_->setItem(i, 4, state);
    }
}

void PackingStationWindow::Acknowledge() {
    // The packer has seen the selected refusals (or every one, with none selected).
    QList<qint64> ids;
    for (int row = 0; row < today_->rowCount(); ++row) {
        const bool refused = today_->item(row, 4)->text().startsWith(QStringLiteral("发货失败"));
        const bool chosen = today_->selectionModel()->selectedRows().isEmpty() ||
                            today_->selectionModel()->isRowSelected(row, {});
        if (refused && chosen) ids.append(today_->item(row, 1)->data(Qt::UserRole).toLongLong());
    }
    for (qint64 id : ids) ShipmentQueue::MarkSeen(store_, id);
    FillToday();
    scan_box_->setFocus();
}

void PackingStationWindow::SettingsChanged() {
    PackingSettings settings;
    settings.label_only = label_only_->isChecked();
    settings.volume = volume_->value();
    settings.Save(session_.run_dir);
    bench_->SetCheckItems(!settings.label_only);
    scan_box_->setFocus();
}

}  // namespace oa
