/*
 * Learns, per font, which code points draw with the same glyph as a character a user types, and
 * rewrites ToUnicode CMaps line by line so those glyphs read as that character. Repair hands that
 * rewrite to the print library, which applies it to each ToUnicode map the file's pages use.
 */
#include "printing/report/PdfTextLayer.h"

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <algorithm>
#include <cctype>

#include "printing/library/PrintLibrary.h"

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

// Returns one glyph index per code point of the range, 0 where the font has none, or an empty list
// when the font cannot map them.
QList<quint32> Glyphs(const QRawFont& font, Range range) {
    QList<QChar> chars;
    for (uint c = range.first; c <= range.last; ++c) chars.append(QChar(char16_t(c)));
    QList<quint32> glyphs(chars.size());
    int count = static_cast<int>(glyphs.size());
    if (!font.glyphIndexesForChars(chars.constData(), count, glyphs.data(), &count)) return {};
    return glyphs;
}

// Example: where the font draws U+0009 with the same glyph as U+0020, preferred gets 0x0009 →
// 0x0020. An invalid font adds nothing, and each call only inserts, so a later font can add to or
// overwrite what an earlier one taught.
void Learn(const QRawFont& font, QHash<char16_t, char16_t>& preferred) {
    if (!font.isValid()) return;
    for (const Alias& alias : Aliases()) {
        // Built from the meant ranges in order, keeping the first code point seen per glyph. The
        // lowest code point wins, and for the radicals the U+4E00 block wins over U+3400.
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
            // Glyph 0 is the missing glyph that every absent character shares, so it never counts
            // as drawn alike.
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
    // One QFont can resolve to different faces for Chinese and for Latin text, so both are
    // learned.
    Learn(QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese), preferred_);
    Learn(QRawFont::fromFont(font, QFontDatabase::Latin), preferred_);
}

// Destinations are the third and later <hex> of a bfrange line and the second of a bfchar line. A range
// whose single destination counts up over several codes is left as it is.
QByteArray PdfTextLayer::RewriteCMap(const QByteArray& cmap) const {
    QByteArray out;
    out.reserve(cmap.size());
    // Tracks whether the line sits inside a bfrange or bfchar block. Lines outside both, and the
    // begin and end lines themselves, are copied unchanged.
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
        // Each <hex> token is recorded by where its digits start and how many there are. A < that
        // is not closed by > right after its hex digits is skipped.
        for (qsizetype at = line.indexOf('<'); at >= 0; at = line.indexOf('<', at + 1)) {
            qsizetype end = at + 1;
            while (end < line.size() && IsHex(line[end])) ++end;
            if (end < line.size() && line[end] == '>') tokens.append({at + 1, end - at - 1});
        }
        const qsizetype first_destination = block == Block::kRange ? 2 : 1;
        // Example: the bfrange line "<0003> <0003> <0009>" starts and ends on the same code, so
        // with tab mapped to space it becomes "<0003> <0003> <0020>". The line "<0003> <0005>
        // <0009>" stays unchanged. In the array form, every destination is rewritten.
        const bool single_code = block == Block::kChar || in_array ||
                                 (tokens.size() >= 2 && line.mid(tokens[0].first, tokens[0].second) ==
                                                            line.mid(tokens[1].first, tokens[1].second));
        QByteArray rewritten = line;
        for (qsizetype i = first_destination; single_code && i < tokens.size(); ++i) {
            const auto [start, length] = tokens[i];
            if (length != 4) continue;  // a pair of surrogates or a ligature: no alias there
            // The replacement is always four hex digits, so the line keeps its length and the
            // offsets recorded for later tokens stay valid.
            const char16_t code = char16_t(line.mid(start, 4).toUShort(nullptr, 16));
            const char16_t meant = Preferred(code);
            if (meant != code)
                rewritten.replace(start, 4, QByteArray::number(meant, 16).toUpper().rightJustified(4, '0'));
        }
        out.append(rewritten);
    }
    return out;
}

bool PdfTextLayer::Repair(const QString& path, QString* error) const {
    // With nothing learned no map would change, so the file is left untouched and the library is
    // never loaded.
    if (preferred_.isEmpty()) return true;
    QString why;
    const PrintLibrary* library = LoadPrintLibrary(&why);
    if (!library) {
        if (error) *error = QStringLiteral("PDF 文字层无法写入：") + why;
        return false;
    }
    return library->repair_to_unicode(
        path, [this](const QByteArray& cmap) { return RewriteCMap(cmap); }, error);
}

}  // namespace oa
