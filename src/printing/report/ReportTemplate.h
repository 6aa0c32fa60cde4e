#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace oa {

// What a control shows. The JSON names are in ReportTemplate.cpp and docs/report-template-format.md.
enum class ControlKind { kText, kField, kParameter, kSum, kPicture, kBarcode, kLine, kBox };

enum class BarcodeKind { kCode128, kCode39, kQrCode };

// The type number that Controls.Add takes for a text box, the box users add in the template designer.
constexpr int kTextBoxControlType = 8;

struct ReportControl {
    ControlKind kind = ControlKind::kText;
    QString name;
    QRectF rect_mm;     // within its section; a line runs from the top-left to the bottom-right corner
    QString text;       // kText: the text; kBarcode: the data when neither field nor parameter is set
    QString field;      // kField, kSum, kPicture (a byte column), kBarcode
    QString parameter;  // kParameter, kBarcode
    QString prefix;     // printed before a field, parameter or sum value
    QString suffix;
    int decimals = -1;  // numbers of kField/kSum with this many decimals; -1 prints the value as stored
    QString font_family = QStringLiteral("Noto Sans CJK SC");
    double font_size_pt = 10;
    bool bold = false;
    int align = 0x0001 | 0x0080;  // Qt::AlignLeft | Qt::AlignVCenter
    bool wrap = true;
    int rotation = 0;      // 0, 90, 180 or 270 degrees, clockwise
    double border_mm = 0;  // frame of a text or picture; pen of a line or box
    BarcodeKind barcode = BarcodeKind::kCode128;
    bool barcode_text = true;  // the number printed below the bars
    QByteArray image;          // kPicture without a field: the picture's file bytes

    bool operator==(const ReportControl&) const = default;
};

struct ReportSection {
    double height_mm = 0;
    QList<ReportControl> controls;

    bool operator==(const ReportSection&) const = default;
};

// Rows with equal values in by_fields (";"-separated) form one instance of the group: its header, the
// detail of each of its rows, its footer. Instances come in the order their first row comes.
struct ReportGroup {
    QString name;
    QString by_fields;
    bool new_page = false;  // every instance starts on a page of its own
    ReportSection header;
    ReportSection footer;

    bool operator==(const ReportGroup&) const = default;
};

struct ReportParameterDefinition {
    QString name;
    QString value;  // the value until a caller sets another

    bool operator==(const ReportParameterDefinition&) const = default;
};

// The sections of a template in the order they stand on a page.
enum class SectionId { kPageHeader, kGroupHeader, kDetail, kGroupFooter, kPageFooter };
inline constexpr SectionId kAllSections[] = {SectionId::kPageHeader, SectionId::kGroupHeader,
                                             SectionId::kDetail, SectionId::kGroupFooter,
                                             SectionId::kPageFooter};
QString SectionTitle(SectionId id);

struct ReportTemplate {
    static constexpr int kFormatVersion = 1;

    QSizeF paper_mm{210, 297};
    QByteArray background;  // picture of the pre-printed form: design and preview only, never printed
    QString query;          // one SELECT over the order database; rows print in its order
    QList<ReportParameterDefinition> parameters;
    ReportSection page_header;
    QList<ReportGroup> groups;  // at most one
    ReportSection detail;
    ReportSection page_footer;

    ReportGroup* Group(const QString& name);
    const ReportGroup* Group(const QString& name) const;
    // A group section is the first group's; nullptr when the template has no group.
    ReportSection* Section(SectionId id);
    const ReportSection* Section(SectionId id) const;

    bool operator==(const ReportTemplate&) const = default;
};

// The template file: UTF-8 JSON marked as ours, with a format version. Reading refuses anything else
// with a message for the user.
QByteArray TemplateToJson(const ReportTemplate& report);
bool TemplateFromJson(const QByteArray& json, ReportTemplate* report, QString* error);
// bytes, when given, receives the file as read, for a caller that copies the template it checked.
bool ReadTemplateFile(const QString& path, ReportTemplate* report, QString* error,
                      QByteArray* bytes = nullptr);
bool WriteTemplateFile(const QString& path, const ReportTemplate& report, QString* error);

// A new control of a Controls.Add type number, placed at the section's top-left corner.
ReportControl NewControl(int type);

}  // namespace oa
