#include "common/PrivateLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace oa {

QString PrivateLibraryPath(const QString& program_dir, const QString& name) {
    const QString file = QStringLiteral("/liboa-") + name + QStringLiteral(".so");
    QString first;
    for (const QString& folder : {QStringLiteral(OA_PRIVATE_LIB_DIR), QStringLiteral("lib/orderassistant")}) {
        const QString path = QDir::cleanPath(program_dir + QStringLiteral("/../") + folder + file);
        if (QFileInfo::exists(path)) return path;
        if (first.isEmpty()) first = path;
    }
    return first;
}

QFunctionPointer ResolvePrivateSymbol(const QString& name, const char* symbol, QString* why) {
    QLibrary library(PrivateLibraryPath(QCoreApplication::applicationDirPath(), name));
    const QFunctionPointer found = library.resolve(symbol);
    if (!found && why) *why = library.errorString();
    return found;
}

}  // namespace oa
