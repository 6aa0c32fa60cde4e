#include "update/UpdateInstaller.h"

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

namespace oa {
namespace {

bool Fail(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

bool VerifyUpdateSignature(const QByteArray& data, const QByteArray& signature,
                           const QString& public_key_hex) {
    if (sodium_init() < 0) return false;
    const QByteArray key = QByteArray::fromHex(public_key_hex.trimmed().toLatin1());
    if (key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES) return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

QString UpdatePackageName(const QString& name, const QString& build) {
    return name + QLatin1Char('-') + build + QStringLiteral(".tar.gz");
}

QString UpdateInstaller::Program() const {
    return root_ + QStringLiteral("/current/bin/orderassistant");
}

QString UpdateInstaller::Unsuitable() const {
    const QFileInfo current(root_ + QStringLiteral("/current"));
    if (!current.isSymLink()) return QStringLiteral("这个安装目录不能在线升级：") + root_;
    if (!QFileInfo(root_ + QStringLiteral("/versions")).isDir())
        return QStringLiteral("安装目录不完整：") + root_;
    return {};
}

bool UpdateInstaller::Install(const QByteArray& package, const QByteArray& signature,
                              const QString& public_key_hex, const QString& build, QString* why) {
    if (const QString unsuitable = Unsuitable(); !unsuitable.isEmpty()) return Fail(why, unsuitable);
    if (signature.isEmpty()) return Fail(why, QStringLiteral("升级包没有签名"));
    // Nothing unchecked is unpacked, let alone run: a package not signed by the vendor's key is refused.
    if (!VerifyUpdateSignature(package, signature, public_key_hex))
        return Fail(why, QStringLiteral("升级包的签名不对（下载不完整、被改动过或不是软件作者签发的）"));
    if (build.isEmpty() || build.contains(QLatin1Char('/')) || build.startsWith(QLatin1Char('.')))
        return Fail(why, QStringLiteral("版本号不对：") + build);

    const QString versions = root_ + QStringLiteral("/versions/");
    const QString staging = versions + QStringLiteral(".") + build + QStringLiteral(".partial");
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) return Fail(why, QStringLiteral("无法创建目录 ") + staging);
    auto abandon = [&staging, why](const QString& reason) {
        QDir(staging).removeRecursively();
        return Fail(why, reason);
    };
    QSaveFile archive(staging + QStringLiteral(".tar.gz"));
    if (!archive.open(QIODevice::WriteOnly) || archive.write(package) != package.size() || !archive.commit())
        return abandon(QStringLiteral("无法写入升级包（磁盘已满？）：") + archive.errorString());
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), archive.fileName(), QStringLiteral("-C"),
                                      staging, QStringLiteral("--no-same-owner")});
    const bool unpacked =
        tar.waitForFinished(300000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
    QFile::remove(archive.fileName());
    if (!unpacked)
        return abandon(QStringLiteral("升级包解不开（磁盘已满？）：") +
                       QString::fromLocal8Bit(tar.readAllStandardError()));
    if (!QFileInfo(staging + QStringLiteral("/bin/orderassistant")).isExecutable())
        return abandon(QStringLiteral("升级包里没有程序"));

    const QString target = versions + build;
    const QString running = QFileInfo(root_ + QStringLiteral("/current")).symLinkTarget();
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(running).canonicalFilePath())
        return abandon(QStringLiteral("这个版本已经在运行"));
    QDir(target).removeRecursively();
    if (!QDir().rename(staging, target)) return abandon(QStringLiteral("无法放置新版本：") + target);
    // The switch itself: a new link renamed over the old one, which the file system does in one step.
    const QString link = root_ + QStringLiteral("/.current.new");
    QFile::remove(link);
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
