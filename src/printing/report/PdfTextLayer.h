#pragma once

#include <QHash>
#include <QString>

class QFont;

namespace oa {

// The text a PDF viewer copies and searches. Qt's PDF writer names each embedded glyph by the lowest code
// point the font maps to it, so where a font draws two characters alike the text layer reads the wrong
// one: 文 as the Kangxi radical ⽂, 黄 as ⻩, a space as a tab. Repair rewrites a finished PDF's ToUnicode
// maps so those glyphs read as the characters a user types.
class PdfTextLayer {
  public:
    // Learns which characters the font draws alike, for Chinese and for Latin text.
    void AddFont(const QFont& font);
    // Repairs the file in place: the rewritten maps are appended as an incremental update (a failed append
    // is cut off again); false with a message when it cannot.
    bool Repair(const QString& path, QString* error) const;

    // The character a user types for a code point the font draws alike; the code point itself otherwise.
    char16_t Preferred(char16_t code_point) const { return preferred_.value(code_point, code_point); }
    // One ToUnicode CMap with every destination replaced by its preferred character.
    QByteArray RewriteCMap(const QByteArray& cmap) const;

  private:
    QHash<char16_t, char16_t> preferred_;
};

}  // namespace oa
