// Laying the shipped files (templates, sounds, icons, default settings) into a run directory, and keeping
// them current across upgrades without ever overwriting what the seller changed.
//
// 配置文件/随附文件.txt records, for every file laid in, the checksum of the shipped version it was laid
// from ("base") and of the last newer shipped version the seller was told about ("told"). A file still equal
// to its base is the seller's untouched copy: a newer shipped version replaces it. A file that differs was
// edited (or written by the program, as settings are): it stays, and an edited template is named once per
// newer shipped version.
//
// 配置文件/随附文件校验.txt keeps each file's checksum with its size and times, so a start hashes only the
// files that changed since the last one.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "config/AtomicFile.h"
#include "config/RunDirectory.h"

namespace oa {

namespace {

const QString kManifest = QStringLiteral("配置文件/随附文件.txt");
const QString kChecksumCache = QStringLiteral("配置文件/随附文件校验.txt");

struct Laid {
    QByteArray base;
    QByteArray told;
    bool operator==(const Laid&) const = default;
};

QByteArray Checksum(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool ReadBytes(const QString& path, QByteArray* bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    *bytes = file.readAll();
    return true;
}

// Checksums by path, size and modification times. A file changed within the same clock tick as it was
// hashed could keep its size and times, so a file changed in the last few seconds is never taken from the
// cache (as git treats a "racily clean" entry).
class ChecksumCache {
  public:
    explicit ChecksumCache(const QString& path) : path_(path) {
        QByteArray bytes;
        if (!ReadBytes(path, &bytes)) return;
        for (const QByteArray& line : bytes.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() != 4) continue;
            known_.insert(QString::fromUtf8(fields[3]), {fields[0], fields[1], fields[2]});
        }
    }

    // The file's checksum; empty when it cannot be read.
    QByteArray Sum(const QString& file) {
        const Entry stamp = Stamp(file);
        const auto found = known_.constFind(file);
        if (found != known_.constEnd() && found->size == stamp.size && found->times == stamp.times &&
            !found->sum.isEmpty()) {
            kept_.insert(file, *found);
            return found->sum;
        }
        QByteArray bytes;
        if (!ReadBytes(file, &bytes)) return {};
        return Put(file, Checksum(bytes));
    }
    // Records a checksum of the file as it stands now (just written), unless it changed too recently.
    QByteArray Put(const QString& file, const QByteArray& sum) {
        Entry stamp = Stamp(file);
        stamp.sum = sum;
        if (stamp.settled) kept_.insert(file, stamp);
        return sum;
    }
    bool Save() const {
        if (kept_ == known_) return true;
        QByteArray bytes;
        for (auto it = kept_.constBegin(); it != kept_.constEnd(); ++it)
            bytes += it->size + '\t' + it->times + '\t' + it->sum + '\t' + it.key().toUtf8() + '\n';
        return WriteFileAtomically(path_, bytes);
    }

  private:
    struct Entry {
        QByteArray size;
        QByteArray times;  // modification and status change, in milliseconds
        QByteArray sum;
        bool settled = true;
        bool operator==(const Entry& other) const {
            return size == other.size && times == other.times && sum == other.sum;
        }
    };
    static Entry Stamp(const QString& file) {
        const QFileInfo info(file);
        const qint64 modified = info.lastModified().toMSecsSinceEpoch();
        const qint64 changed = info.metadataChangeTime().toMSecsSinceEpoch();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        return {QByteArray::number(info.size()),
                QByteArray::number(modified) + ':' + QByteArray::number(changed),
                {},
                std::max(modified, changed) < now - 3000};
    }

    QString path_;
    QHash<QString, Entry> known_;
    QHash<QString, Entry> kept_;  // the entries of the files seen this time
};

// One line per file: base, told and the path below the run directory, tab-separated.
QHash<QString, Laid> ReadManifest(const QString& path) {
    QHash<QString, Laid> laid;
    QByteArray bytes;
    if (!ReadBytes(path, &bytes)) return laid;
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3) continue;
        laid.insert(QString::fromUtf8(fields[2]), {fields[0], fields[1]});
    }
    return laid;
}

bool WriteManifest(const QString& path, const QHash<QString, Laid>& laid) {
    QStringList paths = laid.keys();
    paths.sort();
    QByteArray bytes;
    for (const QString& relative : paths) {
        const Laid& entry = laid[relative];
        bytes += entry.base + '\t' + entry.told + '\t' + relative.toUtf8() + '\n';
    }
    return WriteFileAtomically(path, bytes);
}

bool IsTemplate(const QString& relative) {
    return relative.endsWith(QStringLiteral(".grf"));
}

}  // namespace

bool SeedRunDirectory(const QString& root, const QString& share_dir, QStringList* newer_shipped) {
    const QDir share(share_dir);
    if (!share.exists(QStringLiteral("配置文件"))) return false;
    bool ok = QDir().mkpath(root + QStringLiteral("/用户"));
    const QString manifest_path = root + QLatin1Char('/') + kManifest;
    const QHash<QString, Laid> before = ReadManifest(manifest_path);
    QHash<QString, Laid> laid = before;
    ChecksumCache sums(root + QLatin1Char('/') + kChecksumCache);
    for (const QString& top : {QStringLiteral("配置文件"), QStringLiteral("快递模板")}) {
        ok = QDir().mkpath(root + QLatin1Char('/') + top) && ok;
        QDirIterator it(share.filePath(top), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo source(it.next());
            const QString relative = share.relativeFilePath(source.filePath());
            const QString target = root + QLatin1Char('/') + relative;
            if (source.isDir()) {
                ok = QDir().mkpath(target) && ok;
                continue;
            }
            const QByteArray shipped_sum = sums.Sum(source.filePath());
            if (shipped_sum.isEmpty()) {
                ok = false;
                continue;
            }
            const bool exists = QFileInfo::exists(target);
            const QByteArray current_sum = exists ? sums.Sum(target) : QByteArray();
            if (exists && current_sum.isEmpty()) continue;  // unreadable: the seller's, left alone
            const auto known = laid.constFind(relative);
            if (!exists || current_sum == shipped_sum ||
                (known != laid.constEnd() && current_sum == known->base && shipped_sum != known->base)) {
                // Missing, already the shipped version, or an untouched copy of an older one.
                if (current_sum != shipped_sum) {
                    QByteArray shipped;
                    const bool copied =
                        ReadBytes(source.filePath(), &shipped) && WriteFileAtomically(target, shipped);
                    if (copied) sums.Put(target, Checksum(shipped));
                    ok = copied && ok;
                }
                laid.insert(relative, {shipped_sum, shipped_sum});
                continue;
            }
            // Edited. A file laid by a version before this record was kept counts as edited: nothing says
            // it is not, so it is named once and kept.
            const bool unknown = known == laid.constEnd();
            const Laid entry = unknown ? Laid{} : *known;
            if (newer_shipped && IsTemplate(relative) && shipped_sum != entry.base &&
                shipped_sum != entry.told)
                newer_shipped->append(relative);
            // Only a caller that tells the seller marks the version told (a timer's run must not swallow it),
            // and a file without a record stays without one until then.
            if (newer_shipped) laid.insert(relative, {unknown ? shipped_sum : entry.base, shipped_sum});
        }
    }
    if (laid != before) ok = WriteManifest(manifest_path, laid) && ok;
    sums.Save();  // only a cache: a start that cannot write it hashes again next time
    return ok;
}

}  // namespace oa
