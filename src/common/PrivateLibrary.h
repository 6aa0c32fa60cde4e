#pragma once

#include <QFunctionPointer>
#include <QString>

namespace oa {

// The program's own libraries (liboa-<name>.so), found from the running program's folder: below the
// prefix in the installed place first, then lib/orderassistant, where a build tree keeps them. What only
// some windows need (printing, sounds, charts, the embedded browser) lives in them and is loaded at its
// first use, so a start that never prints maps none of the libraries printing needs.
QString PrivateLibraryPath(const QString& program_dir, const QString& name);

// The symbol of the program's library name, the library loaded now if it is not yet; null with the
// loader's reason. A loaded library stays loaded until the program ends.
QFunctionPointer ResolvePrivateSymbol(const QString& name, const char* symbol, QString* why);

}  // namespace oa
