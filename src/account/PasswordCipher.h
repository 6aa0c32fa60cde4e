#pragma once

#include <QString>

namespace oa {

// The reversible text scrambling of the account service: the GBK bytes XOR a mask byte, as upper-case
// hex, followed by a 9-character tag of the key text (characters 3 to 11 of its MD5 in upper-case hex).
class PasswordCipher {
  public:
    explicit PasswordCipher(quint8 mask) : mask_(mask) {}

    QString Encipher(const QString& text, const QString& key) const;
    // Empty when the tag does not belong to the key or the hex does not read.
    QString Decipher(const QString& cipher, const QString& key) const;
    static QString KeyTag(const QString& key);

  private:
    quint8 mask_;
};

}  // namespace oa
