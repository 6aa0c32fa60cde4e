#pragma once

#include <QString>

namespace oa {

// Gives a new control the name windows, tests and the designer's users know it by, and hands it back.
template <typename Widget>
Widget* Named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace oa
