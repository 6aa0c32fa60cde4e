#include "printing/PictureCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QUrl>
#include <cstdio>

#include "platform/HttpClient.h"

namespace oa {
namespace {

// Decoded whole: the header alone would pass a cut-off file.
bool IsPicture(const QByteArray& bytes) {
    return !bytes.isEmpty() && !QImage::fromData(bytes).isNull();
}

bool IsWebAddress(const QString& address) {
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

QString PictureCache::FileOf(const QString& address) const {
    return folder_ + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void PictureCache::Keep(const QString& address, const QByteArray& bytes) const {
    if (!QDir().mkpath(folder_)) return;
    const QString path = FileOf(address);
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.remove();
        return;
    }
    file.close();
    // Renamed over the old one in one step: a reader never sees half a picture.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(part);
}

void PictureCache::Trim() const {
    // Oldest first: a picture's time is when it was last used.
    const QFileInfoList files = QDir(folder_).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo& file : files) total += file.size();
    if (total <= bound_bytes_) return;
    // Down to nine tenths of the bound, so a trim is not needed at every call.
    for (const QFileInfo& file : files) {
        if (total <= bound_bytes_ * 9 / 10) break;
        if (QFile::remove(file.filePath())) total -= file.size();
    }
}

QList<QByteArray> PictureCache::Pictures(HttpClient& http, const QStringList& addresses, int parallelism,
                                         const std::function<void(int, int)>& progress) {
    QHash<QString, QByteArray> known;
    QStringList missing;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& address : addresses) {
        if (address.isEmpty() || known.contains(address)) continue;
        known.insert(address, {});
        if (!IsWebAddress(address)) continue;
        QFile file(FileOf(address));
        QByteArray bytes;
        // Opened for writing only when there (to mark it used): a missing picture leaves no empty file.
        if (file.exists() && file.open(QIODevice::ReadWrite)) bytes = file.readAll();
        if (IsPicture(bytes)) {
            known.insert(address, bytes);
            file.setFileTime(now, QFileDevice::FileModificationTime);  // used now: the last to go
        } else {
            missing.append(address);
        }
    }
    last_requests_ = static_cast<int>(missing.size());
    int done = 0;
    http.SimpleDownloadAll(missing, parallelism, [&](qsizetype i, const QByteArray& body) {
        if (IsPicture(body)) {
            known.insert(missing[i], body);
            // Kept as it arrives; a picture that cannot be kept is fetched again next time.
            Keep(missing[i], body);
        }
        if (progress) progress(++done, last_requests_);
    });
    if (!missing.isEmpty()) Trim();
    QList<QByteArray> pictures;
    pictures.reserve(addresses.size());
    for (const QString& address : addresses) pictures.append(known.value(address));
    return pictures;
}

}  // namespace oa
