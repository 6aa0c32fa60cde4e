#include "printing/PictureCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QImageReader>

#include "config/AtomicFile.h"
#include "platform/HttpClient.h"

namespace oa {
namespace {

bool IsPicture(const QByteArray& bytes) {
    if (bytes.isEmpty()) return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).canRead();
}

}  // namespace

QString PictureCache::FileOf(const QString& address) const {
    return folder_ + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QList<QByteArray> PictureCache::Pictures(HttpClient& http, const QStringList& addresses, int parallelism,
                                         const std::function<void(int, int)>& progress) {
    QHash<QString, QByteArray> known;
    QStringList missing;
    for (const QString& address : addresses) {
        if (address.isEmpty() || known.contains(address)) continue;
        QFile file(FileOf(address));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        if (IsPicture(bytes)) {
            known.insert(address, bytes);
        } else {
            known.insert(address, {});
            missing.append(address);
        }
    }
    last_requests_ = static_cast<int>(missing.size());
    int done = 0;
    const QList<QByteArray> fetched =
        http.SimpleDownloadAll(missing, parallelism, [&](qsizetype, const QByteArray&) {
            if (progress) progress(++done, last_requests_);
        });
    for (qsizetype i = 0; i < missing.size(); ++i) {
        if (!IsPicture(fetched[i])) continue;
        known.insert(missing[i], fetched[i]);
        // A picture that cannot be kept is fetched again next time; the print goes on.
        WriteFileAtomically(FileOf(missing[i]), fetched[i]);
    }
    QList<QByteArray> pictures;
    pictures.reserve(addresses.size());
    for (const QString& address : addresses) pictures.append(known.value(address));
    return pictures;
}

}  // namespace oa
