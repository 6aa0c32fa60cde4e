#pragma once

#include <QString>
#include <QUrl>

namespace oa {

inline const QString kDesktopEntryName = QStringLiteral("Ordivo订单助理.desktop");

// A freedesktop launcher for the program with its icon. Desktop files carry no global hotkey.
QString DesktopEntryText(const QString& program, const QString& icon);
// Writes the launcher into the desktop folder, replacing the one there; false with the reason.
bool CreateDesktopShortcut(const QString& desktop_folder, const QString& program, const QString& icon,
                           QString* why);
// The folder of the program as it was started (argv[0], or found on PATH), links left as they are: in an
// installation that updates in place that is ROOT/current/bin, so the update and the launcher keep following
// `current`. The resolved folder (fallback) when neither tells.
QString LaunchedProgramFolder(const QString& argv0, const QString& fallback);

// The user's desktop folder (XDG_DESKTOP_DIR).
QString DesktopFolder();

// The messenger link that opens a chat with the vendor's support account.
QUrl SupportChatLink(const QString& support_account);

}  // namespace oa
