/*
 * Shows a report's pages as a vertical strip of images in a scroll area, and wraps that strip in a
 * dialog with print, PDF export, zoom and close actions. The page size in pixels comes from the
 * paper size in millimetres, the logical DPI and the zoom. The scroll ranges, the painted
 * positions and the current page number are all worked out from that one size plus a fixed gap.
 * Each page is rendered once into an image and kept in a small cache that drops the oldest page
 * first; any zoom change empties it. The dialog listens to currentPageChanged to keep its page
 * label current.
 */
#include "gui/printing/ReportPreviewWindow.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/Notifier.h"
#include "gui/shell/Dialogs.h"

namespace oa {
namespace {

// Pixels between pages and around the strip; each page takes its height plus kGap of scroll range.
constexpr int kGap = 16;
// Most rendered page images kept in cache_ at once.
constexpr int kCachedPages = 12;

}  // namespace

ReportPreviewWidget::ReportPreviewWidget(const ReportDocument& report, QWidget* parent)
    : QAbstractScrollArea(parent), report_(report) {
    setObjectName(QStringLiteral("预览页面"));
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    UpdateScrollBars();
}

QSize ReportPreviewWidget::PageSize() const {
    // One pixels-per-millimetre factor is used for both sides, so pages keep the paper's aspect
    // ratio.
    const double px_per_mm = logicalDpiX() * zoom_ / kMmPerInch;
    const QSizeF paper = report_.Template().paper_mm;
    return QSize(qRound(paper.width() * px_per_mm), qRound(paper.height() * px_per_mm));
}

void ReportPreviewWidget::SetZoom(double zoom) {
    // The scroll position is kept as a fraction of the old range so the same part of the job stays
    // in view after the range changes; max(1, …) avoids dividing by zero when nothing scrolls.
    const double fraction =
        static_cast<double>(verticalScrollBar()->value()) / std::max(1, verticalScrollBar()->maximum());
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    // The cached images were rendered at the old size, so every one of them is dropped.
    cache_.clear();
    recent_.clear();
    UpdateScrollBars();
    verticalScrollBar()->setValue(qRound(fraction * verticalScrollBar()->maximum()));
    viewport()->update();
}

int ReportPreviewWidget::CurrentPage() const {
    // The page at the viewport's top edge, capped at the last page; it is 0 when there are no
    // pages.
    return std::min(verticalScrollBar()->value() / (PageSize().height() + kGap),
                    std::max(0, report_.PageCount() - 1));
}

void ReportPreviewWidget::UpdateScrollBars() {
    const QSize page = PageSize();
    // Example: 3 pages 1000 pixels high give 3 × 1016 + 16 = 3064 pixels of strip.
    const int total_height = report_.PageCount() * (page.height() + kGap) + kGap;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Clamped at zero, so a strip shorter than the viewport does not scroll at all.
    verticalScrollBar()->setRange(0, std::max(0, total_height - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - viewport()->width()));
}

const QImage& ReportPreviewWidget::PageImage(int page) {
    auto found = cache_.constFind(page);
    if (found != cache_.constEnd()) return *found;
    const QSize size = PageSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Example: 96 dpi at zoom 1 gives 96 / 0.0254 ≈ 3780 dots per metre, so the painter scales
    // text and lines to the image's real resolution.
    const int dots_per_meter = qRound(logicalDpiX() * zoom_ / 0.0254);
    image.setDotsPerMeterX(dots_per_meter);
    image.setDotsPerMeterY(dots_per_meter);
    // The new image's content is undefined, so the page gets a white ground first.
    image.fill(Qt::white);
    {
        // The painter is scoped so it finishes before the image is moved into the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        report_.RenderPage(painter, page, true);
    }
    recent_.append(page);
    // The oldest rendered page is dropped before the new one goes in, so the cache never holds
    // more than kCachedPages images.
    if (recent_.size() > kCachedPages) cache_.remove(recent_.takeFirst());
    return *cache_.insert(page, std::move(image));
}

void ReportPreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    const QSize page = PageSize();
    const int stride = page.height() + kGap;
    const int top = verticalScrollBar()->value();
    // A page is centred when the viewport is wider than it; otherwise it starts kGap from the left
    // and moves with the horizontal scroll bar.
    const int x = std::max(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    // Rendering starts at the first page that can reach into view and stops at the first page
    // whose top lies below the viewport, so only visible pages are rendered.
    const int first = std::max(0, (top - kGap) / std::max(1, stride));
    for (int i = first; i < report_.PageCount(); ++i) {
        const int y = kGap + i * stride - top;
        if (y > viewport()->height()) break;
        painter.fillRect(QRect(QPoint(x + 3, y + 3), page), QColor(0x50, 0x50, 0x50));
        painter.drawImage(QPoint(x, y), PageImage(i));
        emit pagePainted(i);
    }
}

void ReportPreviewWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void ReportPreviewWidget::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+wheel zooms in by 1.25 or out by 0.8, which cancel each other; other wheel events
        // scroll.
        SetZoom(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Scrolling only repaints, since paintEvent reads the scroll bar values itself, and it reports the
// page now at the top.
void ReportPreviewWidget::scrollContentsBy(int, int) {
    viewport()->update();
    emit currentPageChanged(CurrentPage());
}

ReportPreviewWindow::ReportPreviewWindow(const InteractiveReport& report, Notifier* notifier, QWidget* parent,
                                         std::function<bool()> print)
    : QDialog(parent), report_(report), notifier_(notifier), print_(std::move(print)) {
    setObjectName(QStringLiteral("打印预览"));
    setWindowTitle(QStringLiteral("打印预览"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QToolBar(this);
    layout->addWidget(tools);
    pages_ = new ReportPreviewWidget(report_, this);
    layout->addWidget(pages_, 1);

    auto add = [this, tools](const QString& text, auto slot) {
        QAction* action = tools->addAction(text, this, slot);
        action->setObjectName(text);
    };
    add(QStringLiteral("打印"), [this] {
        // A given print callback replaces printing through the report copy; the window closes only
        // when printing succeeds.
        if (print_ ? print_() : report_.Print(true)) accept();
    });
    add(QStringLiteral("导出PDF"), [this] { ExportPdf(); });
    add(QStringLiteral("放大"), [this] { pages_->SetZoom(pages_->Zoom() * 1.25); });
    add(QStringLiteral("缩小"), [this] { pages_->SetZoom(pages_->Zoom() * 0.8); });
    page_label_ = new QLabel(this);
    tools->addWidget(page_label_);
    add(QStringLiteral("关闭"), [this] { reject(); });
    connect(pages_, &ReportPreviewWidget::currentPageChanged, this, &ReportPreviewWindow::ShowPageNumber);
    ShowPageNumber(0);
    resize(1000, 720);
}

void ReportPreviewWindow::ShowPageNumber(int page) {
    // One-based for the reader: page 0 reads 第 1 / N 页.
    page_label_->setText(QStringLiteral("  第 %1 / %2 页  ").arg(page + 1).arg(report_.PageCount()));
}

void ReportPreviewWindow::ExportPdf() {
    // The suggested file name is the template's base name plus the current date and time to the
    // minute.
    const QString path = report_.DialogHooks().SaveFileName(
        this, QStringLiteral("导出PDF"), QStringLiteral("PDF 文件(*.pdf)"),
        QFileInfo(report_.FilePath()).completeBaseName() + QLatin1Char('-') +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")) + QStringLiteral(".pdf"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty()) return;
    // A failed export is reported only when a notifier was given.
    if (!report_.RenderToPdf(path) && notifier_)
        notifier_->Notify(report_.LastError(), QStringLiteral("导出失败"));
}

}  // namespace oa
