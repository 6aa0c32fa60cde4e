#pragma once

#include <QByteArray>
#include <QString>

namespace oa {

// True when the signature is the Ed25519 signature of the data by the key (64 hex digits).
bool VerifyUpdateSignature(const QByteArray& data, const QByteArray& signature,
                           const QString& public_key_hex);

// The package file names of a build in the update folder: "<name>-<build>.tar.gz" and its ".sig".
QString UpdatePackageName(const QString& name, const QString& build);

// An installation that updates in place: <root>/versions/<build>/ holds each installed program tree
// (bin/orderassistant, bin/orderassistant-updater, share/), and <root>/current is a symbolic link to the one
// that runs. A new version is unpacked beside the running one and the link is replaced in one step, so the
// old program stays whole and runnable until the new one is complete. The user's run directory lives
// elsewhere and is never touched.
class UpdateInstaller {
  public:
    explicit UpdateInstaller(QString root) : root_(std::move(root)) {}

    // Why this folder cannot be updated in place; empty when it can.
    QString Unsuitable() const;
    // Verifies the package against the key, unpacks it and makes it current. False with the reason, and
    // nothing changed, on a missing, wrong or tampered signature, a truncated or broken package, or a full
    // disk.
    bool Install(const QByteArray& package, const QByteArray& signature, const QString& public_key_hex,
                 const QString& build, QString* why);
    QString Program() const;  // <root>/current/bin/orderassistant

  private:
    QString root_;
};

}  // namespace oa
