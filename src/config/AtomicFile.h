#pragma once

#include <QByteArray>
#include <QString>

namespace oa {

// Who may read a file: everyone, or its owner alone (files holding tokens and passwords).
enum class FileAccess { kShared, kOwnerOnly };

// Replaces the file in one step (write a temporary file, then rename), so a crash never leaves a
// half-written file. Creates the parent folder when needed (owner-only for an owner-only file). The mode is
// set on the temporary file before it takes the file's place, so an owner-only file is never readable by
// others, not even for a moment.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes,
                         FileAccess access = FileAccess::kShared);

// Creates the folder, and any missing parent, readable by its owner alone; an existing one is made so.
bool MakeOwnerOnlyFolder(const QString& path);

}  // namespace oa
