#pragma once

#include <QByteArray>
#include <QString>

namespace oa {

// Replaces the file in one step (write a temporary file, then rename), so a crash never leaves a
// half-written file. Creates the parent folder when needed.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace oa
