/*
 * Verifies and installs signed update packages into an installation that updates in place.
 * OpenSignedManifest checks libsodium's combined signature with a hex key and parses the text with
 * UpdateManifest::Parse. Install uses it with InstalledKey to check the package hash, name and
 * build, and refuses builds not newer than RunningBuild. It then unpacks with tar into a hidden
 * partial folder under versions, vets that folder with RefusedContent, renames it into place, and
 * swaps the current link by renaming a fresh link over it. Failure paths remove what they created
 * and return the reason through Fail.
 */
#include "update/UpdateInstaller.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

#include "update/Version.h"

namespace oa {
namespace {

// The reason pointer may be null; the result is always false, so callers can return it directly.
bool Fail(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}

// What an unpacked package may not hold: a link that is absolute or leads out of the package, or a set-id
// file. Every other mode is normalised to 0755 (folders and programs) or 0644, so nothing is world-writable.
QString RefusedContent(const QString& staging) {
    // lstat examines links instead of following them. The walk stops at the first refusal and
    // changes modes as it goes, so a refused tree may be partly changed; the caller removes it.
    const QDir base(staging);
    QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray native = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0) return QStringLiteral("升级包读不出：") + path;
        const QString inside = base.relativeFilePath(path);
        if (S_ISLNK(info.st_mode)) {
            char target[4096];
            // readlink writes no terminator, so the text is built from the returned length; a
            // length of 0 or -1 gives an empty text, which is refused.
            const ssize_t length = ::readlink(native.constData(), target, sizeof target - 1);
            const QString text = length > 0
                                     ? QFile::decodeName(QByteArray(target, static_cast<qsizetype>(length)))
                                     : QString();
            // Resolved from the link's own folder. For "bin/x", "../lib/y" becomes "lib/y" and is
            // kept, while "../../etc" becomes "../etc" and is refused.
            const QString resolved = QDir::cleanPath(QFileInfo(inside).path() + QLatin1Char('/') + text);
            if (text.isEmpty() || text.startsWith(QLatin1Char('/')) || resolved == QLatin1String("..") ||
                resolved.startsWith(QLatin1String("../")))
                return QStringLiteral("升级包里的链接指向包外：") + inside + QStringLiteral(" -> ") + text;
            // Links skip chmod, which would act on their target.
            continue;
        }
        if (info.st_mode & (S_ISUID | S_ISGID)) return QStringLiteral("升级包里有 set-id 文件：") + inside;
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
            return QStringLiteral("升级包里有特殊文件：") + inside;
        // Example: an owner-executable file with mode 0700 becomes 0755, and a data file with mode
        // 0666 becomes 0644.
        const mode_t mode = S_ISDIR(info.st_mode) || (info.st_mode & S_IXUSR) ? 0755 : 0644;
        if (::chmod(native.constData(), mode) != 0) return QStringLiteral("无法设置权限：") + inside;
    }
    return {};
}

}  // namespace

QByteArray UpdateManifest::Text() const {
    QByteArray text =
        "name=" + name.toUtf8() + "\nbuild=" + build.toUtf8() + "\nsha256=" + sha256.toHex() + "\n";
    // Published and expires are written only when one of them is set, so a package manifest keeps
    // three lines.
    if (published > 0 || expires > 0)
        text +=
            "published=" + QByteArray::number(published) + "\nexpires=" + QByteArray::number(expires) + "\n";
    return text;
}

UpdateManifest UpdateManifest::Parse(const QByteArray& text) {
    UpdateManifest manifest;
    // Lines without '=' are skipped, unknown keys are ignored, and a repeated key keeps its last
    // value. Splitting at the first '=' lets values hold '='. Absent fields stay empty or 0.
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) continue;
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        if (key == "name") manifest.name = QString::fromUtf8(value);
        if (key == "build") manifest.build = QString::fromUtf8(value);
        if (key == "sha256") manifest.sha256 = QByteArray::fromHex(value);
        if (key == "published") manifest.published = value.toLongLong();
        if (key == "expires") manifest.expires = value.toLongLong();
    }
    return manifest;
}

bool OpenSignedManifest(const QByteArray& signed_manifest, const QString& public_key_hex,
                        UpdateManifest* manifest) {
    // sodium_init may be called many times and is negative only on failure.
    if (sodium_init() < 0) return false;
    const QByteArray key = QByteArray::fromHex(public_key_hex.trimmed().toLatin1());
    // The hex key must decode to exactly crypto_sign_PUBLICKEYBYTES, and bad hex decodes short.
    // The input must exceed the signature so at least one byte of text remains.
    if (key.size() != crypto_sign_PUBLICKEYBYTES || signed_manifest.size() <= crypto_sign_BYTES) return false;
    QByteArray text(signed_manifest.size() - crypto_sign_BYTES, Qt::Uninitialized);
    unsigned long long length = 0;
    if (crypto_sign_open(reinterpret_cast<unsigned char*>(text.data()), &length,
                         reinterpret_cast<const unsigned char*>(signed_manifest.constData()),
                         static_cast<unsigned long long>(signed_manifest.size()),
                         reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return false;
    // crypto_sign_open reports the real text length, and the buffer is cut to it before parsing.
    text.truncate(static_cast<qsizetype>(length));
    *manifest = UpdateManifest::Parse(text);
    return true;
}

QString UpdatePackageName(const QString& name, const QString& build) {
    return name + QLatin1Char('-') + build + QStringLiteral(".tar.gz");
}

UpdateInstaller::UpdateInstaller(const QString& root)
    : root_(root.isEmpty() ? root : QDir::cleanPath(QFileInfo(root).absoluteFilePath())) {}

QString UpdateInstaller::Program() const {
    return root_ + QStringLiteral("/current/bin/orderassistant");
}

QString UpdateInstaller::Unsuitable() const {
    const QFileInfo current(root_ + QStringLiteral("/current"));
    // A plain unpacked tree, where current is no link, cannot be switched in place.
    if (!current.isSymLink()) return QStringLiteral("这个安装目录不能在线升级：") + root_;
    if (!QFileInfo(root_ + QStringLiteral("/versions")).isDir())
        return QStringLiteral("安装目录不完整：") + root_;
    return {};
}

QString UpdateInstaller::InstalledKey() const {
    QFile file(root_ + QStringLiteral("/current/share/orderassistant/update-key.pub"));
    if (file.open(QIODevice::ReadOnly)) {
        // At most 256 bytes are read; an empty or unreadable file falls back to the built-in key.
        const QString key = QString::fromLatin1(file.read(256)).trimmed();
        if (!key.isEmpty()) return key;
    }
    return kBuiltInUpdateKey;
}

QString UpdateInstaller::RunningBuild() const {
    // The link's own text, which stays readable when its folder was removed.
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(root_ + QStringLiteral("/current")).constData(),
                                      target, sizeof target - 1);
    if (length <= 0) return {};
    // The last part of the link text, so "versions/1006" gives "1006"; empty when current is no
    // link.
    return QFileInfo(QFile::decodeName(QByteArray(target, static_cast<qsizetype>(length)))).fileName();
}

bool UpdateInstaller::Install(const QByteArray& package, const QByteArray& signed_manifest,
                              const QString& name, const QString& build, QString* why) {
    // Checks run from cheapest to costliest, and nothing is written until all of them pass.
    if (const QString unsuitable = Unsuitable(); !unsuitable.isEmpty()) return Fail(why, unsuitable);
    if (signed_manifest.isEmpty()) return Fail(why, QStringLiteral("升级包没有签名"));
    // Nothing unchecked is unpacked, let alone run: a package not signed by the vendor's key is refused.
    UpdateManifest manifest;
    const QByteArray sha256 = QCryptographicHash::hash(package, QCryptographicHash::Sha256);
    if (!OpenSignedManifest(signed_manifest, InstalledKey(), &manifest) || manifest.sha256 != sha256)
        return Fail(why, QStringLiteral("升级包的签名不对（下载不完整、被改动过或不是软件作者签发的）"));
    if (manifest.name != name || manifest.build != build)
        return Fail(why, QStringLiteral("升级包是 %1 第 %2 版，不是提供的 %3 第 %4 版")
                             .arg(manifest.name, manifest.build, name, build));
    bool build_ok = false;
    const qint64 offered = build.toLongLong(&build_ok);
    // The build must be a positive integer: "1006" passes, "10a" or "0" is refused.
    if (!build_ok || offered <= 0) return Fail(why, QStringLiteral("版本号不对：") + build);
    bool running_ok = false;
    const qint64 running = RunningBuild().toLongLong(&running_ok);
    // When the running build does not parse, no comparison is made; an equal build is refused.
    if (running_ok && offered <= running)
        return Fail(why,
                    QStringLiteral("第 %1 版不比正在运行的第 %2 版新，没有安装").arg(offered).arg(running));

    const QString versions = root_ + QStringLiteral("/versions/");
    // Example: "versions/.1006.partial". Clearing a leftover from an earlier failed run first
    // keeps old files from mixing in.
    const QString staging = versions + QStringLiteral(".") + build + QStringLiteral(".partial");
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) return Fail(why, QStringLiteral("无法创建目录 ") + staging);
    auto abandon = [&staging, why](const QString& reason) {
        QDir(staging).removeRecursively();
        return Fail(why, reason);
    };
    // The archive sits beside the staging folder, not inside it, so it is not part of the tree
    // being vetted.
    QSaveFile archive(staging + QStringLiteral(".tar.gz"));
    if (!archive.open(QIODevice::WriteOnly) || archive.write(package) != package.size() || !archive.commit())
        return abandon(QStringLiteral("无法写入升级包（磁盘已满？）：") + archive.errorString());
    QProcess tar;
    // --no-same-owner leaves the unpacked files owned by the running user.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), archive.fileName(), QStringLiteral("-C"),
                                      staging, QStringLiteral("--no-same-owner")});
    const bool unpacked =
        tar.waitForFinished(300000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
    // The archive is removed whether or not tar succeeded.
    QFile::remove(archive.fileName());
    if (!unpacked)
        return abandon(QStringLiteral("升级包解不开（磁盘已满？）：") +
                       QString::fromLocal8Bit(tar.readAllStandardError()));
    if (const QString refused = RefusedContent(staging); !refused.isEmpty()) return abandon(refused);
    // The tree must hold the executable Program() will start through the link.
    if (!QFileInfo(staging + QStringLiteral("/bin/orderassistant")).isExecutable())
        return abandon(QStringLiteral("升级包里没有程序"));

    const QString target = versions + build;
    // An existing folder of the same build is removed so the rename can land.
    QDir(target).removeRecursively();
    if (!QDir().rename(staging, target)) return abandon(QStringLiteral("无法放置新版本：") + target);
    // The switch itself: a new link renamed over the old one, which the file system does in one step.
    const QString link = root_ + QStringLiteral("/.current.new");
    QFile::remove(link);
    // The link text is relative, "versions/<build>", so the root can be moved. std::rename
    // replaces current in one step. On failure the new folder is removed and current still names
    // the old build.
    if (!QFile::link(QStringLiteral("versions/") + build, link) ||
        std::rename(QFile::encodeName(link).constData(),
                    QFile::encodeName(root_ + QStringLiteral("/current")).constData()) != 0) {
        QFile::remove(link);
        QDir(target).removeRecursively();
        return Fail(why, QStringLiteral("无法切换到新版本"));
    }
    return true;
}

}  // namespace oa
