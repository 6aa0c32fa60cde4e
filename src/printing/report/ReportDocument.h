#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <map>

#include "printing/report/ReportData.h"
#include "printing/report/ReportPainter.h"
#include "printing/report/ReportTemplate.h"
#include "store/OrderStore.h"

class QPainter;
class QPagedPaintDevice;

class QPdfWriter;

namespace oa {

// A named value the template prints wherever it shows that parameter.
struct ReportParameter {
    QString AsString;
};

// Where and how a job is printed. Offsets are centimetres; they shift the whole page right and down.
struct ReportPrinter {
    QString printer_name;
    double print_offset_x = 0;
    double print_offset_y = 0;
    // A label printer's resolution (203, 300): barcode modules are drawn a whole number of its dots wide, on
    // its dot grid, so the printed bars keep their widths and a scanner reads them. 0: stretched to the box.
    int dot_dpi = 0;
};

// One section of the template as the caller sees it; lengths in centimetres. Calls on a section of a
// group the template lacks do nothing.
class ReportSectionAccess {
  public:
    explicit ReportSectionAccess(ReportSection* section) : section_(section) {}
    bool Exists() const { return section_ != nullptr; }
    double Height() const;
    void SetHeight(double cm);
    // Controls.Add: a new control of that type number (kTextBoxControlType) at the section's corner.
    ReportControl* AddControl(int type);

  private:
    ReportSection* section_;
};

class ReportGroupAccess {
  public:
    explicit ReportGroupAccess(ReportGroup* group) : group_(group) {}
    bool Exists() const { return group_ != nullptr; }
    QString ByFields() const;
    void SetByFields(const QString& fields);
    ReportSectionAccess Header() { return ReportSectionAccess(group_ ? &group_->header : nullptr); }
    ReportSectionAccess Footer() { return ReportSectionAccess(group_ ? &group_->footer : nullptr); }

  private:
    ReportGroup* group_;
};

// The report object: one template, its data connection, parameters and printer settings, laid out in
// pages on demand. Pages are laid out from the data without painting, and each page is painted only
// when asked for, so the first page of a long job shows at once. UI-free: it paints on any
// QPagedPaintDevice (a printer, a PDF file) or any painter (a preview).
class ReportDocument {
  public:
    ReportDocument() = default;
    virtual ~ReportDocument() = default;

    // False with LastError() when the file is missing or not a template of ours; the report keeps what
    // it had.
    bool LoadFromFile(const QString& path);
    bool SaveToFile(const QString& path);
    const QString& LastError() const { return error_; }
    const QString& FilePath() const { return path_; }

    // The order database the template's query reads (the user's Database.db).
    void SetConnection(const QString& database_path) {
        database_path_ = database_path;
        shared_store_ = nullptr;
    }
    // The store's file, or the store itself when it is shared (its print lists are its connection's own).
    void SetConnection(OrderStore& store) {
        database_path_ = store.Path();
        shared_store_ = store.Shared() ? &store : nullptr;
    }
    const QString& Connection() const { return database_path_; }

    ReportParameter& ParameterByName(const QString& name);
    ReportGroupAccess Group(const QString& name) { return ReportGroupAccess(template_.Group(name)); }

    double DesignPaperWidth() const { return template_.paper_mm.width() / 10; }
    double DesignPaperLength() const { return template_.paper_mm.height() / 10; }
    void SetDesignPaperWidth(double cm) { template_.paper_mm.setWidth(cm * 10); }
    void SetDesignPaperLength(double cm) { template_.paper_mm.setHeight(cm * 10); }

    ReportPrinter& Printer() { return printer_; }
    const ReportPrinter& Printer() const { return printer_; }

    ReportTemplate& Template() { return template_; }
    const ReportTemplate& Template() const { return template_; }
    void SetTemplate(const ReportTemplate& report);

    // Runs the query and lays out the pages; false with LastError() when the query or the grouping
    // fails or a control names a field the query lacks.
    bool Prepare();
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int RecordCount() const { return static_cast<int>(rows_.rows.size()); }
    // Paints page (from 0) with the painter at the page's top-left corner, shifted by the print offsets;
    // the background picture of the form only when asked (design and preview).
    void RenderPage(QPainter& painter, int page, bool with_background) const;
    // Prepares and paints every page onto the device, page size set from the template. A job without
    // records is an error: nothing is printed silently.
    bool Render(QPagedPaintDevice& device);
    bool RenderToPdf(const QString& path);
    // The settings every PDF the reports make is written with.
    static void SetUpPdf(QPdfWriter& writer);
    // After printing to a PDF file: makes its text layer read as the printed text.
    bool RepairPdfText(const QString& path);

  protected:
    QString error_;

  private:
    // Sections are named, not pointed at, so editing the template between layout and paint is harmless.
    struct Band {
        SectionId section;
        int row;       // the row whose fields the band shows
        int instance;  // the group instance whose rows a sum adds up; -1 for all rows
        double y_mm;
    };
    struct Page {
        QList<Band> bands;
        int first_row = -1;
    };

    void PaintBand(QPainter& painter, SectionId id, int row, int instance, double y_mm, double px_per_mm_x,
                   double px_per_mm_y) const;
    bool CheckFields(QString* error) const;
    void LayOut();
    class BandValues;
    QString SumText(const ReportControl& control, int instance) const;

    QString path_;
    QString database_path_;
    OrderStore* shared_store_ = nullptr;
    ReportTemplate template_;
    std::map<QString, ReportParameter> parameters_;  // by lower-case name; references stay valid
    ReportPrinter printer_;
    ReportRows rows_;
    QList<QList<int>> instances_;
    QList<Page> pages_;
    QImage background_;
};

}  // namespace oa
