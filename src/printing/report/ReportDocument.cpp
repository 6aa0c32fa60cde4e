/*
 * Drives one report job. The template's query fills rows_, GroupInstances splits them by the first
 * group's fields, LayOut stacks section bands into pages in millimetres, and RenderPage paints one
 * page's bands through the painter helpers. Prepare must run before PageCount or RenderPage mean
 * anything, since it clears and rebuilds rows_, instances_ and pages_ together. SetTemplate clears
 * them too, so a page list never outlives the template it was laid out from. Render and
 * RenderToPdf chain Prepare, painting and, for a PDF, the text-layer repair.
 */
#include "printing/report/ReportDocument.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>

#include "common/NumberText.h"
#include "printing/report/PdfTextLayer.h"

namespace oa {
namespace {

// Only these kinds read a query column, so only their field names are checked against the query.
bool NamesField(ControlKind kind) {
    return kind == ControlKind::kField || kind == ControlKind::kSum || kind == ControlKind::kPicture ||
           kind == ControlKind::kBarcode;
}

}  // namespace

// The template stores millimetres and callers use centimetres: a height of 25 mm reads as 2.5, and
// SetHeight(2.5) stores 25.
double ReportSectionAccess::Height() const {
    return section_ ? section_->height_mm / 10 : 0;
}

void ReportSectionAccess::SetHeight(double cm) {
    if (section_) section_->height_mm = cm * 10;
}

// The new control is appended, and the returned pointer points into the section's list, so it
// holds only until that list next changes.
ReportControl* ReportSectionAccess::AddControl(int type) {
    if (!section_) return nullptr;
    section_->controls.append(NewControl(type));
    return &section_->controls.last();
}

QString ReportGroupAccess::ByFields() const {
    return group_ ? group_->by_fields : QString();
}

void ReportGroupAccess::SetByFields(const QString& fields) {
    if (group_) group_->by_fields = fields;
}

// Reads into a local template first, so a failed read leaves path_ and the current template as
// they were.
bool ReportDocument::LoadFromFile(const QString& path) {
    ReportTemplate loaded;
    if (!ReadTemplateFile(path, &loaded, &error_)) return false;
    path_ = path;
    SetTemplate(loaded);
    return true;
}

bool ReportDocument::SaveToFile(const QString& path) {
    if (!WriteTemplateFile(path, template_, &error_)) return false;
    path_ = path;
    return true;
}

// Parameters are rebuilt under lower-case names, so two definitions that differ only in case share
// one entry and the later value wins. Rows, instances and pages are cleared because they came from
// the previous template.
void ReportDocument::SetTemplate(const ReportTemplate& report) {
    template_ = report;
    parameters_.clear();
    for (const ReportParameterDefinition& parameter : template_.parameters) {
        ParameterByName(parameter.name).AsString = parameter.value;
    }
    // An empty or undecodable background gives a null image, which RenderPage skips.
    background_ = template_.background.isEmpty() ? QImage() : QImage::fromData(template_.background);
    pages_.clear();
    rows_ = {};
    instances_.clear();
    error_.clear();
}

ReportParameter& ReportDocument::ParameterByName(const QString& name) {
    return parameters_[name.toLower()];
}

// Checks against the columns of the last query, so it only means something after RunTemplateQuery
// has filled rows_.
bool ReportDocument::CheckFields(QString* error) const {
    for (SectionId id : kAllSections) {
        const ReportSection* section = template_.Section(id);
        if (!section) continue;
        for (const ReportControl& control : section->controls) {
            if (NamesField(control.kind) && !control.field.isEmpty() && rows_.Column(control.field) < 0) {
                *error = QStringLiteral("字段“%1”不在模板的数据查询中").arg(control.field);
                return false;
            }
        }
    }
    return true;
}

// Only the first group's fields are used. With no groups, by_fields is empty and GroupInstances
// makes one instance of all rows, which LayOut then ignores. A shared store is queried on its own
// connection; otherwise the database file is opened separately.
bool ReportDocument::Prepare() {
    pages_.clear();
    QString error;
    const QString by_fields = template_.groups.isEmpty() ? QString() : template_.groups.first().by_fields;
    const bool read = shared_store_ ? RunTemplateQuery(*shared_store_, template_.query, &rows_, &error)
                                    : RunTemplateQuery(database_path_, template_.query, &rows_, &error);
    // Any failure leaves no rows, instances or pages, so no layout from an earlier run can be
    // painted.
    if (!read || !CheckFields(&error) || !GroupInstances(rows_, by_fields, &instances_, &error)) {
        error_ = error;
        rows_ = {};
        instances_.clear();
        return false;
    }
    LayOut();
    return true;
}

// Bands stack between the page header and the page footer. Example: paper 297 mm high, header 20,
// footer 15, detail 10. Bands start at y 20, 30, … 270; the next one would end at 290, past the
// bottom at 282, so it opens a new page.
void ReportDocument::LayOut() {
    const double top = template_.page_header.height_mm;
    const double bottom = template_.paper_mm.height() - template_.page_footer.height_mm;
    Page page;
    double y = top;
    auto next_page = [&] {
        pages_.append(page);
        page = Page();
        y = top;
    };
    auto place = [&](SectionId id, int row, int instance) {
        const ReportSection* section = template_.Section(id);
        // A missing section (a group section with no group) or a zero-height one takes no space
        // and gets no band.
        if (!section || section->height_mm <= 0) return;
        // A band that does not fit goes to the next page, unless it is the first on its page.
        if (!page.bands.isEmpty() && y + section->height_mm > bottom + 1e-6) next_page();
        page.bands.append({id, row, instance, y});
        // first_row is the row whose fields the page header and footer show.
        if (page.first_row < 0) page.first_row = row;
        y += section->height_mm;
    };
    if (template_.groups.isEmpty()) {
        for (int row = 0; row < rows_.rows.size(); ++row) place(SectionId::kDetail, row, -1);
    } else {
        // With new_page, each instance after the first starts a fresh page; the first instance
        // never leaves a blank page, since the page is still empty.
        const bool new_page = template_.groups.first().new_page;
        for (int i = 0; i < instances_.size(); ++i) {
            const QList<int>& rows = instances_[i];
            if (new_page && !page.bands.isEmpty()) next_page();
            // A group header shows its instance's first row and the footer its last. Both carry
            // the instance number, so their sums add up only that instance.
            place(SectionId::kGroupHeader, rows.first(), i);
            for (int row : rows) place(SectionId::kDetail, row, i);
            place(SectionId::kGroupFooter, rows.last(), i);
        }
    }
    // An empty layout still yields one page, so zero rows give PageCount() 1 with only the header
    // and footer.
    if (!page.bands.isEmpty() || pages_.isEmpty()) pages_.append(page);
}

// column must be valid; BandValues::Sum checks it first. A value that is not a number adds 0.
// Example: 1.5 and 2 with decimals 2 give "3.50". Instance -1, used by page bands and ungrouped
// details, sums every row.
QString ReportDocument::SumText(const ReportControl& control, int instance) const {
    const int column = rows_.Column(control.field);
    double sum = 0;
    auto add = [&](int row) { sum += rows_.rows[row][column].toDouble(); };
    if (instance >= 0) {
        for (int row : instances_[instance]) add(row);
    } else {
        for (int row = 0; row < rows_.rows.size(); ++row) add(row);
    }
    return control.decimals >= 0 ? QString::number(sum, 'f', control.decimals) : NumberText(sum);
}

// The values of one band: its row's fields, the report's parameters, sums over its group instance.
class ReportDocument::BandValues : public ControlValues {
  public:
    // Holds a reference to the report, so it must not outlive the painting call that makes it.
    BandValues(const ReportDocument& report, int row, int instance)
        : report_(report), row_(row), instance_(instance) {}

    QVariant Field(const QString& name) const override {
        const int column = report_.rows_.Column(name);
        // A row of -1 (the page header of an empty page) or an unknown name gives a null value,
        // which prints as empty text.
        return row_ >= 0 && column >= 0 ? report_.rows_.rows[row_][column] : QVariant();
    }
    QString Parameter(const QString& name) const override {
        // Looks the name up without inserting, unlike ParameterByName, because painting is const;
        // an undefined parameter prints empty.
        auto found = report_.parameters_.find(name.toLower());
        return found == report_.parameters_.end() ? QString() : found->second.AsString;
    }
    QString Sum(const ReportControl& control) const override {
        // A null result makes ContentOf print nothing, not even the prefix and suffix.
        if (control.field.isEmpty() || report_.rows_.Column(control.field) < 0) return {};
        return report_.SumText(control, instance_);
    }

  private:
    const ReportDocument& report_;
    int row_;
    int instance_;
};

void ReportDocument::PaintBand(QPainter& painter, SectionId id, int row, int instance, double y_mm,
                               double px_per_mm_x, double px_per_mm_y) const {
    const ReportSection* section = template_.Section(id);
    if (!section) return;
    const BandValues values(*this, row, instance);
    for (const ReportControl& control : section->controls) {
        // Control rectangles are relative to the band; y_mm moves them to the band's place on the
        // page before scaling to device pixels.
        const QRectF rect(control.rect_mm.x() * px_per_mm_x, (y_mm + control.rect_mm.y()) * px_per_mm_y,
                          control.rect_mm.width() * px_per_mm_x, control.rect_mm.height() * px_per_mm_y);
        PaintControl(painter, control, rect, ContentOf(control, values), px_per_mm_x,
                     printer_.dot_dpi > 0 ? px_per_mm_x * kMmPerInch / printer_.dot_dpi : 0);
    }
}

void ReportDocument::RenderPage(QPainter& painter, int page, bool with_background) const {
    if (page < 0 || page >= pages_.size()) return;
    // Pixels per millimetre from the device's logical resolution: 600 dpi gives about 23.6.
    const double px = painter.device()->logicalDpiX() / kMmPerInch;
    const double py = painter.device()->logicalDpiY() / kMmPerInch;
    // save and restore keep the offset translation from adding up across pages painted with the
    // same painter.
    painter.save();
    // Offsets are centimetres, hence the factor 10 to millimetres.
    painter.translate(printer_.print_offset_x * 10 * px, printer_.print_offset_y * 10 * py);
    if (with_background && !background_.isNull()) {
        painter.drawImage(QRectF(0, 0, template_.paper_mm.width() * px, template_.paper_mm.height() * py),
                          background_);
    }
    const Page& content = pages_[page];
    // The header is painted at the paper's top and the footer at paper height minus its own
    // height, both with the page's first row and instance -1.
    PaintBand(painter, SectionId::kPageHeader, content.first_row, -1, 0, px, py);
    for (const Band& band : content.bands)
        PaintBand(painter, band.section, band.row, band.instance, band.y_mm, px, py);
    PaintBand(painter, SectionId::kPageFooter, content.first_row, -1,
              template_.paper_mm.height() - template_.page_footer.height_mm, px, py);
    painter.restore();
}

bool ReportDocument::Render(QPagedPaintDevice& device) {
    if (!Prepare()) return false;
    // Layout succeeds with zero rows, so the empty job is caught here.
    if (rows_.rows.isEmpty()) {
        error_ = QStringLiteral("没有可打印的记录");
        return false;
    }
    // An exact paper size with zero margins puts the device origin at the paper's corner, matching
    // the layout's millimetre coordinates.
    device.setPageLayout(
        QPageLayout(QPageSize(template_.paper_mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&device)) {
        error_ = QStringLiteral("打印机无法开始打印");
        return false;
    }
    for (int page = 0; page < pages_.size(); ++page) {
        if (page > 0) device.newPage();
        RenderPage(painter, page, false);
    }
    // Ending the painter decides the result, so a device that fails to finish reports false.
    return painter.end();
}

void ReportDocument::SetUpPdf(QPdfWriter& writer) {
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("OrderAssistant"));
}

bool ReportDocument::RenderToPdf(const QString& path) {
    QPdfWriter writer(path);
    SetUpPdf(writer);
    return Render(writer) && RepairPdfText(path);
}

bool ReportDocument::RepairPdfText(const QString& path) {
    PdfTextLayer layer;
    std::vector<const ReportSection*> sections = {&template_.page_header, &template_.detail,
                                                  &template_.page_footer};
    for (const ReportGroup& group : template_.groups) {
        sections.push_back(&group.header);
        sections.push_back(&group.footer);
    }
    QSet<QString> seen;
    for (const ReportSection* section : sections)
        for (const ReportControl& control : section->controls) {
            // Glyph sharing does not change with the size.
            const QString key = control.font_family + (control.bold ? QStringLiteral("/bold") : QString());
            // Example: one family at 9 pt and at 12 pt gives one key; a bold use of it adds a
            // second.
            if (!seen.contains(key)) {
                seen.insert(key);
                layer.AddFont(ControlFont(control));
            }
        }
    return layer.Repair(path, &error_);
}

}  // namespace oa
