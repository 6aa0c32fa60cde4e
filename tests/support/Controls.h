#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>

// The window's control of that type and name; a missing one is said in the log and comes back null.
template <typename T>
T* Named(QWidget* window, const QString& name) {
    T* found = window->findChild<T*>(name);
    if (!found) qWarning("missing control %s", qPrintable(name));
    return found;
}
