/*
 * Sets the desktop file name and, when the run directory's icon loads, the application-wide window
 * icon.
 */
#include "gui/shell/DesktopIdentity.h"

#include <QApplication>
#include <QIcon>

#include "config/RunDirectory.h"

namespace oa {

void SetDesktopIdentity(const RunDirectory& run_dir) {
    QGuiApplication::setDesktopFileName(QStringLiteral("orderassistant"));
    const QIcon icon(run_dir.IconFile());
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

}  // namespace oa
