#pragma once

#include <QString>
#include <memory>

#include "gui/platform/BrowserWindows.h"

namespace oa {

// Loads the browser library and makes its windows, first making the OpenGL context Qt WebEngine shares
// with the widgets. Null with the reason when the library cannot be loaded.
std::unique_ptr<BrowserWindows> LoadBrowserWindows(const QString& library_path, const QByteArray& user_agent,
                                                   BrowserCookieHooks hooks, QString* why);

}  // namespace oa
