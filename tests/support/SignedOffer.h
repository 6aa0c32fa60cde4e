#pragma once

#include <sodium.h>

#include <QByteArray>
#include <QString>

// A vendor key of a test's own, and update offers signed with it as update-signer signs them.
class TestVendorKey {
  public:
    TestVendorKey() {
        if (sodium_init() >= 0) crypto_sign_keypair(public_key_, secret_key_);
    }
    QString PublicHex() const {
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(public_key_), sizeof public_key_).toHex());
    }
    QByteArray Offer(const QString& name, const QString& build, qint64 published, qint64 expires) const {
        const QByteArray text = "name=" + name.toUtf8() + "\nbuild=" + build.toUtf8() +
                                "\nsha256=\npublished=" + QByteArray::number(published) +
                                "\nexpires=" + QByteArray::number(expires) + "\n";
        QByteArray signed_text(crypto_sign_BYTES + text.size(), Qt::Uninitialized);
        unsigned long long length = 0;
        crypto_sign(reinterpret_cast<unsigned char*>(signed_text.data()), &length,
                    reinterpret_cast<const unsigned char*>(text.constData()),
                    static_cast<unsigned long long>(text.size()), secret_key_);
        signed_text.truncate(static_cast<qsizetype>(length));
        return signed_text;
    }

  private:
    unsigned char public_key_[crypto_sign_PUBLICKEYBYTES] = {};
    unsigned char secret_key_[crypto_sign_SECRETKEYBYTES] = {};
};
