/*
 * Creates and checks stored passwords in the form pbkdf2-sha256$iterations$salt$hash, using PBKDF2
 * with SHA-256, a 16-byte random salt and a 32-byte derived key.
 */
#include "account/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace oa::password_hash {
namespace {

// IsHash, Make and Verify all depend on this prefix; changing it would make existing hashes read
// as the old cipher form.
const QString kPrefix = QStringLiteral("pbkdf2-sha256");
constexpr int kHashBytes = 32;

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations) {
    // The password is encoded as UTF-8 for derivation, not in the GBK form the cipher uses.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

}  // namespace

QString Make(const QString& password, int iterations) {
    QByteArray salt(16, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words from the system random generator, so the salt
    // length must remain a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    // With the default count this gives "pbkdf2-sha256$100000$" followed by 32 hex characters of
    // salt, a '$' and 64 hex characters of hash.
    return kPrefix + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toHex()) + QLatin1Char('$') +
           QString::fromLatin1(Derive(password, salt, iterations).toHex());
}

bool IsHash(const QString& stored) {
    // Only the prefix and its '$' are checked; the rest of the form is checked by Verify.
    return stored.startsWith(kPrefix + QLatin1Char('$'));
}

bool Verify(const QString& stored, const QString& password) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Anything other than exactly four '$'-separated parts with the right prefix fails, including
    // cipher-form passwords.
    if (parts.size() != 4 || parts[0] != kPrefix) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The iteration count comes from the stored text, so a hash made with a different count still
    // verifies.
    if (!ok || iterations < 1) return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray actual = Derive(password, salt, iterations);
    // Compare every byte, so the time taken does not tell how much matched.
    if (actual.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        difference |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return difference == 0;
}

}  // namespace oa::password_hash
