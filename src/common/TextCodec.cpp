#include "common/TextCodec.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <memory>

namespace oa {
namespace {

constexpr const char* kGb18030 = "GB18030";
constexpr const char* kBig5 = "Big5";

// Bytes one code point takes in GB18030: one for ASCII, four for every code point beyond the BMP, and
// for the rest what the encoder gives, asked once per thread and character (the address checks of a
// waybill list ask for thousands).
qsizetype CodePointBytes(QStringView code_point) {
    const char16_t unit = code_point.front().unicode();
    if (code_point.size() == 1 && unit < 0x80) return 1;
    if (code_point.size() == 2) return 4;
    thread_local std::array<quint8, 0x10000> known{};
    quint8& bytes = known[unit];
    if (bytes == 0) {
        thread_local QStringEncoder encoder(kGb18030, QStringConverter::Flag::Stateless);
        const QByteArray encoded = encoder.encode(code_point);
        bytes = static_cast<quint8>(encoded.size());
    }
    return bytes;
}

// The length in UTF-16 units of the code point at i (a surrogate pair stays together).
qsizetype PointAt(QStringView text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// The length of the code point ending just before end.
qsizetype PointBefore(QStringView text, qsizetype end) {
    return text[end - 1].isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate() ? 2 : 1;
}

}  // namespace

QByteArray EncodeGb18030(QStringView text) {
    QStringEncoder encoder(kGb18030);
    return encoder.encode(text);
}

QString DecodeGb18030(QByteArrayView bytes) {
    QStringDecoder decoder(kGb18030);
    return decoder.decode(bytes);
}

QByteArray EncodeBig5(QStringView text) {
    QStringEncoder encoder(kBig5);
    return encoder.encode(text);
}

QString DecodeBig5(QByteArrayView bytes) {
    QStringDecoder decoder(kBig5);
    return decoder.decode(bytes);
}

QString ToSimplified(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(
        icu::Transliterator::createInstance("Traditional-Simplified", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !transliterator) return text;
    icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()),
                               static_cast<int32_t>(text.size()));
    transliterator->transliterate(unicode);
    return QString(reinterpret_cast<const QChar*>(unicode.getBuffer()), unicode.length());
}

QString Big5ToGbkSimplified(QByteArrayView big5) {
    return ToSimplified(DecodeBig5(big5));
}

qsizetype GbkByteLength(QStringView text) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = PointAt(text, i);
        bytes += CodePointBytes(text.sliced(i, n));
        i += n;
    }
    return bytes;
}

QStringView GbkByteFront(QStringView text, qsizetype max_bytes) {
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const qsizetype n = PointAt(text, end);
        used += CodePointBytes(text.sliced(end, n));
        if (used > max_bytes) break;
        end += n;
    }
    return text.left(end);
}

QStringView GbkByteBack(QStringView text, qsizetype max_bytes) {
    qsizetype used = 0;
    qsizetype start = text.size();
    while (start > 0) {
        const qsizetype n = PointBefore(text, start);
        used += CodePointBytes(text.sliced(start - n, n));
        if (used > max_bytes) break;
        start -= n;
    }
    return text.sliced(start);
}

}  // namespace oa
