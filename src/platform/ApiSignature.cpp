#include "platform/ApiSignature.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <algorithm>

namespace oa {
namespace {

QByteArray LowBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) bytes.append(static_cast<char>(c.unicode() & 0xFF));
    return bytes;
}

}  // namespace

void DropEmptyParams(ParamList* params) {
    params->removeIf(
        [](const QPair<QString, QString>& pair) { return pair.first.isEmpty() || pair.second.isEmpty(); });
}

QString SignatureOf(const QString& path, const QString& secret, const ParamList& params) {
    QStringList texts;
    for (const auto& [name, value] : params) {
        if (!name.isEmpty() && !value.isEmpty()) texts.append(name + value);
    }
    // Compared in lower case, code unit by code unit, a shorter text first when it starts the other.
    std::sort(texts.begin(), texts.end(),
              [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    QString message = path;
    while (message.startsWith(QLatin1Char('/'))) message.remove(0, 1);
    message += texts.join(QString());
    const QByteArray digest =
        QMessageAuthenticationCode::hash(LowBytes(message), LowBytes(secret), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex()).toUpper();
}

QString SignRequest(const QString& path, const QString& secret, ParamList* params) {
    DropEmptyParams(params);
    return QStringLiteral("_aop_signature=") + SignatureOf(path, secret, *params);
}

}  // namespace oa
