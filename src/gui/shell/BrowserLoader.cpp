#include "gui/shell/BrowserLoader.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>

QT_BEGIN_NAMESPACE
// Exported by Qt GUI; Qt WebEngine sets the shared context through it when it is loaded into a running
// application, and so do we.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace oa {
namespace {

void DeleteShareContext() {
    QOpenGLContext* context = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

// What AA_ShareOpenGLContexts would make while the application is built, made on first use instead: on a
// desktop without a GPU it costs about 0.1 s and 50 MiB, which a start that opens no browser never needs.
void EnsureShareContext() {
    if (QOpenGLContext::globalShareContext()) return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();  // without OpenGL the browser draws in software, as it would have at start
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(DeleteShareContext);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace

std::unique_ptr<BrowserWindows> LoadBrowserWindows(const QString& library_path, const QByteArray& user_agent,
                                                   BrowserCookieHooks hooks, QString* why) {
    EnsureShareContext();
    QLibrary library(library_path);
    // Never unloaded: Qt WebEngine keeps threads and process-wide state until the program ends.
    auto make = reinterpret_cast<NewBrowserWindowsFunction>(library.resolve(kNewBrowserWindowsSymbol));
    if (!make) {
        *why = library.errorString();
        return nullptr;
    }
    return std::unique_ptr<BrowserWindows>(make(user_agent, std::move(hooks)));
}

}  // namespace oa
