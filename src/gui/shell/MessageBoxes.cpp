/*
 * Turns each message request into a modal QMessageBox, or passes it to an installed answerer
 * instead. The button list built for a request fixes the numbering of the answer. Because Escape
 * and unknown results both map to the last button, closing a box always reads as its last choice.
 */
#include "gui/shell/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace oa {
namespace {

// The list order is the answer numbering, so reordering these entries changes what every caller
// receives.
QList<QMessageBox::StandardButton> ButtonsOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::kOk:
            return {QMessageBox::Ok};
        case MessageButtons::kOkCancel:
            return {QMessageBox::Ok, QMessageBox::Cancel};
        case MessageButtons::kYesNo:
            return {QMessageBox::Yes, QMessageBox::No};
        case MessageButtons::kYesNoCancel:
            return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    }
    // Reached only for a value outside the enumeration.
    return {QMessageBox::Ok};
}

QMessageBox::Icon IconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::kNone:
            return QMessageBox::NoIcon;
        case MessageIcon::kInformation:
            return QMessageBox::Information;
        case MessageIcon::kWarning:
            return QMessageBox::Warning;
        case MessageIcon::kCritical:
            return QMessageBox::Critical;
        case MessageIcon::kQuestion:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QWidget* OwnerWindow() {
    // The owner is the active window if there is one, otherwise the first visible top-level
    // window, otherwise no parent at all.
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow()) return widget;
    }
    return nullptr;
}

}  // namespace

int MessageBoxes::OwnerMessageBox(const QString& text, MessageButtons buttons,
                                  const std::optional<QString>& title) {
    return Show({text, title.value_or(QStringLiteral("友情提醒")), buttons, MessageIcon::kNone, 0});
}

int MessageBoxes::IconMessageBox(const QString& text, const QString& title, MessageButtons buttons,
                                 MessageIcon icon, int default_button) {
    return Show({text, title, buttons, icon, default_button});
}

void MessageBoxes::Notify(const QString& text, const QString& title) {
    OwnerMessageBox(text, MessageButtons::kOk, title);
}

int MessageBoxes::Show(const MessageRequest& request) {
    if (answerer_) return answerer_(request);
    const QList<QMessageBox::StandardButton> buttons = ButtonsOf(request.buttons);
    QMessageBox box(IconOf(request.icon), request.title, request.text, QMessageBox::NoButton, OwnerWindow());
    for (QMessageBox::StandardButton button : buttons) box.addButton(button);
    // An out-of-range default falls back to the first button. For example, kYesNo with default 2
    // makes Yes the default.
    box.setDefaultButton(buttons.value(request.default_button, buttons.front()));
    // Escape and the close button press the last button.
    box.setEscapeButton(buttons.back());
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    const qsizetype index = buttons.indexOf(pressed);
    // A result not in the list counts as the last button. For example, an unexpected close of a
    // kYesNoCancel box returns 2.
    return index < 0 ? static_cast<int>(buttons.size() - 1) : static_cast<int>(index);
}

}  // namespace oa
