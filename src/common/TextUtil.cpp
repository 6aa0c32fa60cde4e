#include "common/TextUtil.h"

#include <algorithm>

namespace oa {

QString TextBetween(const QString& source, const QString& left, const QString& right) {
    if (left.isEmpty() || right.isEmpty()) return {};
    const qsizetype start = source.indexOf(left);
    if (start < 0) return {};
    const qsizetype from = start + left.size();
    const qsizetype end = source.indexOf(right, from);
    if (end < 0) return {};
    return source.mid(from, end - from);
}

QString ReplaceEach(QString text, const QList<Replacement>& pairs, Qt::CaseSensitivity sensitivity) {
    for (const Replacement& pair : pairs) {
        if (!pair.first.isEmpty()) text.replace(pair.first, pair.second, sensitivity);
    }
    return text;
}

QString PercentEncode(const QString& text) {
    // Qt leaves the unreserved characters as they are unless they are named for encoding.
    static const QByteArray kUnreserved =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArray(), kUnreserved));
}

// QChar::isSpace covers the Unicode space separators, U+3000 among them.
QString WithoutFormatControls(QString text) {
    text.removeIf([](QChar c) { return c.unicode() >= 0xAD && c.category() == QChar::Other_Format; });
    return text;
}

QString TrimBlanks(const QString& text) {
    return text.trimmed();
}

qsizetype IndexOfShort(QStringView text, QStringView needle, qsizetype from) {
    if (needle.isEmpty()) return from <= text.size() ? from : -1;
    const QChar first = needle.front();
    for (qsizetype at = std::max<qsizetype>(from, 0); at + needle.size() <= text.size(); ++at) {
        if (text[at] == first && std::equal(needle.begin() + 1, needle.end(), text.begin() + at + 1))
            return at;
    }
    return -1;
}

void RemoveAll(QString& text, QStringView needle) {
    if (needle.isEmpty()) return;
    qsizetype found = IndexOfShort(text, needle);
    if (found < 0) return;
    QChar* out = text.data() + found;  // detaches once, and only when there is something to remove
    const QChar* const begin = text.constData();
    qsizetype from = found + needle.size();
    while ((found = IndexOfShort(QStringView(begin, text.size()), needle, from)) >= 0) {
        out = std::copy(begin + from, begin + found, out);
        from = found + needle.size();
    }
    out = std::copy(begin + from, begin + text.size(), out);
    text.truncate(out - begin);
}

TextParts SplitParts(QStringView text, QChar separator) {
    TextParts parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != separator) continue;
        parts.append(text.sliced(start, i - start));
        start = i + 1;
    }
    parts.append(text.sliced(start));
    return parts;
}

TextParts SplitParts(QStringView text, QStringView separator) {
    if (separator.isEmpty()) return {text};
    if (separator.size() == 1) return SplitParts(text, separator.front());
    TextParts parts;
    qsizetype start = 0;
    for (qsizetype at = IndexOfShort(text, separator); at >= 0; at = IndexOfShort(text, separator, start)) {
        parts.append(text.sliced(start, at - start));
        start = at + separator.size();
    }
    parts.append(text.sliced(start));
    return parts;
}

}  // namespace oa
