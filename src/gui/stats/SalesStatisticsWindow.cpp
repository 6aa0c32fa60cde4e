#include "gui/stats/SalesStatisticsWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/PrivateLibrary.h"
#include "common/TextUtil.h"
#include "gui/shell/AppSession.h"
#include "gui/shell/Named.h"
#include "gui/shell/PaletteColours.h"
#include "gui/shell/ProgressRun.h"
#include "gui/shell/ShopChoice.h"
#include "session/ShopSession.h"
#include "store/OrderStore.h"

namespace oa {
namespace {

// In the order of SalesPeriod.
const QStringList kPeriods = {QStringLiteral("今天"),     QStringLiteral("昨天"), QStringLiteral("最近7天"),
                              QStringLiteral("最近30天"), QStringLiteral("本月"), QStringLiteral("自选日期")};

double Yuan(qint64 fen) {
    return double(fen) / 100.0;
}

// Qt Charts draws its labels as rich text: a name from a product or a stall is shown as typed, never as
// markup (a "<h1>" in a title), and without invisible controls.
QString Plain(const QString& text) {
    return WithoutFormatControls(text).toHtmlEscaped();
}

// A product's name as a bar's label: the short name where set, long titles cut.
QString BarLabel(const QString& text) {
    const QString plain = WithoutFormatControls(text);
    return (plain.size() > 18 ? plain.left(17) + QStringLiteral("…") : plain).toHtmlEscaped();
}

SalesChartData::Ranking Ranking(const QStringList& labels, const QList<double>& values, const QString& unit) {
    SalesChartData::Ranking ranking{{}, values, unit};
    for (const QString& label : labels) ranking.labels.append(BarLabel(label));
    return ranking;
}

const SalesChartsLibrary* LoadSalesCharts(QString* why) {
    const auto table = reinterpret_cast<SalesChartsFunction>(
        ResolvePrivateSymbol(QStringLiteral("charts"), kSalesChartsSymbol, why));
    return table ? table() : nullptr;
}

}  // namespace

SalesStatisticsWindow::SalesStatisticsWindow(AppSession& session, OrderStore& store, QWidget* parent)
    : QDialog(parent),
      session_(session),
      store_(store),
      period_(Named(new QComboBox, QStringLiteral("统计时段"))),
      shop_(Named(new QComboBox, QStringLiteral("统计店铺"))),
      first_(Named(new QDateEdit, QStringLiteral("开始日期"))),
      last_(Named(new QDateEdit, QStringLiteral("结束日期"))),
      pages_(Named(new QTabWidget, QStringLiteral("图表页"))),
      summary_(Named(new QLabel, QStringLiteral("汇总标签"))) {
    QString why;
    charts_library_ = LoadSalesCharts(&why);
    if (!charts_library_) qWarning("charts are off: %s", qUtf8Printable(why));
    setWindowTitle(QStringLiteral("销售统计"));
    setModal(true);
    period_->addItems(kPeriods);
    period_->setCurrentIndex(static_cast<int>(SalesPeriod::kThirtyDays));
    const QDate today = session_.clock->Now().date();
    for (QDateEdit* edit : {first_, last_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setDate(today);
        edit->setEnabled(false);
    }
    first_->setDate(today.addDays(-29));
    auto* count = Named(new QPushButton(QStringLiteral("统计")), QStringLiteral("统计按钮"));
    auto* save = Named(new QPushButton(QStringLiteral("保存图片")), QStringLiteral("保存图片按钮"));
    auto* export_button = Named(new QPushButton(QStringLiteral("导出Excel")), QStringLiteral("导出按钮"));

    auto* choose = new QHBoxLayout;
    choose->addWidget(new QLabel(QStringLiteral("时段：")));
    choose->addWidget(period_);
    choose->addWidget(first_);
    choose->addWidget(new QLabel(QStringLiteral("至")));
    choose->addWidget(last_);
    // Every shop's orders together, or one shop's alone.
    FillShopChoice(shop_, session_.Shop().Shops(store_));
    choose->addWidget(shop_);
    choose->addLayout(ButtonRow({count}));
    choose->addStretch();
    choose->addLayout(ButtonRow({save, export_button}));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choose);
    layout->addWidget(pages_, 1);
    layout->addWidget(summary_);

    for (const QString& title : {QStringLiteral("每日订单与金额"), QStringLiteral("热销商品（件数）"),
                                 QStringLiteral("热销商品（金额）"), QStringLiteral("档口件数"),
                                 QStringLiteral("省份订单"), QStringLiteral("退款占比")})
        AddChart(title);

    connect(period_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool chosen = index == static_cast<int>(SalesPeriod::kChosen);
        first_->setEnabled(chosen);
        last_->setEnabled(chosen);
        if (!chosen) Refresh();
    });
    connect(count, &QPushButton::clicked, this, &SalesStatisticsWindow::Refresh);
    connect(shop_, &QComboBox::activated, this, &SalesStatisticsWindow::Refresh);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = session_.dialogs.SaveFileName(
            this, QStringLiteral("保存图片"), QStringLiteral("PNG 图片 (*.png)"),
            pages_->tabText(pages_->currentIndex()) + QStringLiteral(".png"));
        if (!path.isEmpty()) SaveChart(path);
    });
    connect(export_button, &QPushButton::clicked, this, [this] {
        const QString path = session_.dialogs.SaveFileName(
            this, QStringLiteral("导出Excel"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
            QStringLiteral("销售统计%1至%2.xlsx")
                .arg(figures_.range.first.toString(QStringLiteral("yyyyMMdd")),
                     figures_.range.last.toString(QStringLiteral("yyyyMMdd"))));
        if (!path.isEmpty()) ExportFigures(path);
    });
    resize(980, 680);
    Refresh();
}

SalesStatisticsWindow::~SalesStatisticsWindow() {
    store_.ReleaseReadMemory();
}

void SalesStatisticsWindow::AddChart(const QString& title) {
    // Without the charts' library the figures under them still show.
    QWidget* view = charts_library_ ? charts_library_->new_view(title) : Named(new QLabel(title), title);
    pages_->addTab(view, title);
    charts_.append(view);
}

SalesRange SalesStatisticsWindow::ChosenRange() const {
    const auto period = static_cast<SalesPeriod>(period_->currentIndex());
    SalesRange range = RangeOf(period, session_.clock->Now().date(), first_->date(), last_->date());
    range.shop = shop_->currentData().toStringList();
    return range;
}

void SalesStatisticsWindow::Refresh() {
    const SalesRange range = ChosenRange();
    if (!range.Valid()) {
        session_.message_boxes.Notify(QStringLiteral("开始日期不能晚于结束日期"), QStringLiteral("提示"));
        return;
    }
    QString error;
    SalesFigures figures;
    {
        ProgressRun progress(this, QStringLiteral("正在统计"), QStringLiteral("步"));
        if (!ReadSalesFigures(store_, range, &figures, &error, progress.Watch())) {
            // Stopped by the seller: the figures shown stay as they were.
            if (!progress.Cancelled())
                session_.message_boxes.Notify(QStringLiteral("统计失败：") + error, QStringLiteral("提示"));
            return;
        }
    }
    figures_ = std::move(figures);
    first_->setDate(range.first);
    last_->setDate(range.last);
    Draw();
}

void SalesStatisticsWindow::Draw() {
    summary_->setText(QStringLiteral("%1 至 %2　")
                          .arg(figures_.range.first.toString(QStringLiteral("yyyy-MM-dd")),
                               figures_.range.last.toString(QStringLiteral("yyyy-MM-dd"))) +
                      SalesSummaryText(figures_));
    if (!charts_library_) return;
    SalesChartData data;
    data.dark = IsDarkPalette(palette());
    QMap<QString, QString> shop_names;
    for (const Shop& shop : session_.Shop().Shops(store_))
        shop_names.insert(SalesShopKey(shop.market, shop.key), shop.name);
    QStringList shop_keys;
    for (const SalesDay& day : figures_.days) {
        data.days.append(day.day.toString(QStringLiteral("MM-dd")));
        data.day_orders.append(double(day.orders));
        data.day_amounts.append(Yuan(day.amount_fen));
        for (auto it = day.shop_orders.cbegin(); it != day.shop_orders.cend(); ++it)
            if (!shop_keys.contains(it.key())) shop_keys.append(it.key());
    }
    if (shop_keys.size() > 1) {
        shop_keys.sort();
        for (const QString& key : std::as_const(shop_keys)) {
            QList<double> counts;
            for (const SalesDay& day : figures_.days) counts.append(double(day.shop_orders.value(key)));
            data.day_orders_by_shop.append(
                {Plain(shop_names.value(key, key.section(QLatin1Char('\n'), 1))), counts});
        }
    }
    for (const auto& [ranking, products, by_amount] :
         {std::tuple{&data.top_by_pieces, &figures_.top_by_pieces, false},
          std::tuple{&data.top_by_amount, &figures_.top_by_amount, true}}) {
        QStringList labels;
        QList<double> values;
        for (const SalesProduct& product : *products) {
            labels.append(product.Label());
            values.append(by_amount ? Yuan(product.amount_fen) : double(product.pieces));
        }
        *ranking = Ranking(labels, values, by_amount ? QStringLiteral("金额（元）") : QStringLiteral("件数"));
    }
    for (const SalesCount& count : figures_.supplier_pieces)
        data.stalls.append({Plain(count.name), double(count.count)});
    QStringList provinces;
    QList<double> province_orders;
    for (const SalesCount& count : figures_.province_orders) {
        provinces.append(count.name);
        province_orders.append(double(count.count));
    }
    data.provinces = Ranking(provinces, province_orders, QStringLiteral("订单数"));
    data.refunds = {{QStringLiteral("退款"), double(figures_.refunds)},
                    {QStringLiteral("正常"), double(figures_.orders - figures_.refunds)}};
    charts_library_->draw(charts_, data);
}

bool SalesStatisticsWindow::SaveChart(const QString& path) {
    if (pages_->currentWidget()->grab().save(path, "PNG")) return true;
    session_.message_boxes.Notify(QStringLiteral("图片保存失败：") + path, QStringLiteral("提示"));
    return false;
}

bool SalesStatisticsWindow::ExportFigures(const QString& path) {
    QString error;
    ProgressRun progress(this, QStringLiteral("正在导出"), QStringLiteral("行"));
    if (ExportSalesFigures(figures_, path, &error, progress.Watch())) return true;
    if (progress.Cancelled()) return false;
    session_.message_boxes.Notify(QStringLiteral("导出失败：") + error, QStringLiteral("提示"));
    return false;
}

}  // namespace oa
