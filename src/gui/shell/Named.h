#pragma once

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <initializer_list>

namespace oa {

// Gives a new control the name windows, tests and the designer's users know it by, and hands it back.
template <typename Widget>
Widget* Named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Enter or Return pressed: what ends an in-place edit.
inline bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A row of buttons, none of which takes Enter as its own click while the user types in the window.
inline QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    return row;
}

// Makes the window wide enough that the title bar shows its whole title beside the window buttons.
inline void FitTitle(QWidget* window) {
    const int title = QFontMetrics(window->font()).horizontalAdvance(window->windowTitle());
    window->setMinimumWidth(std::max(window->minimumWidth(), title * 3 / 2 + 160));
}

}  // namespace oa
