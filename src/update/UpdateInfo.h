#pragma once

#include <QByteArray>
#include <QString>

#include "update/Version.h"

namespace oa {

inline const QString kSoftwareName = QStringLiteral("vudarivevez");
inline const QString kSoftwareProcess = QStringLiteral("Ordivo订单助理");

// The update information file, rewritten at every start: four sections of one key each, CRLF line
// ends, no line end after the last line.
QByteArray UpdateInfoContent(const QString& update_folder);
bool WriteUpdateInfo(const QString& path, const QString& update_folder);
// The version text the update file holds.
QString ReadUpdateInfoVersion(const QString& path);

}  // namespace oa
