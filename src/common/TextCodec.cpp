#include "common/TextCodec.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <memory>

namespace oa {
namespace {

constexpr const char* kGb18030 = "GB18030";
constexpr const char* kBig5 = "Big5";

// Bytes one code point takes in GB18030.
qsizetype CodePointBytes(QStringView code_point) {
    if (code_point.size() == 1 && code_point.front().unicode() < 0x80) return 1;
    // One converter per thread: opening one per code point cost more than the whole waybill list else.
    thread_local QStringEncoder encoder(kGb18030, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(code_point);
    return bytes.size();
}

// The text split into whole code points (a surrogate pair stays together).
QList<QStringView> CodePoints(QStringView text) {
    QList<QStringView> points;
    points.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        points.append(text.mid(i, n));
        i += n;
    }
    return points;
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
    QStringEncoder encoder(kGb18030);
    const QByteArray bytes = encoder.encode(text);
    return bytes.size();
}

QString GbkByteFront(QStringView text, qsizetype max_bytes) {
    qsizetype used = 0;
    qsizetype end = 0;
    for (QStringView point : CodePoints(text)) {
        used += CodePointBytes(point);
        if (used > max_bytes) break;
        end += point.size();
    }
    return text.left(end).toString();
}

QString GbkByteBack(QStringView text, qsizetype max_bytes) {
    const QList<QStringView> points = CodePoints(text);
    qsizetype used = 0;
    qsizetype length = 0;
    for (auto it = points.crbegin(); it != points.crend(); ++it) {
        used += CodePointBytes(*it);
        if (used > max_bytes) break;
        length += it->size();
    }
    return text.right(length).toString();
}

}  // namespace oa
