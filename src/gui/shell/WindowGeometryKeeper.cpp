#include "gui/shell/WindowGeometryKeeper.h"

#include <QEvent>
#include <QWidget>

#include "config/GlobalSettings.h"

namespace oa {

namespace {

// The program's own top-level windows, by class: "oa::PickingListWindow" is kept as "PickingListWindow".
QString KeyOf(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow() || widget->windowType() == Qt::Popup) return {};
    const QString name = QString::fromLatin1(object->metaObject()->className());
    if (!name.startsWith(QLatin1String("oa::")) || name == QLatin1String("oa::MainWindow")) return {};
    return name.mid(4);
}

}  // namespace

WindowGeometryKeeper::WindowGeometryKeeper(const RunDirectory& run_dir, QObject* parent)
    : QObject(parent), run_dir_(run_dir) {}

bool WindowGeometryKeeper::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Destroy)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::Destroy) {
        restored_.remove(watched);
        return QObject::eventFilter(watched, event);
    }
    const QString key = KeyOf(watched);
    if (key.isEmpty()) return QObject::eventFilter(watched, event);
    auto* window = static_cast<QWidget*>(watched);
    if (type == QEvent::Show && !restored_.contains(watched)) {
        restored_.insert(watched);
        const QByteArray geometry = LoadWindowGeometry(run_dir_, key);
        if (!geometry.isEmpty()) window->restoreGeometry(geometry);
    } else if (type == QEvent::Hide) {
        SaveWindowGeometry(run_dir_, key, window->saveGeometry());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace oa
