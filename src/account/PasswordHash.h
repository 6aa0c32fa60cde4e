#pragma once

#include <QString>

namespace oa {

// Account passwords as the server keeps them: pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>.
namespace password_hash {

inline constexpr int kIterations = 100000;

QString Make(const QString& password, int iterations = kIterations);
bool IsHash(const QString& stored);
// True when the password matches a stored hash; false for anything else, the old cipher form included.
bool Verify(const QString& stored, const QString& password);

}  // namespace password_hash
}  // namespace oa
