#pragma once

#include <QGraphicsRectItem>
#include <QList>
#include <QPair>
#include <QWidget>

#include "printing/report/ReportDocument.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QListWidget;
class QUndoStack;

namespace oa {

class ReportDesigner;

// One control on the design sheet. Dragging moves it, the corner handle resizes it; the designer turns
// the result into an undoable edit once the mouse is released.
class DesignControlItem : public QGraphicsRectItem {
  public:
    DesignControlItem(ReportDesigner* designer, SectionId section, int index, const ReportControl& control,
                      double band_top_mm);

    SectionId Section() const { return section_; }
    int Index() const { return index_; }
    double BandTop() const { return band_top_; }
    // The control's place in its section as the item now stands, in millimetres.
    QRectF ControlRect() const;

  protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

  private:
    bool OnHandle(const QPointF& at) const;
    ReportDesigner* designer_;
    SectionId section_;
    int index_;
    ReportControl control_;
    double band_top_;
    bool resizing_ = false;
};

// The template designer: the paper with the form's picture behind it, the sections one under the other,
// and the controls on them. Controls are selected, moved and resized with the mouse or the arrow keys
// (Shift+arrow resizes), their properties edited in the panel beside; every edit can be undone. Edits
// stay in the designer until Post() commits them into the report object.
class ReportDesigner : public QWidget {
    Q_OBJECT

  public:
    explicit ReportDesigner(QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // The report object to edit; its template is shown and the edit history starts afresh.
    void SetReport(ReportDocument* report);
    ReportDocument* Report() const { return report_; }
    void SetViewStyle(int style) { view_style_ = style; }
    int ViewStyle() const { return view_style_; }
    // The panel listing the sections' controls.
    void SetShowExplorer(bool show);
    // Commits the edits into the report object.
    void Post();
    // "增加框": a text box on the group header, as an edit that can be undone; it is selected.
    void AddTextBox();

    const ReportTemplate& Working() const { return working_; }
    QGraphicsView* View() const { return view_; }
    QUndoStack* UndoStack() const { return undo_; }
    DesignControlItem* Item(SectionId section, int index) const;
    void Select(SectionId section, int index);

    // Called by the items and the undo history.
    void CommitGeometry();
    void Apply(const ReportTemplate& report);

  signals:
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using ControlRef = QPair<SectionId, int>;
    void Edit(const QString& text, const ReportTemplate& after);
    void EditSelected(const QString& text, const std::function<void(ReportControl&)>& change);
    void AddControl(ControlKind kind);
    void RemoveSelected();
    void MoveSelected(double dx, double dy, bool resize);
    QList<ControlRef> SelectedRefs() const;
    void Rebuild(const QList<ControlRef>& selected);
    void ShowProperties();
    void BuildPropertyPanel();

    ReportDocument* report_ = nullptr;
    ReportTemplate working_;
    int view_style_ = 0;
    QGraphicsScene* scene_;
    QGraphicsView* view_;
    QUndoStack* undo_;
    QListWidget* explorer_;
    bool filling_ = false;
    QLabel* kind_label_;
    QLineEdit* text_edit_;
    QComboBox* field_box_;
    QComboBox* parameter_box_;
    QFontComboBox* font_box_;
    QDoubleSpinBox* font_size_;
    QCheckBox* bold_box_;
    QComboBox* align_box_;
    QComboBox* barcode_box_;
    QDoubleSpinBox* geometry_[4];
};

}  // namespace oa
