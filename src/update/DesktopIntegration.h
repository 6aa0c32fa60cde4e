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
// The user's desktop folder (XDG_DESKTOP_DIR).
QString DesktopFolder();

// The messenger link that opens a chat with the vendor's support account.
QUrl SupportChatLink(const QString& support_account);

}  // namespace oa
