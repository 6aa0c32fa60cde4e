#include "config/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace oa {

namespace {

constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kSharedFile = kOwnerOnlyFile | QFile::ReadGroup | QFile::ReadOther;

}  // namespace

bool MakeOwnerOnlyFolder(const QString& path) {
    const QString folder = QDir::cleanPath(path);
    if (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (!QDir().mkpath(parent)) return false;
        // Created with its mode, not changed after: no moment in which others may look in.
        if (!QDir().mkdir(folder, kOwnerOnlyFolder) && !QFileInfo(folder).isDir()) return false;
    }
    return QFile::setPermissions(folder, kOwnerOnlyFolder);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access) {
    const QString parent = QFileInfo(path).absolutePath();
    const bool owner_only = access == FileAccess::kOwnerOnly;
    if (!(owner_only && !QFileInfo(parent).isDir() ? MakeOwnerOnlyFolder(parent) : QDir().mkpath(parent)))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // On the temporary file, before anything is written into it.
    if (owner_only && !file.setPermissions(kOwnerOnlyFile)) {
        file.cancelWriting();
        return false;
    }
    if (!owner_only && !QFileInfo::exists(path)) file.setPermissions(kSharedFile);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace oa
