#include "config/IniFile.h"

#include <QFile>
#include <QStringDecoder>

#include "common/TextCodec.h"
#include "config/AtomicFile.h"

namespace oa {
namespace {

// Leading blanks and control characters of names are ignored, as the profile functions do.
QString StripLeading(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= 0x20) ++i;
    return text.mid(i);
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString DecodeFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    return DecodeGb18030(bytes);
}

// A value is one line: a line break inside it would cut the file's structure.
QString OneLine(QString value) {
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

QString Unquote(const QString& value) {
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

IniDocument IniDocument::Load(const QString& path) {
    QFile file(StripLeading(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return Parse(file.readAll());
}

IniDocument IniDocument::Parse(const QByteArray& bytes) {
    IniDocument document;
    QString text = DecodeFile(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList raw_lines = text.split(QLatin1Char('\n'));
    if (!raw_lines.isEmpty() && raw_lines.back().isEmpty()) raw_lines.removeLast();
    for (const QString& raw : raw_lines) {
        Line line;
        line.raw = raw;
        const QString trimmed = raw.trimmed();
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (trimmed.startsWith(QLatin1Char('[')) && close > 0) {
            line.kind = Line::Kind::kSection;
            line.name = trimmed.mid(1, close - 1).trimmed();
        } else if (equals > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            line.kind = Line::Kind::kEntry;
            line.name = trimmed.left(equals).trimmed();
            line.value = Unquote(trimmed.mid(equals + 1).trimmed());
        }
        document.lines_.append(line);
    }
    return document;
}

qsizetype IniDocument::FindSection(const QString& section) const {
    const QString name = StripLeading(section).trimmed();
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Kind::kSection && SameName(lines_[i].name, name)) return i;
    }
    return -1;
}

qsizetype IniDocument::SectionEnd(qsizetype header) const {
    qsizetype end = header + 1;
    while (end < lines_.size() && lines_[end].kind != Line::Kind::kSection) ++end;
    return end;
}

qsizetype IniDocument::FindEntry(qsizetype header, const QString& key) const {
    const QString name = StripLeading(key).trimmed();
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Line::Kind::kEntry && SameName(lines_[i].name, name)) return i;
    }
    return -1;
}

QString IniDocument::Value(const QString& section, const QString& key, const QString& fallback) const {
    const qsizetype header = FindSection(section);
    if (header < 0) return fallback;
    const qsizetype entry = FindEntry(header, key);
    return entry < 0 ? fallback : lines_[entry].value;
}

bool IniDocument::Contains(const QString& section, const QString& key) const {
    const qsizetype header = FindSection(section);
    return header >= 0 && FindEntry(header, key) >= 0;
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
    Line entry;
    entry.kind = Line::Kind::kEntry;
    entry.name = StripLeading(key).trimmed();
    entry.value = OneLine(value);
    entry.raw = entry.name + QLatin1Char('=') + entry.value;

    qsizetype header = FindSection(section);
    if (header < 0) {
        Line head;
        head.kind = Line::Kind::kSection;
        head.name = StripLeading(section).trimmed();
        head.raw = QLatin1Char('[') + head.name + QLatin1Char(']');
        lines_.append(head);
        lines_.append(entry);
        return;
    }
    const qsizetype existing = FindEntry(header, key);
    if (existing >= 0) {
        entry.name = lines_[existing].name;  // keep the spelling already in the file
        entry.raw = entry.name + QLatin1Char('=') + entry.value;
        lines_[existing] = entry;
        return;
    }
    // After the section's last non-blank line, so blank separators stay between sections.
    qsizetype at = SectionEnd(header);
    while (at > header + 1 && lines_[at - 1].kind == Line::Kind::kOther &&
           lines_[at - 1].raw.trimmed().isEmpty())
        --at;
    lines_.insert(at, entry);
}

bool IniDocument::RemoveSection(const QString& section) {
    const qsizetype header = FindSection(section);
    if (header < 0) return false;
    lines_.remove(header, SectionEnd(header) - header);
    return true;
}

bool IniDocument::RemoveKey(const QString& section, const QString& key) {
    const qsizetype header = FindSection(section);
    if (header < 0) return false;
    const qsizetype entry = FindEntry(header, key);
    if (entry < 0) return false;
    lines_.remove(entry);
    return true;
}

QStringList IniDocument::SectionNames() const {
    QStringList names;
    for (const Line& line : lines_) {
        if (line.kind != Line::Kind::kSection) continue;
        if (!names.contains(line.name, Qt::CaseInsensitive)) names.append(line.name);
    }
    return names;
}

QStringList IniDocument::Keys(const QString& section) const {
    QStringList keys;
    const qsizetype header = FindSection(section);
    if (header < 0) return keys;
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Line::Kind::kEntry && !keys.contains(lines_[i].name, Qt::CaseInsensitive))
            keys.append(lines_[i].name);
    }
    return keys;
}

QByteArray IniDocument::Serialize() const {
    QString text;
    for (const Line& line : lines_) text += line.raw + QLatin1String("\r\n");
    return EncodeGb18030(text);
}

bool IniDocument::Save(const QString& path, FileAccess access) const {
    return WriteFileAtomically(StripLeading(path), Serialize(), access);
}

bool IsIniSafeName(const QString& name) {
    if (name.isEmpty() || name.trimmed() != name) return false;
    if (name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#'))) return false;
    for (const QChar c : name) {
        // A control character (C0 or DEL) would let a name stand for another one once written.
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QString ReadIni(const QString& path, const QString& section, const QString& key, const QString& fallback) {
    return IniDocument::Load(path).Value(section, key, fallback);
}

bool WriteIni(const QString& path, const QString& section, const QString& key, const QString& value,
              FileAccess access) {
    IniDocument document = IniDocument::Load(path);
    document.SetValue(section, key, value);
    return document.Save(path, access);
}

bool DeleteIniSection(const QString& path, const QString& section) {
    IniDocument document = IniDocument::Load(path);
    if (!document.RemoveSection(section)) return true;
    return document.Save(path);
}

QStringList IniSectionNames(const QString& path) {
    return IniDocument::Load(path).SectionNames();
}

}  // namespace oa
