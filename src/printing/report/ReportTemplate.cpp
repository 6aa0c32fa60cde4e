/*
 * Reads and writes report templates as JSON and answers lookups of a template's sections and
 * groups. Writing turns each control, section and group into an object and leaves out optional
 * values at their defaults. Reading checks the format name and version, then fills a fresh
 * template through Reader, which keeps the first error's message. Enum values pass through small
 * name tables, so files hold names instead of numbers. A template is handed back only when every
 * part reads.
 */
#include "printing/report/ReportTemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <utility>

#include "config/AtomicFile.h"

namespace oa {
namespace {

// A file must carry this "format" value; any other value is rejected as not a template of this
// program.
const QString kFormatName = QStringLiteral("orderassistant-report");

// These names are what files hold, and ValueOf matches them exactly, so renaming one makes files
// written before unreadable.
constexpr std::array<std::pair<ControlKind, const char*>, 8> kKindNames{{
    {ControlKind::kText, "text"},
    {ControlKind::kField, "field"},
    {ControlKind::kParameter, "parameter"},
    {ControlKind::kSum, "sum"},
    {ControlKind::kPicture, "picture"},
    {ControlKind::kBarcode, "barcode"},
    {ControlKind::kLine, "line"},
    {ControlKind::kBox, "box"},
}};

constexpr std::array<std::pair<BarcodeKind, const char*>, 3> kBarcodeNames{{
    {BarcodeKind::kCode128, "code128"},
    {BarcodeKind::kCode39, "code39"},
    {BarcodeKind::kQrCode, "qrcode"},
}};

// Alignment is stored as two names, one from each table; the masks below split control.align into
// its horizontal and vertical bits before lookup.
constexpr std::array<std::pair<int, const char*>, 3> kHorizontalNames{{
    {0x0001, "left"},
    {0x0004, "center"},
    {0x0002, "right"},
}};

constexpr std::array<std::pair<int, const char*>, 3> kVerticalNames{{
    {0x0020, "top"},
    {0x0080, "middle"},
    {0x0040, "bottom"},
}};

constexpr int kHorizontalMask = 0x000f;
constexpr int kVerticalMask = 0x00e0;

// Unknown values fall back to the table's first name: an align with no horizontal bit is written
// as "left".
template <typename T, size_t N>
QString NameOf(const std::array<std::pair<T, const char*>, N>& names, T value) {
    for (const auto& [v, name] : names) {
        if (v == value) return QString::fromLatin1(name);
    }
    return QString::fromLatin1(names[0].second);
}

// Matching is exact and case-sensitive. With no match, value is left untouched and the caller
// reports the error.
template <typename T, size_t N>
bool ValueOf(const std::array<std::pair<T, const char*>, N>& names, const QString& name, T* value) {
    for (const auto& [v, n] : names) {
        if (name == QLatin1String(n)) {
            *value = v;
            return true;
        }
    }
    return false;
}

// Optional values are written only when set. The reader leaves defaults in place for missing keys,
// so omitted keys read back as those defaults.
QJsonObject ControlToJson(const ReportControl& control) {
    QJsonObject object;
    object[u"kind"] = NameOf(kKindNames, control.kind);
    if (!control.name.isEmpty()) object[u"name"] = control.name;
    object[u"x"] = control.rect_mm.x();
    object[u"y"] = control.rect_mm.y();
    object[u"width"] = control.rect_mm.width();
    object[u"height"] = control.rect_mm.height();
    auto text = [&object](const char16_t* key, const QString& value) {
        if (!value.isEmpty()) object[key] = value;
    };
    text(u"text", control.text);
    text(u"field", control.field);
    text(u"parameter", control.parameter);
    text(u"prefix", control.prefix);
    text(u"suffix", control.suffix);
    if (control.decimals >= 0) object[u"decimals"] = control.decimals;
    QJsonObject font;
    font[u"family"] = control.font_family;
    font[u"size"] = control.font_size_pt;
    if (control.bold) font[u"bold"] = true;
    object[u"font"] = font;
    object[u"align"] = NameOf(kHorizontalNames, control.align & kHorizontalMask);
    object[u"valign"] = NameOf(kVerticalNames, control.align & kVerticalMask);
    if (!control.wrap) object[u"wrap"] = false;
    if (control.rotation != 0) object[u"rotation"] = control.rotation;
    if (control.border_mm > 0) object[u"border"] = control.border_mm;
    if (control.kind == ControlKind::kBarcode) {
        object[u"barcode"] = NameOf(kBarcodeNames, control.barcode);
        object[u"barcodeText"] = control.barcode_text;
    }
    // Pictures are base64 text in the JSON; Reader::Bytes decodes them strictly.
    if (!control.image.isEmpty()) object[u"image"] = QString::fromLatin1(control.image.toBase64());
    return object;
}

QJsonObject SectionToJson(const ReportSection& section) {
    QJsonArray controls;
    for (const ReportControl& control : section.controls) controls.append(ControlToJson(control));
    return QJsonObject{{QStringLiteral("height"), section.height_mm}, {QStringLiteral("controls"), controls}};
}

// Reading: every fault names where it is, so a user can be told which template is broken and why.
class Reader {
  public:
    QString error;

    // A missing key leaves *value as it was, so the caller's default stands. A non-number, or a
    // value outside [min, max], fails. Example: a font "size" of 0 fails against the range 1 to
    // 500.
    bool Number(const QJsonObject& object, const char16_t* key, double* value, double min, double max) {
        const QJsonValue v = object.value(key);
        if (v.isUndefined()) return true;
        if (!v.isDouble() || v.toDouble() < min || v.toDouble() > max) {
            return Fail(QStringLiteral("“%1”的值不对").arg(QString::fromUtf16(key)));
        }
        *value = v.toDouble();
        return true;
    }
    bool Text(const QJsonObject& object, const char16_t* key, QString* value) {
        const QJsonValue v = object.value(key);
        if (v.isUndefined()) return true;
        if (!v.isString()) return Fail(QStringLiteral("“%1”应为文字").arg(QString::fromUtf16(key)));
        *value = v.toString();
        return true;
    }
    bool Flag(const QJsonObject& object, const char16_t* key, bool* value) {
        const QJsonValue v = object.value(key);
        if (v.isUndefined()) return true;
        if (!v.isBool()) return Fail(QStringLiteral("“%1”应为 true 或 false").arg(QString::fromUtf16(key)));
        *value = v.toBool();
        return true;
    }
    // Pictures are stored as base64 text.
    bool Bytes(const QJsonObject& object, const char16_t* key, QByteArray* value, const QString& fault) {
        const QJsonValue v = object.value(key);
        if (v.isUndefined()) return true;
        const auto decoded =
            QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return Fail(fault);
        *value = *decoded;
        return true;
    }
    // Always returns false, so callers can write return Fail(...) or ok = Fail(...).
    bool Fail(const QString& message) {
        if (error.isEmpty()) error = message;
        return false;
    }

    bool Control(const QJsonValue& value, ReportControl* control) {
        if (!value.isObject()) return Fail(QStringLiteral("控件应为对象"));
        const QJsonObject object = value.toObject();
        // The kind is required: a missing kind reads as empty text, matches no name and fails.
        if (!ValueOf(kKindNames, object.value(u"kind").toString(), &control->kind)) {
            return Fail(QStringLiteral("未知的控件类型“%1”").arg(object.value(u"kind").toString()));
        }
        // Numbers go into local doubles with their defaults and are stored only after every check
        // passes; decimals -1 means no fixed decimals.
        double x = 0, y = 0, width = 0, height = 0, decimals = -1, rotation = 0;
        bool ok = Text(object, u"name", &control->name) && Number(object, u"x", &x, -1000, 10000) &&
                  Number(object, u"y", &y, -1000, 10000) && Number(object, u"width", &width, 0, 10000) &&
                  Number(object, u"height", &height, 0, 10000) && Text(object, u"text", &control->text) &&
                  Text(object, u"field", &control->field) &&
                  Text(object, u"parameter", &control->parameter) &&
                  Text(object, u"prefix", &control->prefix) && Text(object, u"suffix", &control->suffix) &&
                  Number(object, u"decimals", &decimals, -1, 10) && Flag(object, u"wrap", &control->wrap) &&
                  Number(object, u"rotation", &rotation, 0, 270) &&
                  Number(object, u"border", &control->border_mm, 0, 100) &&
                  Flag(object, u"barcodeText", &control->barcode_text);
        if (!ok) return false;
        control->rect_mm = QRectF(x, y, width, height);
        control->decimals = static_cast<int>(decimals);
        control->rotation = static_cast<int>(rotation);
        // The range check allows 0 to 270; this check then rejects any angle that is not a
        // multiple of 90, such as 45.
        if (control->rotation % 90 != 0) return Fail(QStringLiteral("旋转角度只能是 0、90、180 或 270"));
        // A missing font object reads as an empty one, so the control's default family, size and
        // weight stay.
        const QJsonObject font = object.value(u"font").toObject();
        if (!Text(font, u"family", &control->font_family) ||
            !Number(font, u"size", &control->font_size_pt, 1, 500) || !Flag(font, u"bold", &control->bold)) {
            return false;
        }
        // Starting from the control's default bits means a file naming only "align" keeps the
        // default vertical alignment, and the other way round.
        int horizontal = control->align & kHorizontalMask;
        int vertical = control->align & kVerticalMask;
        if (object.contains(u"align") &&
            !ValueOf(kHorizontalNames, object.value(u"align").toString(), &horizontal)) {
            return Fail(QStringLiteral("未知的水平对齐方式"));
        }
        if (object.contains(u"valign") &&
            !ValueOf(kVerticalNames, object.value(u"valign").toString(), &vertical)) {
            return Fail(QStringLiteral("未知的垂直对齐方式"));
        }
        control->align = horizontal | vertical;
        if (object.contains(u"barcode") &&
            !ValueOf(kBarcodeNames, object.value(u"barcode").toString(), &control->barcode)) {
            return Fail(QStringLiteral("未知的条码类型“%1”").arg(object.value(u"barcode").toString()));
        }
        return Bytes(object, u"image", &control->image, QStringLiteral("图片数据已损坏"));
    }

    bool Section(const QJsonObject& parent, const char16_t* key, ReportSection* section) {
        const QJsonValue value = parent.value(key);
        // An absent or null section leaves the default empty section.
        if (value.isUndefined() || value.isNull()) return true;
        if (!value.isObject()) return Fail(QStringLiteral("“%1”应为对象").arg(QString::fromUtf16(key)));
        const QJsonObject object = value.toObject();
        if (!Number(object, u"height", &section->height_mm, 0, 10000)) return false;
        // The first control that fails stops reading, and the caller then fails the whole
        // template.
        for (const QJsonValue& item : object.value(u"controls").toArray()) {
            ReportControl control;
            if (!Control(item, &control)) return false;
            section->controls.append(control);
        }
        return true;
    }
};

}  // namespace

// Names compare without case and the first match wins; the result is nullptr when no group has the
// name.
ReportGroup* ReportTemplate::Group(const QString& name) {
    for (ReportGroup& group : groups) {
        if (group.name.compare(name, Qt::CaseInsensitive) == 0) return &group;
    }
    return nullptr;
}

const ReportGroup* ReportTemplate::Group(const QString& name) const {
    return const_cast<ReportTemplate*>(this)->Group(name);
}

ReportSection* ReportTemplate::Section(SectionId id) {
    // Group sections always come from the first group. With no groups, both group ids give
    // nullptr, which LayOut and PaintBand skip.
    ReportGroup* group = groups.isEmpty() ? nullptr : &groups.first();
    switch (id) {
        case SectionId::kPageHeader:
            return &page_header;
        case SectionId::kGroupHeader:
            return group ? &group->header : nullptr;
        case SectionId::kDetail:
            return &detail;
        case SectionId::kGroupFooter:
            return group ? &group->footer : nullptr;
        case SectionId::kPageFooter:
            return &page_footer;
    }
    return nullptr;
}

const ReportSection* ReportTemplate::Section(SectionId id) const {
    return const_cast<ReportTemplate*>(this)->Section(id);
}

QString SectionTitle(SectionId id) {
    switch (id) {
        case SectionId::kPageHeader:
            return QStringLiteral("页眉");
        case SectionId::kGroupHeader:
            return QStringLiteral("分组头");
        case SectionId::kDetail:
            return QStringLiteral("明细");
        case SectionId::kGroupFooter:
            return QStringLiteral("分组尾");
        case SectionId::kPageFooter:
            return QStringLiteral("页脚");
    }
    return {};
}

// Writes the format name and the current version, so TemplateFromJson accepts its own output;
// every section and the group list are written even when empty.
QByteArray TemplateToJson(const ReportTemplate& report) {
    QJsonObject root;
    root[u"format"] = kFormatName;
    root[u"version"] = ReportTemplate::kFormatVersion;
    root[u"paper"] = QJsonObject{{QStringLiteral("width"), report.paper_mm.width()},
                                 {QStringLiteral("height"), report.paper_mm.height()}};
    if (!report.background.isEmpty()) root[u"background"] = QString::fromLatin1(report.background.toBase64());
    root[u"query"] = report.query;
    QJsonArray parameters;
    for (const ReportParameterDefinition& parameter : report.parameters) {
        parameters.append(QJsonObject{{QStringLiteral("name"), parameter.name},
                                      {QStringLiteral("value"), parameter.value}});
    }
    root[u"parameters"] = parameters;
    root[u"pageHeader"] = SectionToJson(report.page_header);
    QJsonArray groups;
    for (const ReportGroup& group : report.groups) {
        groups.append(QJsonObject{{QStringLiteral("name"), group.name},
                                  {QStringLiteral("byFields"), group.by_fields},
                                  {QStringLiteral("newPage"), group.new_page},
                                  {QStringLiteral("header"), SectionToJson(group.header)},
                                  {QStringLiteral("footer"), SectionToJson(group.footer)}});
    }
    root[u"groups"] = groups;
    root[u"detail"] = SectionToJson(report.detail);
    root[u"pageFooter"] = SectionToJson(report.page_footer);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool TemplateFromJson(const QByteArray& json, ReportTemplate* report, QString* error) {
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse_error);
    const QJsonObject root = document.object();
    // A parse error, a root that is not an object and a different format name all give the same
    // message.
    if (document.isNull() || !document.isObject() || root.value(u"format").toString() != kFormatName) {
        *error = QStringLiteral("不是本程序的模板文件");
        return false;
    }
    // A missing version reads as 0 and fails. A version above kFormatVersion fails with both
    // numbers, so the user knows to upgrade.
    const int version = root.value(u"version").toInt(0);
    if (version < 1) {
        *error = QStringLiteral("模板文件缺少格式版本");
        return false;
    }
    if (version > ReportTemplate::kFormatVersion) {
        *error = QStringLiteral("模板文件的格式版本是 %1，本程序只认识到版本 %2，请升级程序")
                     .arg(version)
                     .arg(ReportTemplate::kFormatVersion);
        return false;
    }
    // Everything is read into result and moved into *report only on success, so a failed read
    // leaves the caller's template as it was.
    ReportTemplate result;
    Reader reader;
    const QJsonObject paper = root.value(u"paper").toObject();
    double width = 0, height = 0;
    // Paper sizes are millimetres from 1 to 5000; a missing key leaves 0, which the next line
    // turns into a missing-size error.
    bool ok =
        reader.Number(paper, u"width", &width, 1, 5000) && reader.Number(paper, u"height", &height, 1, 5000);
    if (ok && (width <= 0 || height <= 0)) ok = reader.Fail(QStringLiteral("缺少纸张尺寸"));
    result.paper_mm = QSizeF(width, height);
    ok = ok && reader.Text(root, u"query", &result.query);
    ok = ok && reader.Bytes(root, u"background", &result.background, QStringLiteral("背景图数据已损坏"));
    // Each step is chained on ok, so after the first failure the loops still run but read and
    // append nothing.
    for (const QJsonValue& item : root.value(u"parameters").toArray()) {
        const QJsonObject object = item.toObject();
        ReportParameterDefinition parameter;
        // A parameter entry that is not an object reads as an empty object, giving a parameter
        // with an empty name and value.
        ok = ok && reader.Text(object, u"name", &parameter.name) &&
             reader.Text(object, u"value", &parameter.value);
        if (ok) result.parameters.append(parameter);
    }
    ok = ok && reader.Section(root, u"pageHeader", &result.page_header) &&
         reader.Section(root, u"detail", &result.detail) &&
         reader.Section(root, u"pageFooter", &result.page_footer);
    const QJsonArray groups = root.value(u"groups").toArray();
    // Only one group is accepted, since Section() takes the group sections from the first group
    // alone.
    if (ok && groups.size() > 1) ok = reader.Fail(QStringLiteral("模板最多只能有一个分组"));
    for (const QJsonValue& item : groups) {
        const QJsonObject object = item.toObject();
        ReportGroup group;
        ok = ok && reader.Text(object, u"name", &group.name) &&
             reader.Text(object, u"byFields", &group.by_fields) &&
             reader.Flag(object, u"newPage", &group.new_page) &&
             reader.Section(object, u"header", &group.header) &&
             reader.Section(object, u"footer", &group.footer);
        if (ok) result.groups.append(group);
    }
    if (!ok) {
        *error = QStringLiteral("模板文件已损坏：") + reader.error;
        return false;
    }
    *report = std::move(result);
    return true;
}

bool ReadTemplateFile(const QString& path, ReportTemplate* report, QString* error, QByteArray* bytes) {
    QFile file(path);
    // A missing file and an unreadable one get separate messages, each naming the path.
    if (!file.exists()) {
        *error = QStringLiteral("模板文件不存在：") + path;
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("模板文件无法读取：") + path;
        return false;
    }
    const QByteArray content = file.readAll();
    if (bytes) *bytes = content;
    QString reason;
    if (!TemplateFromJson(content, report, &reason)) {
        *error = reason + QStringLiteral("：") + path;
        return false;
    }
    return true;
}

bool WriteTemplateFile(const QString& path, const ReportTemplate& report, QString* error) {
    if (!WriteFileAtomically(path, TemplateToJson(report))) {
        *error = QStringLiteral("模板文件无法保存：") + path;
        return false;
    }
    return true;
}

// kTextBoxControlType gives a 40 by 8 mm text box at 12 pt. Any other type number gives a 40 by 20
// mm box with a 0.3 mm border. Both sit at the section's top-left corner.
ReportControl NewControl(int type) {
    ReportControl control;
    if (type == kTextBoxControlType) {
        control.kind = ControlKind::kText;
        control.text = QStringLiteral("文本框");
        control.rect_mm = QRectF(0, 0, 40, 8);
        control.font_size_pt = 12;
    } else {
        control.kind = ControlKind::kBox;
        control.rect_mm = QRectF(0, 0, 40, 20);
        control.border_mm = 0.3;
    }
    return control;
}

}  // namespace oa
