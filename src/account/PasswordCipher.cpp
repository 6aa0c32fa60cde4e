/*
 * Implements the reversible scrambling: the text's GB18030 bytes are XORed with the mask byte and
 * written as upper-case hex, followed by a 9-character tag taken from the key's MD5; Decipher
 * reverses these steps and checks that the tag belongs to the key.
 */
#include "account/PasswordCipher.h"

#include <QCryptographicHash>

#include "common/TextCodec.h"

namespace oa {

QString PasswordCipher::KeyTag(const QString& key) {
    const QByteArray digest = QCryptographicHash::hash(EncodeGb18030(key), QCryptographicHash::Md5);
    // The MD5 gives 32 hex characters, and mid(2, 9) keeps 9 of them; the tag only identifies the
    // key and takes no part in the XOR.
    return QString::fromLatin1(digest.toHex().toUpper()).mid(2, 9);
}

QString PasswordCipher::Encipher(const QString& text, const QString& key) const {
    QByteArray bytes = EncodeGb18030(text);
    for (char& byte : bytes) byte = static_cast<char>(static_cast<quint8>(byte) ^ mask_);
    // A 2-byte text gives 4 hex characters plus the 9-character tag, 13 characters in all.
    return QString::fromLatin1(bytes.toHex().toUpper()) + KeyTag(key);
}

QString PasswordCipher::Decipher(const QString& cipher, const QString& key) const {
    const QString tag = KeyTag(key);
    // A tag made from another key, or a text shorter than the tag, gives an empty result.
    if (cipher.size() < tag.size() || !cipher.endsWith(tag)) return {};
    const QString hex = cipher.left(cipher.size() - tag.size());
    // Each byte takes two hex characters, so an odd count cannot be read back.
    if (hex.size() % 2 != 0) return {};
    QByteArray bytes;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        bool ok = false;
        const int value = hex.mid(i, 2).toInt(&ok, 16);
        // A single pair that is not hex makes the whole result empty, never a partial text.
        if (!ok) return {};
        bytes.append(static_cast<char>(static_cast<quint8>(value) ^ mask_));
    }
    return DecodeGb18030(bytes);
}

}  // namespace oa
