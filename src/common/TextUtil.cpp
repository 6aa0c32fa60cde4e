#include "common/TextUtil.h"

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
QString TrimBlanks(const QString& text) {
    return text.trimmed();
}

}  // namespace oa
