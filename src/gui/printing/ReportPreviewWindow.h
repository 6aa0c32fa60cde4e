#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <functional>

#include "gui/printing/InteractiveReport.h"

class QLabel;

namespace oa {

// Pages one under the other; a page is painted only when it scrolls into view, and the last few
// painted pages are kept, so a job of any size opens at once.
class ReportPreviewWidget : public QAbstractScrollArea {
    Q_OBJECT

  public:
    ReportPreviewWidget(const ReportDocument& report, QWidget* parent = nullptr);

    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    int CurrentPage() const;

  signals:
    void pagePainted(int page);
    void currentPageChanged(int page);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    QSize PageSize() const;
    const QImage& PageImage(int page);
    void UpdateScrollBars();

    const ReportDocument& report_;
    double zoom_ = 1.0;
    QHash<int, QImage> cache_;
    QList<int> recent_;
};

class ReportPreviewWindow : public QDialog {
    Q_OBJECT

  public:
    ReportPreviewWindow(const InteractiveReport& report, Notifier* notifier, QWidget* parent = nullptr,
                        std::function<bool()> print = {});

    ReportPreviewWidget* Pages() const { return pages_; }

  private:
    void ExportPdf();
    void ShowPageNumber(int page);

    InteractiveReport report_;  // its own copy: the preview outlives nothing it depends on
    Notifier* notifier_;
    std::function<bool()> print_;
    ReportPreviewWidget* pages_;
    QLabel* page_label_;
};

}  // namespace oa
