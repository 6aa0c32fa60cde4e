#include "printing/report/PdfTextLayer.h"

// qpdf: std::shared_ptr throughout, without the transition warnings.
#define POINTERHOLDER_TRANSITION 4

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <algorithm>
#include <cctype>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <stdexcept>

namespace oa {
namespace {

struct Range {
    char16_t first;
    char16_t last;
};

// Code points that share a glyph with a character below them in another block, and where to look for the
// character a user means: controls (a tab drawn as a space) and the radical blocks (drawn as ideographs).
struct Alias {
    Range aliases;
    QList<Range> meant;
};
const QList<Alias>& Aliases() {
    static const QList<Alias> aliases = {
        {{0x0000, 0x001F}, {{0x0020, 0x007E}}},
        {{0x2E80, 0x2FDF}, {{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}}},
    };
    return aliases;
}

QList<quint32> Glyphs(const QRawFont& font, Range range) {
    QList<QChar> chars;
    for (uint c = range.first; c <= range.last; ++c) chars.append(QChar(char16_t(c)));
    QList<quint32> glyphs(chars.size());
    int count = static_cast<int>(glyphs.size());
    if (!font.glyphIndexesForChars(chars.constData(), count, glyphs.data(), &count)) return {};
    return glyphs;
}

void Learn(const QRawFont& font, QHash<char16_t, char16_t>& preferred) {
    if (!font.isValid()) return;
    for (const Alias& alias : Aliases()) {
        QHash<quint32, char16_t> meant_by_glyph;
        for (const Range& range : alias.meant) {
            const QList<quint32> glyphs = Glyphs(font, range);
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                if (glyphs[i] != 0 && !meant_by_glyph.contains(glyphs[i]))
                    meant_by_glyph.insert(glyphs[i], char16_t(range.first + i));
        }
        const QList<quint32> glyphs = Glyphs(font, alias.aliases);
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const auto meant = meant_by_glyph.constFind(glyphs[i]);
            if (glyphs[i] != 0 && meant != meant_by_glyph.cend())
                preferred.insert(char16_t(alias.aliases.first + i), *meant);
        }
    }
}

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

void PdfTextLayer::AddFont(const QFont& font) {
    Learn(QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese), preferred_);
    Learn(QRawFont::fromFont(font, QFontDatabase::Latin), preferred_);
}

// Destinations are the third and later <hex> of a bfrange line and the second of a bfchar line. A range
// whose single destination counts up over several codes is left as it is.
QByteArray PdfTextLayer::RewriteCMap(const QByteArray& cmap) const {
    QByteArray out;
    out.reserve(cmap.size());
    enum class Block { kNone, kRange, kChar } block = Block::kNone;
    for (const QByteArray& line : cmap.split('\n')) {
        if (!out.isEmpty()) out.append('\n');
        const QByteArray trimmed = line.trimmed();
        if (trimmed.endsWith("beginbfrange")) block = Block::kRange;
        if (trimmed.endsWith("beginbfchar")) block = Block::kChar;
        if (trimmed == "endbfrange" || trimmed == "endbfchar" || block == Block::kNone ||
            trimmed.endsWith("beginbfrange") || trimmed.endsWith("beginbfchar")) {
            if (trimmed == "endbfrange" || trimmed == "endbfchar") block = Block::kNone;
            out.append(line);
            continue;
        }
        const bool in_array = line.contains('[');
        QList<std::pair<qsizetype, qsizetype>> tokens;  // start of the digits, their count
        for (qsizetype at = line.indexOf('<'); at >= 0; at = line.indexOf('<', at + 1)) {
            qsizetype end = at + 1;
            while (end < line.size() && IsHex(line[end])) ++end;
            if (end < line.size() && line[end] == '>') tokens.append({at + 1, end - at - 1});
        }
        const qsizetype first_destination = block == Block::kRange ? 2 : 1;
        const bool single_code = block == Block::kChar || in_array ||
                                 (tokens.size() >= 2 && line.mid(tokens[0].first, tokens[0].second) ==
                                                            line.mid(tokens[1].first, tokens[1].second));
        QByteArray rewritten = line;
        for (qsizetype i = first_destination; single_code && i < tokens.size(); ++i) {
            const auto [start, length] = tokens[i];
            if (length != 4) continue;  // a pair of surrogates or a ligature: no alias there
            const char16_t code = char16_t(line.mid(start, 4).toUShort(nullptr, 16));
            const char16_t meant = Preferred(code);
            if (meant != code)
                rewritten.replace(start, 4, QByteArray::number(meant, 16).toUpper().rightJustified(4, '0'));
        }
        out.append(rewritten);
    }
    return out;
}

namespace {

// The offset the file's last "startxref" names: where its newest cross-reference section starts.
qint64 LastXrefOffset(QFile& file) {
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    file.seek(file.size() - tail);
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0) throw std::runtime_error("no startxref");
    bool ok = false;
    const qint64 offset = end.mid(at + 9).trimmed().split('\n').front().trimmed().toLongLong(&ok);
    if (!ok) throw std::runtime_error("unreadable startxref");
    return offset;
}

struct NewStream {
    QPDFObjGen id;
    QByteArray data;
};

// The repaired maps appended to the file as an incremental update: each stream as a new revision of its
// object, a cross-reference section naming them, and a trailer pointing back at the file's own. The pages
// and their content are left as written, so the repair costs the maps, not the file.
QByteArray IncrementalUpdate(QPDF& pdf, const QList<NewStream>& streams, qint64 file_size,
                             qint64 previous_xref) {
    QByteArray update = "\n";
    QList<std::pair<QPDFObjGen, qint64>> offsets;
    for (const NewStream& stream : streams) {
        offsets.append({stream.id, file_size + update.size()});
        update += QByteArray::number(stream.id.getObj()) + ' ' + QByteArray::number(stream.id.getGen()) +
                  " obj\n<< /Length " + QByteArray::number(stream.data.size()) + " >>\nstream\n" +
                  stream.data + "\nendstream\nendobj\n";
    }
    std::sort(offsets.begin(), offsets.end(),
              [](const auto& a, const auto& b) { return a.first.getObj() < b.first.getObj(); });
    const qint64 xref = file_size + update.size();
    update += "xref\n";
    for (const auto& [id, offset] : offsets)
        update += QByteArray::number(id.getObj()) + " 1\n" +
                  QByteArray::number(offset).rightJustified(10, '0') + ' ' +
                  QByteArray::number(id.getGen()).rightJustified(5, '0') + " n \n";
    QPDFObjectHandle trailer = pdf.getTrailer();
    update += "trailer\n<< /Size " + QByteArray::number(trailer.getKey("/Size").getIntValue());
    for (const char* key : {"/Root", "/Info", "/ID"})
        if (trailer.hasKey(key))
            update += QByteArray(" ") + key + ' ' + QByteArray::fromStdString(trailer.getKey(key).unparse());
    update += " /Prev " + QByteArray::number(previous_xref) + " >>\nstartxref\n" + QByteArray::number(xref) +
              "\n%%EOF\n";
    return update;
}

}  // namespace

bool PdfTextLayer::Repair(const QString& path, QString* error) const {
    if (preferred_.isEmpty()) return true;
    QFile file(path);
    qint64 size = -1;
    try {
        if (!file.open(QIODevice::ReadWrite)) throw std::runtime_error(file.errorString().toStdString());
        // Read from memory: from the file, qpdf seeks and reads once per object, tens of thousands of calls
        // for a few hundred pages.
        const QByteArray content = file.readAll();
        QPDF pdf;
        pdf.processMemoryFile(QFile::encodeName(path).constData(), content.constData(),
                              static_cast<size_t>(content.size()));
        // Only the fonts the pages use: the writer keeps one font object per font, shared by every page.
        QList<NewStream> repaired;
        std::set<QPDFObjGen> seen;
        for (QPDFObjectHandle page : pdf.getAllPages()) {
            QPDFObjectHandle fonts =
                QPDFPageObjectHelper(page).getAttribute("/Resources", false).getKey("/Font");
            if (!fonts.isDictionary()) continue;
            for (const std::string& name : fonts.getKeys()) {
                QPDFObjectHandle cmap = fonts.getKey(name).getKey("/ToUnicode");
                if (!cmap.isStream() || !cmap.isIndirect() || !seen.insert(cmap.getObjGen()).second) continue;
                const std::shared_ptr<Buffer> data = cmap.getStreamData(qpdf_dl_generalized);
                const QByteArray before(reinterpret_cast<const char*>(data->getBuffer()),
                                        static_cast<qsizetype>(data->getSize()));
                const QByteArray after = RewriteCMap(before);
                if (after != before) repaired.append({cmap.getObjGen(), after});
            }
        }
        if (repaired.isEmpty()) return true;
        size = file.size();
        const QByteArray update = IncrementalUpdate(pdf, repaired, size, LastXrefOffset(file));
        file.seek(size);
        if (file.write(update) != update.size() || !file.flush())
            throw std::runtime_error(file.errorString().toStdString());
        return true;
    } catch (const std::exception& e) {
        // A failed append is taken back, so the rendered file stays as it was.
        if (size >= 0) file.resize(size);
        if (error) *error = QStringLiteral("PDF 文字层无法写入：") + QString::fromStdString(e.what());
        return false;
    }
}

}  // namespace oa
