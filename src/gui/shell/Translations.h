#pragma once

class QCoreApplication;

namespace oa {

// Qt's own Chinese texts (OK, Cancel, the file dialog) for a Chinese program: the translations the system
// ships (Debian qt6-translations-l10n). False when they are not installed; Qt then speaks English.
bool InstallChineseTranslations(QCoreApplication& application);

}  // namespace oa
