#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace oa {

// Request parameters in the caller's order; the order does not change the signature.
using ParamList = QList<QPair<QString, QString>>;

// Drops the pairs whose name or value is empty: they are neither signed nor sent.
void DropEmptyParams(ParamList* params);

// The 40 upper-case hex digits of HMAC-SHA1 over path + the sorted name+value texts, keyed with the secret.
// Every character enters the digest as the low 8 bits of its code point.
QString SignatureOf(const QString& path, const QString& secret, const ParamList& params);

// "_aop_signature=" + the signature, after dropping the empty pairs from params.
QString SignRequest(const QString& path, const QString& secret, ParamList* params);

}  // namespace oa
