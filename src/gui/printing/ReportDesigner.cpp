/*
 * Edits a report template graphically. The template lives in `working_` and is drawn on a
 * `QGraphicsScene` as the paper, an optional background, stacked section bands and one
 * `DesignControlItem` per control, and is also listed in the explorer. Every change, whether from
 * the property panel, a mouse drag or resize, arrow keys, add or remove, builds a changed copy of
 * `working_` and pushes a `TemplateEdit`. Pushing runs `redo`, which calls `Apply`; `Apply`
 * replaces `working_`, rebuilds the whole scene and refreshes the panel. Controls are addressed by
 * section and index, which is how selection survives a rebuild. `Post` writes `working_` back to
 * the report document and marks the undo stack clean.
 */
#include "gui/printing/ReportDesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSet>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

#include "gui/shell/Named.h"
#include "printing/report/ReportPainter.h"

namespace oa {
namespace {

// All sizes and positions in this file are in millimetres, the scene's unit.
constexpr double kHandleMm = 2.0;
constexpr double kMinimumSizeMm = 1.0;
constexpr double kArrowStepMm = 0.5;
constexpr double kLabelMarginMm = 24;

// Rounds to 0.1 mm. For example, 12.34 becomes 123.4, rounds to 123 and gives 12.3; 7.06 becomes
// 70.6, rounds to 71 and gives 7.1.
double Snap(double mm) {
    return std::round(mm * 10) / 10;
}

// Yields an empty string for a value outside the listed kinds.
QString KindTitle(ControlKind kind) {
    switch (kind) {
        case ControlKind::kText:
            return QStringLiteral("文本");
        case ControlKind::kField:
            return QStringLiteral("字段");
        case ControlKind::kParameter:
            return QStringLiteral("参数");
        case ControlKind::kSum:
            return QStringLiteral("合计");
        case ControlKind::kPicture:
            return QStringLiteral("图片");
        case ControlKind::kBarcode:
            return QStringLiteral("条码");
        case ControlKind::kLine:
            return QStringLiteral("线");
        case ControlKind::kBox:
            return QStringLiteral("框");
    }
    return {};
}

// While a template is designed, names stand in for the values.
class DesignValues : public ControlValues {
  public:
    QVariant Field(const QString& name) const override {
        return QString(QStringLiteral("[") + name + QStringLiteral("]"));
    }
    QString Parameter(const QString& name) const override {
        return QStringLiteral("{") + name + QStringLiteral("}");
    }
    QString Sum(const ReportControl& control) const override {
        return QStringLiteral("Σ[") + control.field + QStringLiteral("]");
    }
};

// Barcodes get fixed digits because bracketed names cannot be encoded, and a picture bound to a
// field is drawn without its stored image.
ControlContent DesignContent(const ReportControl& control) {
    ControlContent content = ContentOf(control, DesignValues());
    if (control.kind == ControlKind::kBarcode)
        content.text = QStringLiteral("1234567890");  // names do not encode
    if (control.kind == ControlKind::kPicture && !control.field.isEmpty()) content.image.clear();
    return content;
}

// Holds complete template snapshots; undo and redo both go through `Apply`, so the scene is always
// rebuilt from one whole template.
class TemplateEdit : public QUndoCommand {
  public:
    TemplateEdit(ReportDesigner* designer, ReportTemplate before, ReportTemplate after, const QString& text)
        : QUndoCommand(text), designer_(designer), before_(std::move(before)), after_(std::move(after)) {}
    void redo() override { designer_->Apply(after_); }
    void undo() override { designer_->Apply(before_); }

  private:
    ReportDesigner* designer_;
    ReportTemplate before_;
    ReportTemplate after_;
};

}  // namespace

// The item's position is the control's top-left corner in scene coordinates, shifted down by the
// band's top. Its rect starts at 0,0, so the item's own coordinates measure from that corner.
// Negative sizes are drawn as zero.
DesignControlItem::DesignControlItem(ReportDesigner* designer, SectionId section, int index,
                                     const ReportControl& control, double band_top_mm)
    : designer_(designer), section_(section), index_(index), control_(control), band_top_(band_top_mm) {
    setRect(0, 0, std::max(control.rect_mm.width(), 0.0), std::max(control.rect_mm.height(), 0.0));
    setPos(control.rect_mm.x(), band_top_mm + control.rect_mm.y());
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptHoverEvents(true);
}

// Converts back to section-relative coordinates, snapped. For example, with a band top of 30 and
// an item at y 42.37, y becomes 12.4.
QRectF DesignControlItem::ControlRect() const {
    return QRectF(Snap(pos().x()), Snap(pos().y() - band_top_), Snap(rect().width()), Snap(rect().height()));
}

// The 2 mm square at the bottom-right corner, widened by 0.5 mm on each side to 3 mm, counts as
// the handle, and only on a selected item.
bool DesignControlItem::OnHandle(const QPointF& at) const {
    return isSelected() &&
           QRectF(rect().bottomRight() - QPointF(kHandleMm, kHandleMm), QSizeF(kHandleMm, kHandleMm))
               .adjusted(-0.5, -0.5, 0.5, 0.5)
               .contains(at);
}

// The scene is in millimetres, so the painter is scaled back to pixels, letting `PaintControl`
// work at the device's resolution; pixels per mm is the logical dpi divided by `kMmPerInch`.
void DesignControlItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const double px_per_mm = painter->device()->logicalDpiX() / kMmPerInch;
    painter->save();
    painter->scale(1 / px_per_mm, 1 / px_per_mm);
    const QRectF scaled(rect().x() * px_per_mm, rect().y() * px_per_mm, rect().width() * px_per_mm,
                        rect().height() * px_per_mm);
    PaintControl(*painter, control_, scaled, DesignContent(control_), px_per_mm);
    if (control_.kind == ControlKind::kPicture && control_.image.isEmpty()) {
        painter->setPen(Qt::darkGray);
        painter->drawText(scaled, Qt::AlignCenter,
                          QStringLiteral("图片[") + control_.field + QStringLiteral("]"));
    }
    painter->restore();
    // Width 0 with the cosmetic flag keeps the outline one pixel wide at any zoom.
    QPen outline(isSelected() ? QColor(0, 120, 215) : QColor(120, 160, 220), 0,
                 isSelected() ? Qt::SolidLine : Qt::DotLine);
    outline.setCosmetic(true);
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect());
    if (isSelected()) {
        painter->fillRect(
            QRectF(rect().bottomRight() - QPointF(kHandleMm, kHandleMm), QSizeF(kHandleMm, kHandleMm)),
            QColor(0, 120, 215));
    }
}

void DesignControlItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
    setCursor(OnHandle(event->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    QGraphicsRectItem::hoverMoveEvent(event);
}

// A press on the handle is accepted here and kept from the base class, so the item is resized
// instead of moved or reselected.
void DesignControlItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    resizing_ = event->button() == Qt::LeftButton && OnHandle(event->pos());
    if (resizing_) {
        event->accept();
        return;
    }
    QGraphicsRectItem::mousePressEvent(event);
}

void DesignControlItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (resizing_) {
        prepareGeometryChange();
        // Because the rect starts at 0,0, the cursor position in item coordinates is the new size;
        // it is kept at no less than 1 mm.
        setRect(0, 0, std::max(kMinimumSizeMm, event->pos().x()), std::max(kMinimumSizeMm, event->pos().y()));
        return;
    }
    QGraphicsRectItem::mouseMoveEvent(event);
}

void DesignControlItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    resizing_ = false;
    QGraphicsRectItem::mouseReleaseEvent(event);
    // The edit rebuilds the sheet, this item included, so it runs once this event is over.
    QTimer::singleShot(0, designer_, [designer = designer_] { designer->CommitGeometry(); });
}

ReportDesigner::ReportDesigner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("报表设计器"));
    undo_ = new QUndoStack(this);
    scene_ = new QGraphicsScene(this);
    view_ = new QGraphicsView(scene_, this);
    view_->setObjectName(QStringLiteral("设计页面"));
    view_->setDragMode(QGraphicsView::RubberBandDrag);
    view_->setBackgroundBrush(QColor(0xa0, 0xa0, 0xa0));
    view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                          QPainter::SmoothPixmapTransform);
    // Scaling the view by pixels per mm makes one scene unit (1 mm) display at paper size.
    const double px_per_mm = logicalDpiX() / kMmPerInch;
    view_->scale(px_per_mm, px_per_mm);
    view_->installEventFilter(this);
    connect(scene_, &QGraphicsScene::selectionChanged, this, &ReportDesigner::ShowProperties);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("设计工具条"));
    QAction* undo = undo_->createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("撤销"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = undo_->createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("重做"));
    redo->setShortcut(QKeySequence::Redo);
    tools->addAction(undo);
    tools->addAction(redo);
    tools->addSeparator();
    // The toolbar offers seven kinds; `kSum` has no add action here.
    for (ControlKind kind :
         {ControlKind::kText, ControlKind::kField, ControlKind::kParameter, ControlKind::kBarcode,
          ControlKind::kPicture, ControlKind::kLine, ControlKind::kBox}) {
        QAction* action = tools->addAction(KindTitle(kind), this, [this, kind] { AddControl(kind); });
        action->setObjectName(QStringLiteral("增加") + KindTitle(kind));
    }
    tools->addSeparator();
    tools->addAction(QStringLiteral("删除"), this, [this] { RemoveSelected(); })
        ->setObjectName(QStringLiteral("删除控件"));

    explorer_ = new QListWidget(this);
    explorer_->setObjectName(QStringLiteral("控件列表"));
    explorer_->setMaximumWidth(180);
    // Each entry's `UserRole` holds `QPoint(section, index)`. `filling_` ignores the row changes
    // that `Rebuild` causes while refilling the list.
    connect(explorer_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_ || row < 0) return;
        const QVariant ref = explorer_->item(row)->data(Qt::UserRole);
        Select(static_cast<SectionId>(ref.toPoint().x()), ref.toPoint().y());
    });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(explorer_);
    body->addWidget(view_, 1);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("属性"));
    panel->setFixedWidth(230);
    body->addWidget(panel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addLayout(body, 1);

    auto* form = new QFormLayout(panel);
    kind_label_ = new QLabel(panel);
    form->addRow(QStringLiteral("类型"), kind_label_);
    text_edit_ = Named(new QLineEdit(panel), QStringLiteral("文字"));
    form->addRow(QStringLiteral("文字"), text_edit_);
    field_box_ = Named(new QComboBox(panel), QStringLiteral("字段"));
    field_box_->setEditable(true);
    form->addRow(QStringLiteral("字段"), field_box_);
    parameter_box_ = Named(new QComboBox(panel), QStringLiteral("参数"));
    parameter_box_->setEditable(true);
    form->addRow(QStringLiteral("参数"), parameter_box_);
    font_box_ = Named(new QFontComboBox(panel), QStringLiteral("字体"));
    form->addRow(QStringLiteral("字体"), font_box_);
    font_size_ = Named(new QDoubleSpinBox(panel), QStringLiteral("字号"));
    font_size_->setRange(1, 200);
    font_size_->setDecimals(1);
    form->addRow(QStringLiteral("字号"), font_size_);
    bold_box_ = Named(new QCheckBox(QStringLiteral("粗体"), panel), QStringLiteral("粗体"));
    form->addRow(QString(), bold_box_);
    align_box_ = Named(new QComboBox(panel), QStringLiteral("对齐"));
    align_box_->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    form->addRow(QStringLiteral("对齐"), align_box_);
    barcode_box_ = Named(new QComboBox(panel), QStringLiteral("条码类型"));
    barcode_box_->addItems({QStringLiteral("Code 128"), QStringLiteral("Code 39"), QStringLiteral("QR 码")});
    form->addRow(QStringLiteral("条码类型"), barcode_box_);
    const QString geometry_names[4] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("宽"),
                                       QStringLiteral("高")};
    for (int i = 0; i < 4; ++i) {
        geometry_[i] = Named(new QDoubleSpinBox(panel), geometry_names[i]);
        // Left and top may go negative down to -1000; width and height start at 0. With keyboard
        // tracking off, a typed value commits once, not on every keystroke, each of which would
        // otherwise become an undo step.
        geometry_[i]->setRange(i < 2 ? -1000 : 0, 5000);
        geometry_[i]->setDecimals(1);
        geometry_[i]->setSuffix(QStringLiteral(" 毫米"));
        geometry_[i]->setKeyboardTracking(false);
        form->addRow(geometry_names[i], geometry_[i]);
    }
    BuildPropertyPanel();
    ShowProperties();
}

ReportDesigner::~ReportDesigner() {
    // Items call back into the designer; take them down while it is still whole.
    disconnect(scene_, nullptr, this, nullptr);
    scene_->clear();
}

// Each widget commits one undo step that applies to every selected control. Signals raised while
// `ShowProperties` fills the widgets are both blocked and stopped by the `filling_` check in
// `EditSelected`.
void ReportDesigner::BuildPropertyPanel() {
    connect(text_edit_, &QLineEdit::editingFinished, this, [this] {
        EditSelected(QStringLiteral("修改文字"),
                     [text = text_edit_->text()](ReportControl& c) { c.text = text; });
    });
    // Both a finished edit of the text and a pick from the list commit; if both fire for the same
    // value, the second yields an equal template and is dropped.
    auto on_text = [this](QComboBox* box, QString ReportControl::*member, const QString& title) {
        auto commit = [this, box, member, title] {
            EditSelected(title, [text = box->currentText(), member](ReportControl& c) { c.*member = text; });
        };
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, commit);
        connect(box, &QComboBox::activated, this, commit);
    };
    on_text(field_box_, &ReportControl::field, QStringLiteral("修改字段"));
    on_text(parameter_box_, &ReportControl::parameter, QStringLiteral("修改参数"));
    connect(font_box_, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        EditSelected(QStringLiteral("修改字体"),
                     [family = font.family()](ReportControl& c) { c.font_family = family; });
    });
    font_size_->setKeyboardTracking(false);
    connect(font_size_, &QDoubleSpinBox::valueChanged, this, [this](double size) {
        EditSelected(QStringLiteral("修改字号"), [size](ReportControl& c) { c.font_size_pt = size; });
    });
    connect(bold_box_, &QCheckBox::toggled, this, [this](bool bold) {
        EditSelected(QStringLiteral("修改粗体"), [bold](ReportControl& c) { c.bold = bold; });
    });
    connect(align_box_, &QComboBox::activated, this, [this](int index) {
        static constexpr int kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        EditSelected(QStringLiteral("修改对齐"), [index](ReportControl& c) {
            // Only the horizontal bits are replaced. For example, `AlignRight | AlignVCenter` with
            // index 1 becomes `AlignHCenter | AlignVCenter`.
            c.align = (c.align & ~Qt::AlignHorizontal_Mask) | kHorizontal[std::clamp(index, 0, 2)];
        });
    });
    connect(barcode_box_, &QComboBox::activated, this, [this](int index) {
        EditSelected(QStringLiteral("修改条码类型"), [index](ReportControl& c) {
            // The combo's order is taken as the enum's order; an index outside 0..2 is clamped.
            c.barcode = static_cast<BarcodeKind>(std::clamp(index, 0, 2));
        });
    });
    for (int i = 0; i < 4; ++i) {
        connect(geometry_[i], &QDoubleSpinBox::valueChanged, this, [this, i](double value) {
            // Left and top move the rect and keep its size; width and height resize it and keep
            // its top-left corner.
            EditSelected(QStringLiteral("修改位置"), [i, value](ReportControl& c) {
                QRectF& r = c.rect_mm;
                if (i == 0) r.moveLeft(value);
                if (i == 1) r.moveTop(value);
                if (i == 2) r.setWidth(value);
                if (i == 3) r.setHeight(value);
            });
        });
    }
}

void ReportDesigner::SetReport(ReportDocument* report) {
    report_ = report;
    // Old undo steps belong to the previous template, so they are dropped; a null report gives an
    // empty template.
    undo_->clear();
    working_ = report ? report->Template() : ReportTemplate();
    Rebuild({});
    ShowProperties();
}

void ReportDesigner::SetShowExplorer(bool show) {
    explorer_->setVisible(show);
}

void ReportDesigner::Post() {
    // The document is written only when the template actually differs.
    if (report_ && report_->Template() != working_) report_->SetTemplate(working_);
    undo_->setClean();
}

// A linear search over all scene items; returns null when no item has that section and index.
DesignControlItem* ReportDesigner::Item(SectionId section, int index) const {
    for (QGraphicsItem* item : scene_->items()) {
        auto* control = dynamic_cast<DesignControlItem*>(item);
        if (control && control->Section() == section && control->Index() == index) return control;
    }
    return nullptr;
}

void ReportDesigner::Select(SectionId section, int index) {
    scene_->clearSelection();
    if (DesignControlItem* item = Item(section, index)) {
        item->setSelected(true);
        view_->ensureVisible(item);
        view_->setFocus();
    }
}

QList<ReportDesigner::ControlRef> ReportDesigner::SelectedRefs() const {
    QList<ControlRef> refs;
    for (QGraphicsItem* item : scene_->selectedItems()) {
        if (auto* control = dynamic_cast<DesignControlItem*>(item))
            refs.append({control->Section(), control->Index()});
    }
    return refs;
}

// Scene signals are blocked so that clearing and adding items does not call `ShowProperties`
// midway. Sections are stacked in `kAllSections` order, each band starting at the sum of the
// heights before it. For example, a header of 20 mm followed by a detail of 10 mm puts the detail
// band at 20 to 30.
void ReportDesigner::Rebuild(const QList<ControlRef>& selected) {
    const QSignalBlocker quiet(scene_);
    scene_->clear();
    const QSizeF paper = working_.paper_mm;
    auto* sheet = scene_->addRect(QRectF(QPointF(0, 0), paper), QPen(Qt::NoPen), Qt::white);
    sheet->setZValue(-20);
    if (!working_.background.isEmpty()) {
        const QPixmap picture = QPixmap::fromImage(QImage::fromData(working_.background));
        if (!picture.isNull()) {
            auto* background = scene_->addPixmap(picture);
            background->setTransformationMode(Qt::SmoothTransformation);
            // The background is stretched independently in each direction to fill the paper
            // exactly.
            background->setTransform(
                QTransform::fromScale(paper.width() / picture.width(), paper.height() / picture.height()));
            background->setZValue(-10);
        }
    }
    filling_ = true;
    explorer_->clear();
    QPen band_pen(QColor(0, 150, 0), 0, Qt::DashLine);
    band_pen.setCosmetic(true);
    double top = 0;
    for (SectionId id : kAllSections) {
        const ReportSection* section = working_.Section(id);
        // A section with no height and no controls gets no band, label or explorer entries.
        if (!section || (section->height_mm <= 0 && section->controls.isEmpty())) continue;
        scene_->addRect(QRectF(0, top, paper.width(), section->height_mm), band_pen)->setZValue(-5);
        QGraphicsSimpleTextItem* label = scene_->addSimpleText(SectionTitle(id));
        label->setScale(0.3);
        label->setPos(-kLabelMarginMm + 2, top);
        for (int i = 0; i < section->controls.size(); ++i) {
            auto* item = new DesignControlItem(this, id, i, section->controls[i], top);
            scene_->addItem(item);
            // Selection is restored by section and index, so it sticks to positions, not to
            // particular controls.
            if (selected.contains(ControlRef{id, i})) item->setSelected(true);
            auto* entry = new QListWidgetItem(SectionTitle(id) + QStringLiteral(" · ") +
                                              KindTitle(section->controls[i].kind) + QStringLiteral(" ") +
                                              DesignContent(section->controls[i]).text.left(12));
            entry->setData(Qt::UserRole, QPoint(static_cast<int>(id), i));
            explorer_->addItem(entry);
        }
        top += section->height_mm;
    }
    filling_ = false;
    // The scene grows below the paper when the bands are taller. The margins make room for the
    // section labels on the left.
    const QRectF used = QRectF(QPointF(0, 0), QSizeF(paper.width(), std::max(paper.height(), top)));
    scene_->setSceneRect(used.adjusted(-kLabelMarginMm, -5, 10, 10));
}

// The first selected control fills the panel, while edits apply to every selected control. The
// field list is rebuilt each time from the distinct fields used anywhere in the template, sorted.
void ReportDesigner::ShowProperties() {
    const QList<ControlRef> refs = SelectedRefs();
    const ReportSection* section = refs.isEmpty() ? nullptr : working_.Section(refs.first().first);
    const ReportControl* control = section && refs.first().second < section->controls.size()
                                       ? &section->controls[refs.first().second]
                                       : nullptr;
    filling_ = true;
    const QSignalBlocker b1(text_edit_), b2(field_box_), b3(parameter_box_), b4(font_box_), b5(font_size_),
        b6(bold_box_), b7(align_box_), b8(barcode_box_), b9(geometry_[0]), b10(geometry_[1]),
        b11(geometry_[2]), b12(geometry_[3]);
    QSet<QString> fields;
    for (SectionId id : kAllSections) {
        if (const ReportSection* s = working_.Section(id)) {
            for (const ReportControl& c : s->controls) {
                if (!c.field.isEmpty()) fields.insert(c.field);
            }
        }
    }
    QStringList field_names(fields.begin(), fields.end());
    field_names.sort();
    field_box_->clear();
    field_box_->addItems(field_names);
    parameter_box_->clear();
    for (const ReportParameterDefinition& parameter : working_.parameters)
        parameter_box_->addItem(parameter.name);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             text_edit_, field_box_, parameter_box_, font_box_, font_size_, bold_box_, align_box_,
             barcode_box_, geometry_[0], geometry_[1], geometry_[2], geometry_[3]}) {
        // With nothing selected, every editor is disabled.
        widget->setEnabled(control != nullptr);
    }
    if (control) {
        kind_label_->setText(KindTitle(control->kind));
        text_edit_->setText(control->text);
        field_box_->setCurrentText(control->field);
        parameter_box_->setCurrentText(control->parameter);
        font_box_->setCurrentFont(QFont(control->font_family));
        font_size_->setValue(control->font_size_pt);
        bold_box_->setChecked(control->bold);
        const int horizontal = control->align & Qt::AlignHorizontal_Mask;
        // Any horizontal alignment other than centre or right is shown as left.
        align_box_->setCurrentIndex(horizontal == Qt::AlignHCenter ? 1
                                    : horizontal == Qt::AlignRight ? 2
                                                                   : 0);
        barcode_box_->setCurrentIndex(static_cast<int>(control->barcode));
        const QRectF& r = control->rect_mm;
        geometry_[0]->setValue(r.x());
        geometry_[1]->setValue(r.y());
        geometry_[2]->setValue(r.width());
        geometry_[3]->setValue(r.height());
    } else {
        kind_label_->setText(QStringLiteral("（未选中控件）"));
    }
    filling_ = false;
}

void ReportDesigner::Apply(const ReportTemplate& report) {
    // Taken before `working_` is replaced, because `Rebuild` deletes the items that hold the
    // selection.
    QList<ControlRef> selected = SelectedRefs();
    working_ = report;
    Rebuild(selected);
    ShowProperties();
    emit changed();
}

void ReportDesigner::Edit(const QString& text, const ReportTemplate& after) {
    // An unchanged template pushes nothing, so undo never holds empty steps.
    if (after == working_) return;
    undo_->push(new TemplateEdit(this, working_, after, text));
}

void ReportDesigner::EditSelected(const QString& text, const std::function<void(ReportControl&)>& change) {
    // Ignores changes made while the panel is being filled, which are not the user's. A reference
    // past the end of its section is skipped.
    if (filling_) return;
    ReportTemplate after = working_;
    for (const ControlRef& ref : SelectedRefs()) {
        ReportSection* section = after.Section(ref.first);
        if (section && ref.second < section->controls.size()) change(section->controls[ref.second]);
    }
    Edit(text, after);
}

void ReportDesigner::CommitGeometry() {
    ReportTemplate after = working_;
    // Reads every item, not only the moved ones, so all controls take the snapped geometry their
    // items show.
    for (QGraphicsItem* item : scene_->items()) {
        auto* control = dynamic_cast<DesignControlItem*>(item);
        if (!control) continue;
        ReportSection* section = after.Section(control->Section());
        if (section && control->Index() < section->controls.size()) {
            section->controls[control->Index()].rect_mm = control->ControlRect();
        }
    }
    Edit(QStringLiteral("移动控件"), after);
}

void ReportDesigner::AddTextBox() {
    ReportTemplate after = working_;
    ReportSection* section = after.Section(SectionId::kGroupHeader);
    if (!section) return;
    section->controls.append(NewControl(kTextBoxControlType));
    const int index = static_cast<int>(section->controls.size()) - 1;
    Edit(QStringLiteral("增加框"), after);
    Select(SectionId::kGroupHeader, index);
}

void ReportDesigner::AddControl(ControlKind kind) {
    ReportTemplate after = working_;
    // Uses the group header when the template has one, and otherwise the detail section.
    const SectionId id =
        after.Section(SectionId::kGroupHeader) ? SectionId::kGroupHeader : SectionId::kDetail;
    ReportSection* section = after.Section(id);
    ReportControl control = NewControl(kTextBoxControlType);
    control.kind = kind;
    control.rect_mm.moveTo(5, 5);
    switch (kind) {
        case ControlKind::kField:
        case ControlKind::kSum:
            control.field = QStringLiteral("订单号");
            break;
        case ControlKind::kParameter:
            control.parameter = working_.parameters.isEmpty() ? QString() : working_.parameters.first().name;
            break;
        case ControlKind::kBarcode:
            control.field = QStringLiteral("订单号");
            control.rect_mm.setSize({60, 15});
            break;
        case ControlKind::kPicture:
            control.rect_mm.setSize({20, 20});
            break;
        case ControlKind::kLine:
            control.rect_mm.setSize({40, 0});
            control.border_mm = 0.3;
            break;
        case ControlKind::kBox:
            control.rect_mm.setSize({40, 20});
            control.border_mm = 0.3;
            break;
        case ControlKind::kText:
            break;
    }
    // Any text `NewControl` supplies is kept only for text controls.
    if (kind != ControlKind::kText) control.text.clear();
    section->controls.append(control);
    Edit(QStringLiteral("增加") + KindTitle(kind), after);
    // After the push, the new control is the section's last one; selecting it makes the panel show
    // it.
    Select(id, static_cast<int>(section->controls.size()) - 1);
}

void ReportDesigner::RemoveSelected() {
    QList<ControlRef> refs = SelectedRefs();
    // Removing from the highest index down keeps the lower indexes valid. For example, with 1 and
    // 3 selected, removing 1 first would shift the old 3 to index 2, and `removeAt(3)` would hit
    // another control.
    std::sort(refs.begin(), refs.end(),
              [](const ControlRef& a, const ControlRef& b) { return a.second > b.second; });
    ReportTemplate after = working_;
    for (const ControlRef& ref : refs) {
        ReportSection* section = after.Section(ref.first);
        if (section && ref.second < section->controls.size()) section->controls.removeAt(ref.second);
    }
    // Cleared before the push, so `Apply` finds no references to restore into the changed indexes.
    scene_->clearSelection();
    Edit(QStringLiteral("删除控件"), after);
}

void ReportDesigner::MoveSelected(double dx, double dy, bool resize) {
    // Each key press is one undo step. For example, Left moves x from 10.0 to 9.5, and Shift+Right
    // widens 20.0 to 20.5; a resize never goes below 1 mm.
    EditSelected(resize ? QStringLiteral("改变大小") : QStringLiteral("移动控件"), [=](ReportControl& c) {
        if (resize) {
            c.rect_mm.setWidth(std::max(kMinimumSizeMm, Snap(c.rect_mm.width() + dx)));
            c.rect_mm.setHeight(std::max(kMinimumSizeMm, Snap(c.rect_mm.height() + dy)));
        } else {
            c.rect_mm.moveTo(Snap(c.rect_mm.x() + dx), Snap(c.rect_mm.y() + dy));
        }
    });
}

bool ReportDesigner::eventFilter(QObject* watched, QEvent* event) {
    // Arrow keys and Delete are consumed, so the view neither scrolls nor sees them; Shift turns
    // an arrow into a resize.
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool resize = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
            case Qt::Key_Left:
                MoveSelected(-kArrowStepMm, 0, resize);
                return true;
            case Qt::Key_Right:
                MoveSelected(kArrowStepMm, 0, resize);
                return true;
            case Qt::Key_Up:
                MoveSelected(0, -kArrowStepMm, resize);
                return true;
            case Qt::Key_Down:
                MoveSelected(0, kArrowStepMm, resize);
                return true;
            case Qt::Key_Delete:
                RemoveSelected();
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace oa
