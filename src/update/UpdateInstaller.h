#pragma once

#include <QByteArray>
#include <QString>

namespace oa {

// What the vendor signs for one package: which software, which build, and the package's SHA-256. Signing
// this rather than the bare package bytes binds the bytes to their build, so an old package offered under a
// newer build number is refused.
// The same form signs the offer beside the version text (<name>.txt.sig), with the time it was published and
// the time it expires (seconds since the epoch), so an update folder that keeps serving an old offer is
// noticed (TUF's timestamp role against a freeze).
struct UpdateManifest {
    QString name;
    QString build;
    QByteArray sha256;     // 32 bytes
    qint64 published = 0;  // an offer's only
    qint64 expires = 0;

    QByteArray Text() const;  // "name=…\nbuild=…\nsha256=<hex>\n", then published= and expires= when set
    static UpdateManifest Parse(const QByteArray& text);
};

// The manifest inside a signed manifest (libsodium's combined form: signature then text), when the key
// (64 hex digits) signed it; nullopt-like empty manifest otherwise.
bool OpenSignedManifest(const QByteArray& signed_manifest, const QString& public_key_hex,
                        UpdateManifest* manifest);

// The package file names of a build in the update folder: "<name>-<build>.tar.gz" and its ".sig", which
// holds the signed manifest.
QString UpdatePackageName(const QString& name, const QString& build);

// An installation that updates in place: <root>/versions/<build>/ holds each installed program tree
// (bin/orderassistant, bin/orderassistant-updater, lib/orderassistant/, share/), and <root>/current is a
// symbolic link to the one that runs. A new version is unpacked beside the running one and the link is
// replaced in one step, so the old program stays whole and runnable until the new one is complete. The user's
// run directory lives elsewhere and is never touched.
class UpdateInstaller {
  public:
    explicit UpdateInstaller(const QString& root);

    // Why this folder cannot be updated in place; empty when it can.
    QString Unsuitable() const;
    // The key that verifies packages: the installed program's own (share/orderassistant/update-key.pub of
    // the running version), else the one built in. Never a user setting: whoever could write one could
    // install any program.
    QString InstalledKey() const;
    // The build <root>/current points at (the name of its versions/ folder), even when that folder is gone.
    QString RunningBuild() const;
    // Verifies the package against the signed manifest and the installed key, checks the build is the one
    // offered and newer than the running one, unpacks it (links must stay inside the package; modes become
    // 0755/0644) and makes it current. False with the reason, and nothing changed, otherwise.
    bool Install(const QByteArray& package, const QByteArray& signed_manifest, const QString& name,
                 const QString& build, QString* why);
    QString Program() const;  // <root>/current/bin/orderassistant

  private:
    QString root_;
};

}  // namespace oa
